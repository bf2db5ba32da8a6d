/*
 * Keeps a project's soil section as a stack of horizontal base layers plus polygon interfaces, and
 * derives the plain interface list from them. susun_geometri is the centre: it unites the base box
 * with the clipped polygons, traces the upper edge as the ground surface and rewrites the bottom,
 * the interfaces and the soil assignment. The layer edits change the thicknesses and the
 * assignment lists first and then call it, and ke_kotak ends in it after turning a section without
 * a base into base layers and polygons. _celah_region builds the same union again without writing,
 * to report voids under polygons. Later polygons take precedence over earlier ones, so the order
 * in which ke_kotak writes them matters.
 */
#include "kotak.hpp"

#include "angka.hpp"
#include "dokumen.hpp"
#include "geometri.hpp"
#include "units.hpp"
#include "engine/numerik.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

namespace kavreno::project {

namespace geos = engine::geos;
using engine::Polyline;
using engine::Ring;
using engine::Titik;

namespace {

bool berjenis(const GEOSGeometry* g, const char* nama) { return std::strcmp(geos::jenis(g), nama) == 0; }

// Nine decimals is the common grid for stored coordinates and for comparing elevations, so that
// values differing only by rounding noise fall together.
double r9(double v) { return bulat_desimal(v, 9); }

Dok titik_dok(const Titik& t) { return Dok::array({t.x, t.y}); }

Dok garis_dok(const Polyline& pts) {
    Dok out = Dok::array();
    for (const Titik& t : pts) out.push_back(titik_dok(t));
    return out;
}

// The model edges as numbers, the smaller first.
std::pair<double, double> tepi_urut(const Dok& g) {
    double a = angka(kunci(g, "x_min"));
    double b = angka(kunci(g, "x_max"));
    if (b < a) std::swap(a, b);
    return {a, b};
}

// What the rebuild and the gap check share: the base top, the edges, the bottom.
struct Kotak {
    double z0;
    double x0;
    double x1;
    double bawah;
};

// The bottom is derived, not read: top 10 with layers 2 and 3 gives 5, and a missing top counts as
// 0. The sum runs in the same order as in susun_geometri, so both arrive at the same double.
Kotak baca_kotak(const Dok& p) {
    const Dok& g = kunci(p, "geometry");
    const Dok& base = kunci(g, "base");
    const Dok* top = cari(base, "top");
    Kotak k{};
    k.z0 = top ? angka(*top) : 0.0;
    std::tie(k.x0, k.x1) = tepi_urut(g);
    double jumlah = 0.0;
    for (const Dok& t : daftar(kunci(base, "layers"))) jumlah = jumlah + angka(t);
    k.bawah = k.z0 - jumlah;
    return k;
}

// The band over the model width that clips every polygon interface.
geos::Geom pita(double x0, double x1) { return geos::kotak(x0, -10000000.0, x1, 10000000.0); }

// A polygon interface's repaired polygon clipped to the model width.
geos::Geom region_terpotong(const Dok& r, const GEOSGeometry* band) {
    // The result can be empty, when the polygon lies outside the model, or fall into several
    // parts; callers test for the empty case.
    const geos::Geom P = poligon_perbaikan(polyline(kunci(r, "points")));
    return geos::irisan(P.get(), band);
}

}  // namespace

// ---------------------------------------------------------------- queries

bool ada_dasar(const Dok& p) {
    // Each lookup checks the type before it goes deeper, so an incomplete project answers false
    // instead of raising. The answer decides the path: susun_geometri leaves a project without a
    // base alone, and ke_kotak converts only such a project.
    if (!p.is_object()) return false;
    auto g = p.find("geometry");
    if (g == p.end() || !g->is_object()) return false;
    auto b = g->find("base");
    if (b == g->end() || !b->is_object()) return false;
    auto l = b->find("layers");
    return l != b->end() && benar(*l);
}

// One entry with at least three points is enough; malformed entries are passed over.
bool ada_region(const Dok& p) {
    if (!p.is_object()) return false;
    auto r = p.find("regions");
    if (r == p.end() || !r->is_array()) return false;
    for (const Dok& e : *r) {
        if (!e.is_object()) continue;
        auto t = e.find("points");
        if (t != e.end() && t->is_array() && t->size() >= 3) return true;
    }
    return false;
}

// ---------------------------------------------------------------- upper envelope

std::optional<double> _puncak_di(const GEOSGeometry* U, double x, double y0, double y1) {
    // Cuts U with a vertical line and takes the top of what they share, so a void lower down at
    // this x does not matter. y0 and y1 must reach beyond U, or the line's own end would pass for
    // the top.
    const geos::Geom garis = geos::garis({{x, y0}, {x, y1}});
    const geos::Geom temu = geos::irisan(U, garis.get());
    if (geos::kosong(temu.get())) return std::nullopt;
    return geos::batas(temu.get()).maxy;
}

// A point is dropped only if both coordinates lie within 1e-9 of the last point kept. Two points
// with the same x and different heights therefore both stay, which is how a vertical face is held.
Polyline _tanpa_ganda(const Polyline& pts) {
    Polyline out;
    for (const Titik& t : pts) {
        if (out.empty() || std::fabs(t.x - out.back().x) > 1e-9 || std::fabs(t.y - out.back().y) > 1e-9)
            out.push_back({r9(t.x), r9(t.y)});
    }
    return out;
}

// Between the x of neighbouring vertices the upper edge of U is straight, so probing the height at
// every vertex x and at both model edges gives the whole line. An empty U gives an empty line.
Polyline _amplop(const GEOSGeometry* U, double x0, double x1) {
    if (geos::kosong(U)) return {};
    const geos::Batas b = geos::batas(U);
    const double ys0 = b.miny - 1.0;
    const double ys1 = b.maxy + 1.0;

    // The set sorts the positions from left to right and merges equal ones. The edges are entered
    // at the start, hence the strict comparison for vertices below.
    std::set<double, engine::KurangNaN> xs{x0, x1};
    for (const GEOSGeometry* bag : geos::bagian(U)) {
        if (!berjenis(bag, "Polygon")) continue;
        std::vector<Ring> cincin = geos::cincin_dalam(bag);
        cincin.push_back(geos::cincin_luar(bag));
        for (const Ring& r : cincin)
            for (const Titik& t : r)
                if (x0 < t.x && t.x < x1) xs.insert(t.x);
    }

    // The step to either side grows with the model: a width of 50 gives 5e-6, and widths up to 1
    // give 1e-7.
    const double eps = 1e-7 * std::max(1.0, x1 - x0);
    Polyline pts;
    for (double x : xs) {
        // Probing just beside x shows whether the ground jumps there. At a model edge only the
        // inner side is probed.
        const std::optional<double> kiri = x > x0 ? _puncak_di(U, std::max(x - eps, x0), ys0, ys1) : std::nullopt;
        const std::optional<double> kanan = x < x1 ? _puncak_di(U, std::min(x + eps, x1), ys0, ys1) : std::nullopt;
        const std::optional<double> tengah = _puncak_di(U, x, ys0, ys1);
        // A jump is written as two points, the left height first: ground at 10 up to x = 20 and at
        // 7 beyond it gives (20, 10), (20, 7). dasar_atas depends on this left-to-right order
        // within a face.
        if (kiri && kanan && std::fabs(*kiri - *kanan) > 1e-5) {
            pts.push_back({x, *kiri});
            pts.push_back({x, *kanan});
            continue;
        }
        // Without a jump the height at x itself counts; the side probes stand in when the line at
        // exactly x misses U.
        const std::optional<double> y = tengah ? tengah : (kiri ? kiri : kanan);
        if (y) pts.push_back({x, *y});
    }
    Polyline out = _tanpa_ganda(pts);
    for (Titik& t : out) t = {r9(t.x), r9(t.y)};
    return out;
}

// ---------------------------------------------------------------- rebuild

Dok& susun_geometri(Dok& p) {
    // Only the derived members are written: the geometry's bottom and interfaces, and the
    // assignment. The base and the polygons are inputs and stay as they are, so the rebuild can be
    // repeated after each edit.
    if (!ada_dasar(p)) return p;
    Dok& g = kunci(p, "geometry");
    const Dok& base = kunci(g, "base");
    const Dok* top = cari(base, "top");
    const double z0 = top ? angka(*top) : 0.0;
    // The thicknesses are copied before the first atur. ordered_json keeps an object's members in
    // a vector, so adding one can move the others and leave base and top dangling.
    std::vector<double> ts;
    for (const Dok& t : daftar(kunci(base, "layers"))) ts.push_back(angka(t));
    const auto [x0, x1] = tepi_urut(g);

    double jumlah = 0.0;
    for (double t : ts) jumlah = jumlah + t;
    const double bawah = z0 - jumlah;
    atur(g, "bottom", bawah);

    const geos::Geom band = pita(x0, x1);
    std::vector<geos::Geom> bagian;
    bagian.push_back(geos::kotak(x0, bawah, x1, z0));
    if (const Dok* regions = cari(p, "regions")) {
        for (const Dok& r : daftar(*regions)) {
            if (jumlah_titik(r) < 3) continue;
            geos::Geom P = region_terpotong(r, band.get());
            // Drops polygons outside the model, and those that only touch its edge and leave no
            // area after clipping.
            if (!geos::kosong(P.get()) && geos::luas(P.get()) > 1e-12) bagian.push_back(std::move(P));
        }
    }
    std::vector<const GEOSGeometry*> semua;
    for (const geos::Geom& b : bagian) semua.push_back(b.get());
    // A polygon lying wholly inside the box disappears in the union, so only those rising above
    // the base top change the ground surface.
    const geos::Geom U = geos::gabung_semua(semua);

    Dok antar = Dok::array();
    antar.push_back(Dok{{"points", garis_dok(_amplop(U.get(), x0, x1))}});
    // Only boundaries between layers become interfaces: top 10 with layers 2, 3 and 4 gives lines
    // at 8 and 5, while the last boundary, 1, is already stored as the bottom.
    double z = z0;
    for (std::size_t i = 0; i + 1 < ts.size(); ++i) {
        z = z - ts[i];
        antar.push_back(Dok{{"points", Dok::array({Dok::array({x0, r9(z)}), Dok::array({x1, r9(z)})})}});
    }
    atur(g, "interfaces", std::move(antar));

    std::vector<Dok> mats;
    if (const Dok* m = cari(p, "materials"))
        for (const Dok& s : daftar(*m)) mats.push_back(kunci(s, "id"));
    // Fits the assignment to the layer count. Surplus entries are cut and missing ones repeat the
    // last, so [A, B] for four layers becomes [A, B, B, B]; an empty list starts with the first
    // material, or null when there is none.
    Dok a = Dok::array();
    if (const Dok* lama = cari(p, "assign")) {
        for (const Dok& e : daftar(*lama)) {
            if (a.size() >= ts.size()) break;
            a.push_back(e);
        }
    }
    while (a.size() < ts.size()) {
        if (!a.empty()) a.push_back(Dok(a.back()));
        else a.push_back(mats.empty() ? Dok(nullptr) : mats.front());
    }
    atur(p, "assign", std::move(a));
    return p;
}

Dok kanon_tersusun(Dok& draft, std::string_view system, const Dok& baseline) {
    // Outside US units the draft itself is rebuilt before it is converted, so the canonical result
    // already carries the new section.
    if (system != "US") {
        susun_geometri(draft);
        return canonical_draft(draft, system, baseline);
    }
    // Untouched inputs come back with the baseline's exact values first, so an unchanged box
    // and unchanged polygons rebuild exactly the stored section.
    Dok c = canonical_draft(draft, system, baseline);
    if (!ada_dasar(c)) return c;
    susun_geometri(c);
    const double L = factor(system, "length");
    const Dok& cg = kunci(c, "geometry");
    // The draft takes its derived members from the canonical section, scaled by the length factor,
    // and is not rebuilt from its own rounded or converted inputs. Both then describe one and the
    // same section.
    Dok& g = kunci(draft, "geometry");
    atur(g, "bottom", angka(kunci(cg, "bottom")) * L);
    Dok antar = Dok::array();
    for (const Dok& i : daftar(kunci(cg, "interfaces"))) antar.push_back(Dok{{"points", _xy(kunci(i, "points"), L)}});
    atur(g, "interfaces", std::move(antar));
    atur(draft, "assign", kunci(c, "assign"));
    return c;
}

// ---------------------------------------------------------------- gaps

std::vector<std::string> _celah_region(const Dok& p) {
    // Fills everything from the upper envelope down to the bottom and subtracts the soil; what
    // remains are voids. Example: a base 0 to 10 wide with its top at 5 and a polygon over x 2 to
    // 4, y 6 to 8, leaves a void of 2 by 1 between 5 and 6, reported under that polygon.
    if (!ada_dasar(p) || !ada_region(p)) return {};

    struct Reg {
        std::int64_t k;
        const Dok* entri;
        geos::Geom P;
    };
    std::vector<Reg> regs;
    geos::Geom badan;
    geos::Geom rongga;
    double lebar = 0.0;
    try {
        const Kotak kt = baca_kotak(p);
        lebar = kt.x1 - kt.x0;
        const geos::Geom band = pita(kt.x0, kt.x1);
        if (const Dok* regions = cari(p, "regions")) {
            std::int64_t k = 0;
            for (const Dok& r : daftar(*regions)) {
                // k also counts entries with too few points, so the fallback name "Interface k +
                // 1" matches the position in the project's list.
                if (jumlah_titik(r) >= 3) regs.push_back({k, &r, region_terpotong(r, band.get())});
                ++k;
            }
        }
        const geos::Geom dasar = geos::kotak(kt.x0, kt.bawah, kt.x1, kt.z0);
        std::vector<const GEOSGeometry*> semua{dasar.get()};
        for (const Reg& r : regs)
            if (!geos::kosong(r.P.get())) semua.push_back(r.P.get());
        badan = geos::gabung_semua(semua);
        // The envelope runs from left to right; adding the lower right and then the lower left
        // corner continues the outline around the section.
        Ring perm = _amplop(badan.get(), kt.x0, kt.x1);
        if (perm.size() < 2) return {};
        perm.push_back({kt.x1, kt.bawah});
        perm.push_back({kt.x0, kt.bawah});
        const geos::Geom penuh = poligon_perbaikan(perm);
        rongga = geos::selisih(penuh.get(), badan.get());
    } catch (const kavreno::KeyError&) {
        // Input that cannot be read yields no gap messages; exceptions of other types still reach
        // the caller.
        return {};
    } catch (const kavreno::TypeError&) {
        return {};
    } catch (const kavreno::IndexError&) {
        // A point that is not an (x, y) pair: a value that cannot be read.
        return {};
    } catch (const kavreno::ZeroDivisionError&) {
        return {};
    }

    // Slivers from the geometry operations are ignored on a scale set by the model: a width of 50
    // gives a limit of 0.0025.
    const double tol = 1e-6 * std::max(1.0, engine::pangkat(lebar, 2.0));
    std::vector<std::string> out;
    for (const GEOSGeometry* kosong : geos::bagian(rongga.get())) {
        if (!(geos::luas(kosong) > tol)) continue;
        const double miny_rongga = geos::batas(kosong).miny;
        const Reg* atas = nullptr;
        for (const Reg& r : regs) {
            if (geos::kosong(r.P.get())) continue;
            // The polygon to name is the first one that touches the void and does not reach below
            // its lowest point. A polygon that supports the void from underneath reaches lower and
            // is passed over.
            if (geos::jarak(r.P.get(), kosong) < 1e-6 && geos::batas(r.P.get()).miny >= miny_rongga - 1e-6) {
                atas = &r;
                break;
            }
        }
        std::string nama;
        const Dok* n = atas ? cari(*atas->entri, "name") : nullptr;
        if (n && benar(*n)) nama = teks(*n);
        else if (atas) nama = "Interface " + teks_int(atas->k + 1);
        else nama = "An interface";
        std::string pesan = "Geometry: " + nama +
                            " does not rest on the soil below it: there is a gap under it. Draw its lower edge on "
                            "the ground surface or on another interface.";
        // Several voids under one polygon give the same text, which is reported once.
        if (std::find(out.begin(), out.end(), pesan) == out.end()) out.push_back(std::move(pesan));
    }
    return out;
}

// ---------------------------------------------------------------- conversion

namespace {

// The lowest ground elevation over x0..x1. Besides the elevations at the edges and at
// the vertices in between, a vertical face offers the end through which the ground
// reaches into the model: a floor between two faces has no vertex of its own, and
// taking only the faces' upper ends would set the base top above the floor and fill a
// cut with soil.
double dasar_atas(const Polyline& perm, double x0, double x1) {
    double z0 = engine::y_polyline(perm, x0);
    z0 = std::min(z0, engine::y_polyline(perm, x1));
    for (const Titik& t : perm)
        if (x0 < t.x && t.x < x1) z0 = std::min(z0, engine::y_polyline(perm, t.x));
    for (std::size_t i = 0; i + 1 < perm.size();) {
        // Finds the run i..j of points sharing one x, a vertical face: point i is where the ground
        // arrives and j where it leaves. For a cut (20, 10), (20, 4), (30, 4), (30, 10) the first
        // face offers 4. At a model edge only the end facing into the model counts.
        std::size_t j = i;
        while (j + 1 < perm.size() && perm[j + 1].x == perm[i].x) ++j;
        if (j > i) {
            const double xf = perm[i].x;
            const bool dalam = x0 < xf && xf < x1;
            if (dalam || xf == x1) z0 = std::min(z0, perm[i].y);  // the ground arriving from the left
            if (dalam || xf == x0) z0 = std::min(z0, perm[j].y);  // the ground leaving to the right
        }
        i = j + 1;
    }
    return z0;
}

// The exterior ring repeats its first point at the end, which the records do not.
Ring tanpa_penutup(Ring r) {
    if (!r.empty()) r.pop_back();
    return r;
}

// A new polygon interface about to be written: its soil, the part it came from (holes
// included) and the piece of the old section that part belongs to.
struct Calon {
    Dok tanah;
    geos::Geom bagian;
};

// The outline that a record keeps: the exterior ring alone, holes filled.
geos::Geom luar_saja(const GEOSGeometry* bagian) { return geos::poligon(geos::cincin_luar(bagian)); }

// Records are written by their exterior rings only, so a part with holes covers its holes
// as well and, being written after what lay in them, would take them over. Whatever lay
// in a hole is therefore put after the holed part: records inside it are moved there,
// and hole area that no later record covers (soil merged into a base layer) gets records
// of its own from the old section's pieces.
std::vector<Calon> susun_lubang(std::vector<Calon> calon, const std::vector<EntriTanah>& lama) {
    std::vector<std::size_t> urut;
    for (std::size_t i = 0; i < calon.size(); ++i) urut.push_back(i);
    // The bound is read anew on each pass because calon grows inside the loop, so a filler part
    // that has holes of its own is handled too. urut holds every index once, and the parts
    // themselves stay in place until the final move.
    for (std::size_t h = 0; h < calon.size(); ++h) {
        const std::vector<Ring> lubang = geos::cincin_dalam(calon[h].bagian.get());
        if (lubang.empty()) continue;
        std::vector<geos::Geom> poli;
        std::vector<const GEOSGeometry*> ptr;
        for (const Ring& r : lubang) {
            poli.push_back(geos::poligon(r));
            ptr.push_back(poli.back().get());
        }
        const geos::Geom Hh = geos::gabung_semua(ptr);

        const auto pos = static_cast<std::size_t>(std::find(urut.begin(), urut.end(), h) - urut.begin());
        std::vector<std::size_t> tetap, pindah;
        for (std::size_t q = 0; q < pos; ++q) {
            // The overlap is measured as area, so a part that merely shares an edge with the hole
            // stays where it is.
            const geos::Geom temu = geos::irisan(calon[urut[q]].bagian.get(), Hh.get());
            (geos::luas(temu.get()) > 1e-9 ? pindah : tetap).push_back(urut[q]);
        }
        std::vector<std::size_t> sesudah(urut.begin() + static_cast<std::ptrdiff_t>(pos) + 1, urut.end());

        // Hole area that nothing after the holed part covers.
        std::vector<geos::Geom> luar;
        std::vector<const GEOSGeometry*> tutup;
        for (const std::vector<std::size_t>* daftar_i : {&pindah, &sesudah})
            for (std::size_t i : *daftar_i) {
                // Later parts cover their full outline once written, so the cover is measured with
                // their holes filled.
                luar.push_back(luar_saja(calon[i].bagian.get()));
                tutup.push_back(luar.back().get());
            }
        const geos::Geom tertutup = geos::gabung_semua(tutup);
        const geos::Geom sisa = geos::selisih(Hh.get(), tertutup.get());
        std::vector<std::size_t> isi;
        if (geos::luas(sisa.get()) > 1e-9) {
            for (const EntriTanah& e : lama) {
                const geos::Geom C = geos::irisan(e.geom.get(), sisa.get());
                const double batas_luas = 1e-6 * std::max(geos::luas(e.geom.get()), 1.0);
                for (const GEOSGeometry* b : geos::bagian(C.get())) {
                    if (!berjenis(b, "Polygon") || !(geos::luas(b) > batas_luas)) continue;
                    isi.push_back(calon.size());
                    calon.push_back({e.tanah, geos::salin(b)});
                }
            }
        }

        // Example: with A inside the hole of H and B elsewhere, the order A, B, H becomes B, H, A,
        // followed by the fillers and then whatever stood after H.
        urut = tetap;
        urut.push_back(h);
        urut.insert(urut.end(), pindah.begin(), pindah.end());
        urut.insert(urut.end(), isi.begin(), isi.end());
        urut.insert(urut.end(), sesudah.begin(), sesudah.end());
    }
    std::vector<Calon> out;
    for (std::size_t i : urut) out.push_back(std::move(calon[i]));
    return out;
}

}  // namespace

// Everything is computed from the unchanged project first and written at the end, so an error
// while reading leaves the project as it was. A project that already has a base is returned
// untouched.
Dok& ke_kotak(Dok& p) {
    if (ada_dasar(p)) return p;
    const Dok& g = kunci(p, "geometry");
    const auto [x0, x1] = tepi_urut(g);
    const Polyline perm = polyline(kunci(item(daftar(kunci(g, "interfaces")), 0), "points"));
    const double z0 = dasar_atas(perm, x0, x1);
    const double bawah = angka(kunci(g, "bottom"));
    if (!(r9(z0) > r9(bawah)))
        throw kavreno::UserError("The ground surface reaches the model bottom; lower the bottom in Geometry.");

    // Elevations of the base boundaries, from the top down.
    std::set<double, engine::KurangNaN> batas{r9(z0), r9(bawah)};
    const Dok& ifs = daftar(kunci(g, "interfaces"));
    for (std::size_t k = 1; k < ifs.size(); ++k) {
        const Polyline pts = polyline(kunci(ifs[k], "points"));
        std::set<double, engine::KurangNaN> ys;
        for (const Titik& t : pts) ys.insert(r9(t.y));
        // An interface becomes a base boundary only if it is level, spans the model and lies
        // strictly between bottom and base top. With the base top at 10, the bottom at 0 and a
        // level line at 6 the boundaries are 10, 6, 0. Soil along other interfaces is kept through
        // the polygons below.
        if (ys.size() != 1) continue;
        double xmin = pts.front().x, xmax = pts.front().x;
        for (const Titik& t : pts) {
            xmin = std::min(xmin, t.x);
            xmax = std::max(xmax, t.x);
        }
        if (!(xmin <= x0 + 1e-9)) continue;
        if (!(xmax >= x1 - 1e-9)) continue;
        const double y = *ys.begin();
        if (bawah < y && y < z0) batas.insert(y);
    }
    const std::vector<double> turun(batas.rbegin(), batas.rend());

    // The soil pieces of the old section, pockets cut in.
    const std::vector<LapisanPoligon> lapisan = layer_polygons(p);
    std::vector<EntriTanah> polys;
    for (const LapisanPoligon& l : lapisan) polys.push_back({poligon_perbaikan(l.titik), l.tanah});
    const std::vector<EntriTanah> lama = potong_region(p, std::move(polys));

    // The soil of each base layer: the piece holding its centre, else the layer polygon
    // holding it by the crossing rule, else the first soil.
    std::vector<geos::Geom> kotak;
    Dok tanah = Dok::array();
    for (std::size_t i = 0; i + 1 < turun.size(); ++i) {
        geos::Geom B = geos::kotak(x0, turun[i + 1], x1, turun[i]);
        const geos::Geom c = geos::titik_wakil(B.get());
        const Titik tc = geos::koordinat(c.get()).front();
        Dok s(nullptr);
        // The search runs from the last piece back, so where pieces overlap the later one decides.
        for (std::size_t j = lama.size(); j-- > 0;) {
            if (geos::memuat(lama[j].geom.get(), c.get())) {
                s = lama[j].tanah;
                break;
            }
        }
        if (s.is_null()) {
            bool ketemu = false;
            for (const LapisanPoligon& l : lapisan) {
                if (engine::titik_dalam(tc.x, tc.y, l.titik)) {
                    s = l.tanah;
                    ketemu = true;
                    break;
                }
            }
            if (!ketemu) {
                const Dok& mats = daftar(kunci(p, "materials"));
                if (!mats.empty()) s = kunci(mats[0], "id");
            }
        }
        kotak.push_back(std::move(B));
        tanah.push_back(std::move(s));
    }

    // Polygon interfaces: every piece less the base layers of its own soil.
    std::vector<Calon> calon;
    for (const EntriTanah& e : lama) {
        std::vector<const GEOSGeometry*> sama;
        for (std::size_t i = 0; i < kotak.size(); ++i)
            if (tanah[i] == e.tanah) sama.push_back(kotak[i].get());
        // Soil already given by a base layer needs no polygon: a piece of A from 10 down to 4,
        // with a base layer of A from 10 to 6, leaves only the part from 6 to 4. The temporary
        // union lives until the end of this expression, long enough for selisih.
        const geos::Geom sisa =
            sama.empty() ? geos::salin(e.geom.get()) : geos::selisih(e.geom.get(), geos::gabung_semua(sama).get());
        // The limit follows the size of the piece: an area of 200 ignores remainders up to 0.0002,
        // and pieces smaller than 1 use 1e-6.
        const double batas_luas = 1e-6 * std::max(geos::luas(e.geom.get()), 1.0);
        for (const GEOSGeometry* b : geos::bagian(sisa.get())) {
            if (!berjenis(b, "Polygon") || !(geos::luas(b) > batas_luas)) continue;
            calon.push_back({e.tanah, geos::salin(b)});
        }
    }
    calon = susun_lubang(std::move(calon), lama);

    Dok regs = Dok::array();
    for (std::size_t i = 0; i < calon.size(); ++i) {
        Dok pts = Dok::array();
        for (const Titik& t : tanpa_penutup(geos::cincin_luar(calon[i].bagian.get())))
            pts.push_back(Dok::array({bulat_desimal(t.x, 6), bulat_desimal(t.y, 6)}));
        Dok rec = Dok::object();
        rec["name"] = "Interface " + teks_uint(i + 1);
        rec["material"] = calon[i].tanah;
        rec["points"] = std::move(pts);
        regs.push_back(std::move(rec));
    }

    // Nothing has been written so far; from here the project changes.
    Dok lapis = Dok::array();
    for (std::size_t i = 0; i + 1 < turun.size(); ++i) lapis.push_back(r9(turun[i] - turun[i + 1]));
    Dok base = Dok::object();
    base["top"] = r9(z0);
    base["layers"] = std::move(lapis);
    // The base must be in place before the closing susun_geometri, which does nothing without one.
    atur(kunci(p, "geometry"), "base", std::move(base));
    atur(p, "regions", std::move(regs));
    atur(p, "assign", tanah);
    if (Dok* st = cari(p, "stages")) {
        for (Dok& s : daftar(*st)) {
            if (!s.is_object()) continue;
            auto a = s.find("assign");
            // Stage lists still count the former layers, so each is replaced by the new base
            // assignment; stages without a list get none.
            if (a != s.end() && a->is_array()) *a = tanah;
        }
    }
    return susun_geometri(p);
}

// ---------------------------------------------------------------- base layer edits

std::vector<Dok*> _semua_assign(Dok& p) {
    // Collects the project's own list and those of the stages, except the stage whose index is in
    // "stage" (0 if absent). The pointers lead into p and hold only until the lists' containers
    // change, so callers finish with them before the rebuild.
    std::vector<Dok*> out{&daftar(kunci(p, "assign"))};
    Dok* st = cari(p, "stages");
    if (st == nullptr) return out;
    const Dok* s = cari(p, "stage");
    const std::int64_t aktif = s ? ke_int(*s) : 0;
    std::int64_t k = 0;
    for (Dok& e : daftar(*st)) {
        if (k != aktif && e.is_object()) {
            auto a = e.find("assign");
            if (a != e.end() && a->is_array()) out.push_back(&*a);
        }
        ++k;
    }
    return out;
}

std::int64_t tambah_lapisan(Dok& p, std::optional<double> tebal) {
    Dok& b = kunci(kunci(p, "geometry"), "base");
    Dok& layers = daftar(kunci(b, "layers"));
    const double t = tebal ? *tebal : (layers.empty() ? 5.0 : angka(layers.back()));
    // Checked before anything is changed; written in this form, the test also refuses NaN.
    if (!(t > 0.0)) throw kavreno::UserError("The thickness must be positive.");
    layers.push_back(t);
    const auto n = static_cast<std::int64_t>(layers.size());
    for (Dok* a : _semua_assign(p)) {
        if (a->empty()) continue;
        const auto m = static_cast<std::int64_t>(a->size());
        // n already includes the new layer, so n - 2 is the one above it. For [A, B, C] and a
        // fourth layer, entry 2 is copied to position 3, giving [A, B, C, C]. A list longer than
        // the layers gets the copy at n - 1, ahead of its surplus entries.
        std::int64_t sumber = std::min(n - 2, m - 1);
        if (sumber < 0) sumber += m;  // no layer before: the list's last entry
        // Copied out first, because the insertion moves the list's elements.
        Dok salinan = (*a)[static_cast<std::size_t>(sumber)];
        const std::int64_t posisi = std::min(n - 1, m);
        a->insert(a->begin() + posisi, std::move(salinan));
    }
    susun_geometri(p);
    return n - 1;
}

void hapus_lapisan_dasar(Dok& p, std::int64_t k) {
    Dok& b = kunci(kunci(p, "geometry"), "base");
    Dok& layers = daftar(kunci(b, "layers"));
    const auto n = static_cast<std::int64_t>(layers.size());
    if (n <= 1) throw kavreno::UserError("At least one soil layer is needed.");
    // k counts from 0, while the message counts from 1.
    if (k < 0 || k >= n)
        throw kavreno::UserError("Layer " + teks_int(k + 1) + " does not exist (1\u2013" + teks_int(n) + ").");
    // The base top stays, so the layers below move up: top 10 with 2, 3 and 4 loses the middle one
    // and the bottom rises from 1 to 4. The same position must leave every assignment list, or the
    // soils below would shift by one layer; a list too short to hold it stays as it is.
    layers.erase(layers.begin() + k);
    for (Dok* a : _semua_assign(p))
        if (k < static_cast<std::int64_t>(a->size())) a->erase(a->begin() + k);
    susun_geometri(p);
}

}  // namespace kavreno::project
