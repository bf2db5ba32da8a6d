/*
 * Turns a project into a list of drawable objects and answers which of them lies under a screen
 * position. Target strings such as "region:2" tie the parts together: daftar_objek writes them
 * with the row's position in the document, spek reads them to give the title, point count and hint
 * for drawing, and the hit search returns the object that carries one. Rows that are skipped still
 * use up their index, so a target keeps pointing at the same row. Objects hold their handle
 * points, their lines for near hits and their areas for inside hits separately.
 */
#include "gambar_objek.hpp"

#include "project/core/json_access.hpp"
#include "dasar/errors.hpp"
#include "engine/irisan.hpp"
#include "engine/numerik.hpp"
#include "project/core/geometri.hpp"
#include "project/core/konversi.hpp"
#include "project/core/teks_utf8.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace kavreno::project {

using engine::Polyline;
using engine::Titik;

namespace {

constexpr double PI = std::numbers::pi;
constexpr double KE_RADIAN = PI / 180.0;

// The kinds with a free number of points and their title words.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> bebas{{
    {"region", "Interface"},
    {"kaku", "Rigid body"},
    {"isoline", "Pore pressure isoline"},
    {"piezo", "Piezometric surface"},
    {"ruiso", "Ru interface"},
    {"earthwork", "Earthwork"},
}};

// The whole keys and their titles.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> tetap{{
    {"air", "Ground water table"},
    {"air_awal", "Original GWT"},
    {"air_isap", "Suction surface"},
    {"potong", "Cut polygon"},
    {"poligon", "Polygonal slip surface"},
    {"larangan", "Restriction segments"},
}};

// Returns a pointer into the table itself, or null when the key is absent, so the tables must
// outlive the result; those used here are constants.
template <class Tabel>
auto cari_tabel(const Tabel& tabel, std::string_view kunci) -> decltype(&tabel[0].second) {
    for (const auto& [k, v] : tabel)
        if (k == kunci) return &v;
    return nullptr;
}

// The target's parts, split at every ":" (an empty part where two meet or at an end).
std::vector<std::string_view> pecah(std::string_view t) {
    std::vector<std::string_view> k;
    for (;;) {
        const std::size_t i = t.find(':');
        // Without a further ":" the position is npos and substr takes the whole rest, so the last
        // part is stored before the return. "elemen:nails:2" gives three parts.
        k.push_back(t.substr(0, i));
        if (i == std::string_view::npos) return k;
        t.remove_prefix(i + 1);
    }
}

// The index part i read as a decimal integer, plus one, as the titles number objects.
std::string nomor(const std::vector<std::string_view>& k, std::size_t i, std::string_view target) {
    if (i >= k.size()) throw IndexError("The drawing target \"" + std::string(target) + "\" has no index.");
    const std::string_view s = k[i];
    std::int64_t v = 0;
    const auto [ujung, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must fill the whole part, so "3a" is refused, and so is an empty part. The
    // largest 64-bit value is refused because adding one would overflow. An index of "2" becomes
    // "3".
    if (ec != std::errc() || ujung != s.data() + s.size() || v == INT64_MAX)
        throw UserError("The drawing target \"" + std::string(target) + "\" has an index that is not a valid whole number.");
    return std::to_string(v + 1);
}

std::string kecil(std::string_view s) {
    std::string out(s);
    // Changes ASCII capitals alone; bytes of multi-byte characters pass through unchanged.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Copies the views into owned strings, so the labels do not depend on the lifetime of the
// arguments.
std::vector<std::string> label(std::initializer_list<std::string_view> l) {
    return {l.begin(), l.end()};
}

bool teks_sama(const Json* v, std::string_view kata) {
    // Accepts null and values that are not strings, so the result of a key lookup can be passed in
    // without a check. The reference form compares without copying the text.
    return v && v->is_string() && v->get_ref<const std::string&>() == kata;
}

}  // namespace

// Tests the target from the most specific form to the most general, and the first match returns.
// Forms with an index come before the whole keys, so "larangan:0" is titled as one restriction and
// plain "larangan" as the whole set. "assign" leaves at once with the default values.
SpekGambar spek(std::string_view target, const Json* draft) {
    SpekGambar s;
    if (target == "assign") return s;
    const std::vector<std::string_view> k = pecah(target);
    const std::string_view k0 = k[0];

    if ((k0 == "baru" || k0 == "elemen") && k.size() > 1) {
        const std::string_view jenis = k[1];
        if (const auto* lt = cari_tabel(LABEL_TETAP, jenis)) {
            // The lookup is dereferenced without a test, so a kind added to LABEL_TETAP needs an
            // entry in NAMA_ELEMEN too.
            const std::string_view nama = *cari_tabel(NAMA_ELEMEN, jenis);
            const bool elemen = k0 == "elemen";
            // An existing element needs its index as the third part, and nomor raises when it is
            // missing; a new one has no number yet. "elemen:nails:2" is titled with the number 3.
            s.judul = elemen ? std::string(nama) + " " + nomor(k, 2, target) : "New " + kecil(nama);
            s.n = 2;
            s.label = label({(*lt)[0], (*lt)[1]});
            s.properti = elemen;
            s.petunjuk = H3;
            return s;
        }
        if (jenis == "surcharges") {
            // A target without a type part is treated as a strip. Types other than "concentrated"
            // and "line" take two points.
            const std::string_view tipe = k.size() > 2 ? k[2] : "strip";
            s.judul = "New surcharge";
            if (tipe == "concentrated" || tipe == "line") {
                s.n = 1;
                s.label = label({"Point"});
                s.petunjuk = H4;
            } else {
                s.n = 2;
                s.label = label({"Start", "End"});
                s.petunjuk = H5;
            }
            return s;
        }
        if (jenis == "annotations") {
            // The target does not say whether the new annotation is a text, so the type is looked
            // up in the draft. Without a draft, or without a record under KUNCI_BARU, two points
            // are asked for.
            bool teks = false;
            if (draft && draft->is_object()) {
                const Json* b = cari(*draft, KUNCI_BARU);
                teks = b && b->is_object() && teks_sama(cari(*b, "type"), "text");
            }
            s.judul = "New annotation";
            s.n = teks ? 1 : 2;
            s.label = teks ? label({"Point"}) : label({"Start", "End"});
            s.petunjuk = H1;
            return s;
        }
        if (jenis == "regions" || jenis == "rigid_bodies") {
            // The point count is not set here and keeps the default of SpekGambar, as for the
            // other shapes with a free number of points.
            s.judul = jenis == "regions" ? "New interface" : "New rigid body";
            s.petunjuk = H2;
            return s;
        }
    }
    if (k0 == "beban" || k0 == "anotasi") {
        const bool beban = k0 == "beban";
        s.judul = (beban ? "Surcharge " : "Annotation ") + nomor(k, 1, target);
        // The target does not tell a one-point object from a two-point one, so the count is the
        // word "auto" in place of a number.
        s.n = std::string("auto");
        s.label = label({"Start", "End"});
        if (beban) s.properti = true;
        s.petunjuk = beban ? H6 : H1;
        return s;
    }
    if (k0 == "larangan" && k.size() > 1) {
        s.judul = "Restriction " + nomor(k, 1, target);
        s.n = 2;
        s.label = label({"Start", "End"});
        s.petunjuk = H1;
        return s;
    }
    // A bare kind without an index is not accepted here; "earthwork" alone falls through to the
    // general title at the end.
    if (const auto* kata = cari_tabel(bebas, k0); kata && k.size() > 1) {
        s.judul = std::string(*kata) + " " + nomor(k, 1, target);
        s.petunjuk = (k0 == "region" || k0 == "kaku") ? H2 : H1;
        return s;
    }
    // The whole target is compared, not its first part, so "air" matches and "air:0" does not.
    if (const auto* judul = cari_tabel(tetap, target)) {
        s.judul = std::string(*judul);
        s.petunjuk = H1;
        return s;
    }
    if (target == "lingkaran") {
        s.judul = "Circular slip surface";
        s.n = 3;
        s.label = label({"1", "2", "3"});
        s.petunjuk = H7;
        return s;
    }
    // A target that no branch knows still gets a usable title and hint instead of an error.
    s.judul = "Points";
    s.petunjuk = H1;
    return s;
}

// ---------------------------------------------------------------- points

Titik _ttk(const Json& q) {
    const Json& t = daftar(q);
    return {angka(item(t, 0)), angka(item(t, 1))};
}

// Gives the head of the element first and its far end second, in model coordinates. Missing
// required keys raise, and objek_perkuatan relies on that to leave such a row out.
std::array<Titik, 2> titik_elemen(const Json& p, std::string_view jenis, const Json& e) {
    if (jenis == "anchors" || jenis == "nails") {
        const double L = angka(kunci(e, "length"));
        // An anchor's direction is tested over its whole length, at least 1 m.
        const double uji = jenis == "anchors" ? std::max(L + angka_atau(e, "root", 0.0), 1.0) : L;
        // The direction multiplies the horizontal part alone, while a positive angle lowers the
        // far end. With head (5, 8), length 10, angle 30 and direction -1, the end is at about
        // (-3.66, 3). An anchor's root takes part in choosing the direction but does not lengthen
        // the drawn element.
        const double d = arah_elemen(p, e, uji);
        const double s = angka_atau(e, "angle", 0.0) * KE_RADIAN;
        const double x = angka(kunci(e, "x")), y = angka(kunci(e, "y"));
        return {Titik{x, y}, Titik{x + d * L * std::cos(s), y - L * std::sin(s)}};
    }
    if (jenis == "geotextiles")
        return {Titik{angka(kunci(e, "x1")), angka(kunci(e, "y1"))}, Titik{angka(kunci(e, "x2")), angka(kunci(e, "y2"))}};
    // Any other kind is handled as a pile: its head height is worked out from the project, not
    // read from the row, and its end lies straight below.
    const double yt = kepala_tiang(p, e);
    const double x = angka(kunci(e, "x"));
    return {Titik{x, yt}, Titik{x, yt - angka(kunci(e, "length"))}};
}

// The crossings come from the active analysis of p, while the heights on the arc come from c, so c
// should be the circle of that same analysis. The points are rounded to 4 decimals in both ways
// out of the function.
std::array<Titik, 3> titik_lingkaran(const Json& p, const Json& c) {
    const engine::Lingkaran L{angka(kunci(c, "xc")), angka(kunci(c, "yc")), angka(kunci(c, "R"))};
    const auto bulat = [](double x, double y) { return Titik{bulat_desimal(x, 4), bulat_desimal(y, 4)}; };
    try {
        const auto [model, bidang] = to_engine(p);
        const auto* bl = std::get_if<engine::Lingkaran>(&bidang);
        // This is caught below like the engine's own failures, so a surface that is not a circle
        // leads to the substitute points.
        if (bl == nullptr) throw TypeError("The analysis slip surface is not a circle.");
        const auto [xa, xb] = engine::titik_potong_lingkaran(model, *bl);
        // The third point is the lowest of the circle, which separates it from other circles
        // through the same two crossings.
        return {bulat(xa, engine::y_lingkaran_bawah(L, xa)), bulat(xb, engine::y_lingkaran_bawah(L, xb)),
                bulat(L.xc, L.yc - L.R)};
    } catch (const UserError&) {
    } catch (const KeyError&) {
    } catch (const IndexError&) {
    } catch (const GeometryError&) {
    } catch (const TypeError&) {
    } catch (const ZeroDivisionError&) {
    }
    // No ground intersections: three points spread over the lower part of the circle
    // still define it.
    std::array<Titik, 3> out;
    // Angles are counted from the positive x axis, and these three lie below the centre. For
    // centre (0, 10) and R = 10 the points are (-9.3969, 6.5798), (9.3969, 6.5798) and (0, 0).
    const double sudut[3] = {200.0, 340.0, 270.0};
    for (int i = 0; i < 3; ++i) {
        const double t = sudut[i] * KE_RADIAN;
        out[i] = bulat(L.xc + L.R * std::cos(t), L.yc + L.R * std::sin(t));
    }
    return out;
}

Polyline _busur(const Json& c, int n) {
    const double xc = angka(kunci(c, "xc")), yc = angka(kunci(c, "yc")), R = angka(kunci(c, "R"));
    Polyline out;
    for (int i = 0; i <= n; ++i) {
        // Runs from 180 to 360 degrees, which is the lower half from left to right. Both ends are
        // included, so n = 4 gives 5 points, 45 degrees apart.
        const double t = PI + engine::bagi_periksa(PI * i, n);
        out.push_back({xc + R * std::cos(t), yc + R * std::sin(t)});
    }
    return out;
}

// ---------------------------------------------------------------- objects

namespace {

Polyline titik_atau(const Json& rec, std::string_view k) {
    return polyline(daftar_atau(rec, k));
}

// The row's name when it has one, else the default word and the row's number.
std::string nama_atau(const Json& row, std::string_view bawaan, std::size_t k) {
    const Json* n = cari(row, "name");
    // A name that is not a string is shown through its text form, so the number 5 as a name reads
    // "5".
    if (n && benar(*n)) return teks_nilai(*n);
    return std::string(bawaan) + " " + std::to_string(k + 1);
}

// Collects the objects in the order in which they are added. That order matters to the hit search,
// which breaks ties by it.
struct Daftar {
    std::vector<ObjekGambar> out;

    void tambah(std::string target, std::string judul, Polyline pts,
                std::optional<std::vector<Polyline>> garis = std::nullopt,
                std::optional<std::vector<Polyline>> isi = std::nullopt, bool tutup = false) {
        ObjekGambar o;
        o.target = std::move(target);
        o.judul = std::move(judul);
        // Lines given by the caller replace the default, which is the handle points joined in
        // order. For a closed shape the first point is repeated in the line, so that the closing
        // edge can be hit, but not in pts, where it would be a second handle on the same spot.
        if (garis) {
            o.garis = std::move(*garis);
        } else {
            Polyline g = pts;
            if (tutup && !g.empty()) g.push_back(g.front());
            o.garis.push_back(std::move(g));
        }
        if (isi && !isi->empty()) o.isi = std::move(*isi);
        // The points are moved last because the default outline above is copied from them.
        o.pts = std::move(pts);
        o.tutup = tutup;
        out.push_back(std::move(o));
    }
};

// The load block of a distributed surcharge between a and b: the ground from a to b and
// back 2.25 m above it, following every ground point in between.
Polyline blok_beban(const Polyline& S, double a, double b) {
    std::vector<double> xs{a, b};
    for (const Titik& t : S)
        if (a < t.x && t.x < b) xs.push_back(t.x);
    std::sort(xs.begin(), xs.end(), engine::KurangNaN{});
    // Ground points that share one x would put the same station into the block more than once;
    // unique needs the sorted order to find them.
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    Polyline blok;
    for (double x : xs) blok.push_back({x, engine::y_polyline(S, x)});
    // The upper edge is walked backwards so that the block forms one ring without crossing itself.
    // The first point is not repeated at the end.
    for (auto i = xs.rbegin(); i != xs.rend(); ++i) blok.push_back({*i, engine::y_polyline(S, *i) + 2.25});
    return blok;
}


// The water lines of the water type, then the piezometric surfaces.
void objek_air(Daftar& d, const Json& p) {
    const Json& air = rekam_atau(p, "water");
    const Json* jenis_air = cari(air, "type");
    const bool gwt = teks_sama(jenis_air, "gwt"), surut = teks_sama(jenis_air, "drawdown"),
               isap = teks_sama(jenis_air, "suction");
    // Point lists of a water type that is not chosen may still be in the document; testing the
    // type keeps them out of the list.
    if (gwt || surut || isap) {
        Polyline t = titik_atau(air, "points");
        if (t.size() >= 2) d.tambah("air", "Ground water table", std::move(t));
    }
    if (surut) {
        Polyline t = titik_atau(air, "original");
        if (t.size() >= 2) d.tambah("air_awal", "Original GWT", std::move(t));
    }
    if (isap) {
        Polyline t = titik_atau(air, "suction");
        if (t.size() >= 2) d.tambah("air_isap", "Suction surface", std::move(t));
    }
    // The equal-value lines of water, each taken from left to right.
    const auto garis_air = [&](std::string_view daftar_kunci, std::string_view awalan, std::string_view kata,
                               bool bernama) {
        std::size_t i = 0;
        for (const Json& r : daftar_atau(air, daftar_kunci)) {
            // A line needs two points. The counter below advances for shorter rows too, so
            // "isoline:2" is the third row of the document even when an earlier one was skipped.
            if (jumlah_titik(r) >= 2) {
                const std::string judul = bernama ? nama_atau(r, kata, i) : std::string(kata) + " " + std::to_string(i + 1);
                d.tambah(std::string(awalan) + std::to_string(i), judul, urut_xy(polyline(kunci(r, "points"))));
            }
            ++i;
        }
    };
    if (teks_sama(jenis_air, "isolines")) garis_air("isolines", "isoline:", "Pore pressure isoline", false);
    // Piezometric surfaces are listed whatever the water type is, unlike the two sets of lines
    // around them.
    garis_air("piezo_surfaces", "piezo:", "Piezometric surface", true);
    if (teks_sama(jenis_air, "ru")) garis_air("ru_isolines", "ruiso:", "Ru interface", false);
}

// The reinforcement elements. A row that cannot give its points is left out; the next
// keeps its index.
void objek_perkuatan(Daftar& d, const Json& p) {
    const Json& perkuatan = rekam_atau(p, "reinforcement");
    for (const auto& [jenis, nama] : NAMA_ELEMEN) {
        std::size_t i = 0;
        for (const Json& e : daftar_atau(perkuatan, jenis)) {
            // The row is added after its points are known, so a failure leaves nothing half made
            // in the list. Errors other than these three kinds pass on to the caller.
            try {
                std::string target = "elemen:" + std::string(jenis) + ":" + std::to_string(i);
                std::string judul = nama_atau(e, nama, i);
                const auto [a, b] = titik_elemen(p, jenis, e);
                d.tambah(std::move(target), std::move(judul), Polyline{a, b});
            } catch (const KeyError&) {
            } catch (const UserError&) {
            } catch (const TypeError&) {
            }
            ++i;
        }
    }
}

// The surcharges on the stage surface S; none without a surface.
void objek_beban(Daftar& d, const Json& p, const std::optional<Polyline>& S) {
    if (S) {
        std::size_t k = 0;
        for (const Json& r : daftar_atau(rekam_atau(p, "loads"), "surcharges")) {
            try {
                const Json* tipe = cari(r, "type");
                std::string judul = nama_atau(r, "Surcharge", k);
                const std::string target = "beban:" + std::to_string(k);
                if (teks_sama(tipe, "concentrated") || teks_sama(tipe, "line")) {
                    const double x = angka(kunci(r, "x1"));
                    const double y0 = engine::y_polyline(*S, x);
                    const double a = angka_atau(r, "angle", 0.0) * KE_RADIAN;
                    // The upper end of the arrow lies 2.4 m from the loaded point: straight above
                    // it at angle 0, and towards smaller x for positive angles. At 30 degrees it
                    // is 1.2 m to the side and about 2.08 m up.
                    const Titik atas{x - 2.4 * std::sin(a), y0 + 2.4 * std::cos(a)};
                    // The handle is the loaded point alone, while the line to be hit is the arrow.
                    d.tambah(target, std::move(judul), Polyline{{x, y0}},
                             std::vector<Polyline>{Polyline{atas, Titik{x, y0}}});
                } else {
                    const double x1 = angka(kunci(r, "x1")), x2 = angka(kunci(r, "x2"));
                    // A distributed load whose ends coincide covers no ground, so it is left out;
                    // its number is still used up.
                    if (!(std::fabs(x2 - x1) < 1e-09)) {
                        Polyline blok = blok_beban(*S, std::min(x1, x2), std::max(x1, x2));
                        Polyline tepi = blok;
                        // The border needs the first point again to close its line, whereas the
                        // area is handed over without it.
                        tepi.push_back(blok.front());
                        // The handles keep the row's own order of x1 and x2, even where x1 is the
                        // larger. The block was built from the smaller to the larger, so the two
                        // must not be mixed.
                        Polyline pts{{x1, engine::y_polyline(*S, x1)}, {x2, engine::y_polyline(*S, x2)}};
                        d.tambah(target, std::move(judul), std::move(pts), std::vector<Polyline>{std::move(tepi)},
                                 std::vector<Polyline>{std::move(blok)});
                    }
                }
            } catch (const KeyError&) {
            } catch (const UserError&) {
            } catch (const TypeError&) {
            } catch (const IndexError&) {
            } catch (const GeometryError&) {
            }
            ++k;
        }
    }
}

// The texts and lines of the annotations.
void objek_anotasi(Daftar& d, const Json& p) {
    std::size_t k = 0;
    for (const Json& r : daftar_atau(p, "annotations")) {
        // Missing coordinates count as 0 here, and a missing second end falls back to the first
        // below, so an unfinished line shrinks to a point instead of failing.
        const double x1 = angka_atau(r, "x1", 0.0), y1 = angka_atau(r, "y1", 0.0);
        if (teks_sama(cari(r, "type"), "text")) {
            const Json* t = cari(r, "text");
            const std::string teks = t ? teks_nilai(*t) : std::string();
            // The title takes the first 24 characters, not bytes, so a multi-byte character is not
            // cut in two. The handle is a single point, and the short line of 0.6 to its right
            // gives the text something wider to be hit.
            d.tambah("anotasi:" + std::to_string(k),
                     "Text \u201c" + std::string(awal_karakter(teks, 24)) + "\u201d", Polyline{{x1, y1}},
                     std::vector<Polyline>{Polyline{{x1, y1}, {x1 + 0.6, y1}}});
        } else {
            const double x2 = angka_atau(r, "x2", x1), y2 = angka_atau(r, "y2", y1);
            d.tambah("anotasi:" + std::to_string(k), "Annotation " + std::to_string(k + 1),
                     Polyline{{x1, y1}, {x2, y2}});
        }
        ++k;
    }
}

// The slip surface of the analysis (the circle clipped to the stage surface S where there
// is one) and the restriction segments.
void objek_analisis(Daftar& d, const Json& p, const std::optional<Polyline>& S) {
    const Json& an = rekam_atau(p, "analysis");
    const Json* bidang = cari(an, "surface");
    if (teks_sama(bidang, "circular")) {
        const Json& c = rekam_atau(an, "circle");
        // A missing radius reads as 0 and is refused here, and a NaN fails the comparison as well.
        if (angka_atau(c, "R", 0.0) > 0.0) {
            Polyline busur = _busur(c);
            if (S) {
                const double xa = S->front().x, xb = S->back().x;
                std::erase_if(busur, [&](const Titik& t) {
                    // The range in x is tested first, so the ground is asked for its height only
                    // between its own ends. The small allowance keeps points that lie on the
                    // surface apart from rounding. What remains are sampled points, so the drawn
                    // arc can end slightly short of the true crossings.
                    return !(xa <= t.x && t.x <= xb && t.y <= engine::y_polyline(*S, t.x) + 1e-06);
                });
            }
            if (busur.size() >= 2) {
                // The handles are computed from the circle itself, not taken from the clipped arc,
                // and therefore do not depend on how finely the arc is sampled.
                const auto tl = titik_lingkaran(p, c);
                d.tambah("lingkaran", "Circular slip surface", Polyline(tl.begin(), tl.end()),
                         std::vector<Polyline>{std::move(busur)});
            }
        }
    }
    if (teks_sama(bidang, "polygonal")) {
        Polyline poli = titik_atau(an, "polygon");
        if (poli.size() >= 2) d.tambah("poligon", "Polygonal slip surface", std::move(poli));
    }
    std::size_t k = 0;
    for (const Json& r : daftar_atau(an, "restrictions")) {
        Polyline pts{{angka(kunci(r, "x1")), angka(kunci(r, "y1"))}, {angka(kunci(r, "x2")), angka(kunci(r, "y2"))}};
        d.tambah("larangan:" + std::to_string(k), "Restriction " + std::to_string(k + 1), std::move(pts));
        ++k;
    }
}
}  // namespace

std::vector<ObjekGambar> daftar_objek(const Json& p) {
    // The order below is part of the result: where two lines are equally near, the hit search
    // takes the one listed later, so slip surfaces win over regions.
    Daftar d;

    // Closed polygons: the outline for line hits, the area for inside hits.
    const auto poligon = [&](std::string_view daftar_kunci, std::string_view awalan, std::string_view kata) {
        std::size_t k = 0;
        for (const Json& r : daftar_atau(p, daftar_kunci)) {
            // Fewer than three points enclose no area. As elsewhere, the counter still advances,
            // which keeps the targets equal to the rows' positions.
            if (jumlah_titik(r) >= 3) {
                Polyline pts = polyline(kunci(r, "points"));
                d.tambah(std::string(awalan) + std::to_string(k), nama_atau(r, kata, k), pts, std::nullopt,
                         std::vector<Polyline>{pts}, true);
            }
            ++k;
        }
    };
    poligon("rigid_bodies", "kaku:", "Rigid body");
    poligon("regions", "region:", "Interface");

    objek_air(d, p);

    std::size_t k = 0;
    for (const Json& r : daftar_atau(rekam_atau(p, "earthwork"), "items")) {
        if (jumlah_titik(r) >= 2)
            d.tambah("earthwork:" + std::to_string(k), nama_atau(r, "Earthwork", k), polyline(kunci(r, "points")));
        ++k;
    }

    objek_perkuatan(d, p);

    // The stage surface: unavailable on incomplete geometry, and then no surcharge is
    // listed and the slip-circle arc is not clipped.
    std::optional<Polyline> S;
    try {
        S = permukaan_tahap(p);
        // An empty surface is treated as none, because the arc clipping reads its first and last
        // point.
        if (S->empty()) S.reset();
    } catch (const KeyError&) {
    } catch (const UserError&) {
    } catch (const IndexError&) {
    } catch (const GeometryError&) {
    } catch (const TypeError&) {
    }

    objek_beban(d, p, S);

    objek_anotasi(d, p);

    objek_analisis(d, p, S);
    // The list is a member of a local object, which is not moved automatically on return; without
    // the move it would be copied.
    return std::move(d.out);
}

// ---------------------------------------------------------------- hit testing

double _jarak_segmen(double px, double py, double ax, double ay, double bx, double by) {
    // Projects the point onto the line and limits the result to the segment. For a = (0, 0) and b
    // = (10, 0), the point (3, 4) gives t = 0.3 and distance 4, while (13, 4) gives 1.3, limited
    // to 1, and distance 5.
    const double dx = bx - ax, dy = by - ay;
    const double L2 = dx * dx + dy * dy;
    double t = 0.0;
    // A segment without length keeps t = 0, so the distance is measured to its first end and
    // nothing is divided by zero.
    if (!(L2 <= 0.0)) {
        t = ((px - ax) * dx + (py - ay) * dy) / L2;
        t = std::max(0.0, std::min(1.0, t));
    }
    return engine::hypot_tepat(px - (ax + t * dx), py - (ay + t * dy));
}

bool _di_dalam(double x, double y, const Polyline& poli) {
    return engine::titik_dalam(x, y, poli);
}

const ObjekGambar* cari(const std::vector<ObjekGambar>& objek, const KeLayar& ke_layar, double px, double py,
                        double tol) {
    // Lines are brought to the screen before measuring, so tol is a screen distance and does not
    // change with the zoom.
    const auto layar = [&](const Polyline& garis) {
        Polyline s;
        s.reserve(garis.size());
        for (const Titik& t : garis) s.push_back(ke_layar(t.x, t.y));
        return s;
    };
    const ObjekGambar* best = nullptr;
    // Starts at the tolerance and shrinks with each nearer line, so one value serves as limit and
    // as best distance. The comparison includes equality, which lets a later object win a tie and
    // accepts a hit exactly at the tolerance.
    double jarak = tol;
    for (const ObjekGambar& o : objek) {
        for (const Polyline& g : o.garis) {
            const Polyline s = layar(g);
            for (std::size_t i = 0; i + 1 < s.size(); ++i) {
                const double d = _jarak_segmen(px, py, s[i].x, s[i].y, s[i + 1].x, s[i + 1].y);
                if (d <= jarak) {
                    best = &o;
                    jarak = d;
                }
            }
            // A line of one point has no segment, so the loop above does nothing for it and the
            // distance to the point is used.
            if (s.size() == 1) {
                const double d = engine::hypot_tepat(px - s[0].x, py - s[0].y);
                if (d <= jarak) {
                    best = &o;
                    jarak = d;
                }
            }
        }
    }
    if (best) return best;

    // Rigid bodies over interface polygons (the last listed on top) over surcharge blocks.
    std::vector<const ObjekGambar*> calon;
    for (const ObjekGambar& o : objek)
        if (o.target.starts_with("kaku:")) calon.push_back(&o);
    // Walks backwards so that the region listed last is tried first; rigid bodies and surcharges
    // are tried in list order.
    for (auto i = objek.rbegin(); i != objek.rend(); ++i)
        if (i->target.starts_with("region:")) calon.push_back(&*i);
    for (const ObjekGambar& o : objek)
        if (o.target.starts_with("beban:")) calon.push_back(&o);
    for (const ObjekGambar* o : calon)
        for (const Polyline& poli : o->isi)
            if (_di_dalam(px, py, layar(poli))) return o;
    return nullptr;
}

}  // namespace kavreno::project
