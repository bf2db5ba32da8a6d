#include "perkuatan.hpp"

#include "dasar/errors.hpp"
#include "irisan.hpp"
#include "irisan_air.hpp"
#include "numerik.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace kavreno::engine {

namespace {

constexpr double PI = 3.141592653589793;  // the double nearest pi
// Degrees to radians: one multiplication by the double nearest pi / 180.
constexpr double DERAJAT = PI / 180.0;
constexpr double TAK_HINGGA = std::numeric_limits<double>::infinity();

using Json = nlohmann::ordered_json;

// --- reading element dictionaries ---------------------------------------------------------

// A number where a number is read; a yes/no value counts as 1.0 or 0.0 there, as the project
// layer reads it.
bool sebagai_angka(const Json& v, double& nilai) {
    if (v.is_number()) {
        nilai = v.get<double>();
        return true;
    }
    if (v.is_boolean()) {
        nilai = v.get<bool>() ? 1.0 : 0.0;
        return true;
    }
    return false;
}

void isi(Angka& a, const Json& v) {
    if (sebagai_angka(v, a.nilai)) {
        a.keadaan = Keadaan::ada;
    } else {
        a.keadaan = v.is_null() ? Keadaan::kosong : Keadaan::salah;
    }
}

void isi(Teks& t, const Json& v) {
    if (v.is_string()) {
        t.keadaan = Keadaan::ada;
        t.nilai = v.get<std::string>();
    } else {
        t.keadaan = v.is_null() ? Keadaan::kosong : Keadaan::salah;
    }
}

void isi(Bendera& b, const Json& v) { b = kebenaran(v); }

// A table is a list of rows whose first two items are numbers; anything else is kept as
// a wrong type and raised when the table is read.
void isi(Medan<TabelGeser>& t, const Json& v) {
    if (v.is_null()) {
        t.keadaan = Keadaan::kosong;
        return;
    }
    t.keadaan = Keadaan::salah;
    if (!v.is_array()) return;
    TabelGeser baris;
    baris.reserve(v.size());
    for (const Json& r : v) {
        double dalam = 0.0, geser = 0.0;
        if (!r.is_array() || r.size() < 2 || !sebagai_angka(r[0], dalam) || !sebagai_angka(r[1], geser)) return;
        baris.emplace_back(dalam, geser);
    }
    t.keadaan = Keadaan::ada;
    t.nilai = std::move(baris);
}

// One pass over the dictionary's keys, each matched against the kind's own key table.
template <class R, class... M>
void baca_kunci(R& rec, const Json& e, std::pair<const char*, M R::*>... kunci) {
    for (auto it = e.begin(); it != e.end(); ++it) {
        const std::string& k = it.key();
        (void)((k == kunci.first ? (isi(rec.*(kunci.second), it.value()), true) : false) || ...);
    }
}

template <class M, class R>
std::pair<const char*, M R::*> K(const char* nama, M R::*m) {
    return {nama, m};
}

// "element 2 (nail)": the element's place in its list and its kind.
std::string nama_elemen(const ElemenDasar& e) {
    return "element " + std::to_string(e.nomor) + " (" + (e.jenis.empty() ? "?" : e.jenis) + ")";
}

[[noreturn]] void tak_ada(const ElemenDasar& e, const char* kunci) {
    throw KeyError("Reinforcement " + nama_elemen(e) + " has no key \"" + kunci + "\".");
}

[[noreturn]] void salah_jenis(const ElemenDasar& e, const char* kunci, const char* harap) {
    throw TypeError("The key \"" + std::string(kunci) + "\" of " + e.label() + " is not " + harap + ".");
}

// --- small numeric pieces -----------------------------------------------------------------

// The crossing of p1 -> p2 with one chord a -> b, or none.
std::optional<Potong> potong_ruas_alas(const Titik& p1, const Titik& p2, const Titik& a, const Titik& b) {
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double den = dx * ey - dy * ex;
    // Parallel by an absolute threshold in square metres, not scaled by the lengths.
    if (std::fabs(den) < 1e-14) return std::nullopt;
    const double t = ((a.x - p1.x) * ey - (a.y - p1.y) * ex) / den;
    const double u = ((a.x - p1.x) * dy - (a.y - p1.y) * dx) / den;
    if (!(0 <= t && t <= 1 && 0 <= u && u <= 1)) return std::nullopt;
    return Potong{t, p1.x + t * dx, p1.y + t * dy};
}

// --- bond resistance ----------------------------------------------------------------------

double tp_titik(const Model* model, const Nail& e, double x, double y) {
    if (!model) throw TypeError("The bond resistance of " + e.label() + " depends on the soil and needs the slope model.");
    const Tanah* t = _tanah_lokal(*model, x, y);
    if (!t) return 0.0;
    const double d = e.wajib(e.d, "d");
    const std::string& mode = e.wajib(e.mode, "mode");
    if (mode == "soil_bond") return (PI * d) * t->c;
    const double sig = _sigma_efektif_geo(*model, x, y);
    const double f = t->phi * DERAJAT;
    if (mode == "effective") {
        const double W = PI * d;
        const double a = 2.0 - std::sin(f);
        double b = a / 2.0;
        b = b * sig;
        b = b * std::tan(f);
        b = b + t->c;
        return W * b;
    }
    // "ha6894" and every other mode.
    const double Ka = (1.0 - std::sin(f)) / (1.0 + std::sin(f));
    const double a = PI * d;
    double b = 1.0 + Ka;
    b = b / 2.0;
    b = 1.0 + b;
    b = b * sig;
    b = b / 2.0;
    b = b * std::tan(f);
    b = b + t->c;
    return a * b;
}

// --- the force steps per kind ---------------------------------------------------------------

// `rinci`, when given, receives the share of the force applied and the crossing that decided it.
AngkurDiam gaya_angkur(const Angkur& e, const std::vector<Titik>& alas, const Model* model,
                       std::vector<GayaPerkuatan>& out, RincianAngkur* rinci = nullptr) {
    RincianAngkur abai;
    RincianAngkur& r = rinci ? *rinci : abai;
    r = RincianAngkur{};
    const double x = e.wajib(e.x, "x");
    const double y = e.wajib(e.y, "y");
    const std::optional<double> yb = _y_alas(alas, x);
    // The head must lie strictly above the slip surface and within its x-range.
    if (!yb) return r.keadaan = AngkurDiam::di_luar_rentang;
    if (y <= *yb) return r.keadaan = AngkurDiam::di_bawah;
    const double a = e.wajib(e.sudut, "sudut") * DERAJAT;
    const double gaya = e.wajib(e.gaya, "gaya");
    const double jarak = e.wajib(e.jarak, "jarak");
    double F = gaya / std::max(jarak, 1e-9);
    const double arah = e.atau(e.arah, "arah", 1.0);

    if (!e.tak_hingga.value_or(true)) {
        // Only the share of the bond length beyond the slip surface holds the anchor.
        const double Lb = e.atau(e.bebas, "bebas", 0.0);
        const double La = e.atau(e.akar, "akar", 0.0);
        const Titik kepala{x, y};
        const Titik ujung{x + (arah * (Lb + La)) * std::cos(a), y - (Lb + La) * std::sin(a)};
        const double eps = model ? model->tol_geo : 0.0;
        std::optional<double> faktor;
        for (std::size_t k = 0; k + 1 < alas.size(); ++k) {
            const std::optional<Titik> X = _potong_ruas(kepala, ujung, alas[k], alas[k + 1], eps);
            if (!X) continue;
            const double dari_kepala = hypot_tepat(X->x - x, X->y - y);
            r.jarak = dari_kepala;
            if (dari_kepala <= Lb || La <= 0) {
                faktor = 1.0;  // the slip surface cuts the free length
                break;
            }
            // A later crossing replaces this share.
            faktor = std::max(0.0, hypot_tepat(ujung.x - X->x, ujung.y - X->y) / La);
        }
        if (!faktor) return r.keadaan = AngkurDiam::tak_sampai;
        F = F * *faktor;
        if (F <= 0) return r.keadaan = AngkurDiam::gaya_nol;
        r.bagian = *faktor;
    } else {
        r.bagian = 1.0;
    }
    out.push_back(GayaPerkuatan{e.jenis, x, y, (arah * F) * std::cos(a), (-F) * std::sin(a), false, std::nullopt});
    return r.keadaan = AngkurDiam::bekerja;
}

// Nails and geotextiles share the crossing, the direction and the spreading; they differ
// in the crossing rule, the orientation and the capacity.
template <class E>
void gaya_nail_geo(const E& e, const std::vector<Titik>& alas, const FungsiPermukaan& y_permukaan, const Model* model,
                   bool sebar_nail, const std::optional<Titik>& pusat, std::vector<GayaPerkuatan>& out) {
    constexpr bool geo = std::is_same_v<E, Geotekstil>;
    const double x1 = e.wajib(e.x1, "x1");
    const double y1 = e.wajib(e.y1, "y1");
    const double x2 = e.wajib(e.x2, "x2");
    const double y2 = e.wajib(e.y2, "y2");
    Titik p1{x1, y1}, p2{x2, y2};
    if (alas.empty()) throw IndexError("The slip surface of " + e.label() + " has no points.");
    if (!(alas.front().x <= p1.x && p1.x < alas.back().x)) return;

    double t, xi, yi;
    if constexpr (!geo) {
        const std::optional<PotongIrisan> hk = _potong_irisan_pertama(p1, p2, alas);
        if (!hk) return;
        if (!_nail_sisi_ok(alas, hk->k, p1, Titik{hk->x, hk->y}, pusat)) return;
        t = hk->t;
        xi = hk->x;
        yi = hk->y;
    } else {
        const std::optional<Potong> hit = _potong_segmen(p1, p2, alas);
        if (!hit) return;
        t = hit->t;
        xi = hit->x;
        yi = hit->y;
    }
    const double L = hypot_tepat(p2.x - p1.x, p2.y - p1.y);
    if constexpr (geo) {
        // From here on p1 is the end inside the sliding mass.
        if (_dalam_massa(alas, y_permukaan, (xi + p2.x) / 2, (yi + p2.y) / 2)) {
            std::swap(p1, p2);
            t = 1 - t;
        }
    }
    const double belakang = (1 - t) * L;
    const Titik X{xi, yi};

    double T;
    if constexpr (!geo) {
        const double tp_belakang = _tp_integral(model, e, X, p2);
        const double Rt = e.wajib(e.kuat_tarik, "kuat_tarik");
        const double Rf = e.atau(e.kepala, "kepala", 0.0);
        const double depan = Rf + _tp_integral(model, e, p1, X);
        const double jarak = e.wajib(e.jarak, "jarak");
        T = std::min(std::min(tp_belakang, Rt), depan) / std::max(jarak, 1e-9);
    } else {
        const std::string md(e.atau(e.mode, "mode", "input"));
        auto cabut = [&](double l, const Titik& a_, const Titik& b_) -> double {
            if (md == "calculate") {
                if (!model) return 0.0;
                const double C = e.atau(e.C, "C", 0.8);
                return _cabut_geo_hitung(*model, a_, b_, C);
            }
            if (md == "anchorage") {
                const double Rt = e.wajib(e.kuat_tarik, "kuat_tarik");
                const double lk = e.atau(e.lk, "lk", 1.0);
                return (std::max(l, 0.0) * Rt) / std::max(lk, 1e-9);
            }
            return e.wajib(e.cabut, "cabut") * std::max(l, 0.0);
        };
        const double depan = e.tetap.value_or(false) ? TAK_HINGGA : cabut(t * L, p1, X);
        const double Rt = e.wajib(e.kuat_tarik, "kuat_tarik");
        const double cb = cabut(belakang, X, p2);
        const double jarak = e.wajib(e.jarak, "jarak");
        T = std::min(std::min(Rt, cb), depan) / std::max(jarak, 1e-9);
    }

    double ux = (p2.x - p1.x) / L;
    double uy = (p2.y - p1.y) / L;
    // A geotextile whose embedded end lies towards -x of its inner end would drive the slide.
    if (geo && ux < 0) return;

    double f_inc = 0.0;
    if constexpr (geo) f_inc = e.atau(e.inklinasi, "inklinasi", 0.0);
    if (f_inc > 0) {
        for (std::size_t k = 0; k + 1 < alas.size(); ++k) {
            const double ax = alas[k].x, ay = alas[k].y, bx = alas[k + 1].x, by = alas[k + 1].y;
            if (!(ax <= xi && xi <= bx && bx > ax)) continue;
            const double Ls = hypot_tepat(bx - ax, by - ay);
            double tx = (bx - ax) / Ls, ty = (by - ay) / Ls;
            if (tx * ux + ty * uy < 0) {
                tx = -tx;
                ty = -ty;
            }
            const double a0 = std::atan2(uy, ux);
            const double a1 = std::atan2(ty, tx);
            const double da = std::atan2(std::sin(a1 - a0), std::cos(a1 - a0));
            ux = std::cos(a0 + f_inc * da);
            uy = std::sin(a0 + f_inc * da);
            break;
        }
    }

    if (sebar_nail) {
        for (const Bagian& b : _bagian_nail(p1, X, alas))
            out.push_back(GayaPerkuatan{e.jenis, b.x, b.y, (T * b.w) * ux, (T * b.w) * uy, true, std::nullopt});
    } else {
        out.push_back(GayaPerkuatan{e.jenis, xi, yi, T * ux, T * uy, true, std::nullopt});
    }
}

void gaya_tiang(const Tiang& e, const std::vector<Titik>& alas, const FungsiPermukaan& y_permukaan,
                std::vector<GayaPerkuatan>& out) {
    const double x = e.wajib(e.x, "x");
    const std::optional<double> yb = _y_alas(alas, x);
    if (!yb) return;
    const double kepala = (e.y.keadaan == Keadaan::absen || e.y.keadaan == Keadaan::kosong) ? y_permukaan(x)
                                                                                            : e.wajib(e.y, "y");
    const double panjang = e.wajib(e.panjang, "panjang");
    const double ujung = kepala - panjang;
    // The slip surface must cross the pile: strictly above the foot, at or below the head.
    if (ujung >= *yb || *yb > kepala) return;
    const double geser = e.wajib(e.geser, "geser");
    const double jarak = e.wajib(e.jarak, "jarak");
    double T = geser / std::max(jarak, 1e-9);
    if (e.tabel.keadaan != Keadaan::absen && e.tabel.keadaan != Keadaan::kosong) {
        const double faktor = e.atau(e.faktor, "faktor", 1.0);
        if (e.tabel.keadaan == Keadaan::salah) salah_jenis(e, "tabel", "a list of (depth, shear) rows");
        T = (faktor * geser_tabel(e.tabel.nilai, kepala - *yb)) / std::max(jarak, 1e-9);
    } else if (e.atau(e.K, "K", 0.0) > 0) {
        const double K = e.wajib(e.K, "K");
        // K > 0 and panjang > 0 here; should their product underflow, the quotient is
        // infinite and the pile keeps its full resistance.
        T = T * std::min(1.0, (*yb - ujung) / (K * panjang));
    }
    if (e.sejajar.value_or(false)) {
        for (std::size_t k = 0; k + 1 < alas.size(); ++k) {
            const double ax = alas[k].x, ay = alas[k].y, bx = alas[k + 1].x, by = alas[k + 1].y;
            if (!(ax <= x && x <= bx && bx > ax)) continue;
            const double Ls = hypot_tepat(bx - ax, by - ay);
            out.push_back(GayaPerkuatan{e.jenis, x, *yb, (T * (bx - ax)) / Ls, (T * (by - ay)) / Ls, false, std::nullopt});
            return;
        }
        return;  // only vertical chords hold the pile's x
    }
    out.push_back(GayaPerkuatan{e.jenis, x, *yb, T, 0.0, false, std::nullopt});
}

void gaya_elemen(const Elemen& el, const std::vector<Titik>& alas, const FungsiPermukaan& y_permukaan,
                 const Model* model, bool sebar_nail, const std::optional<Titik>& pusat, std::vector<GayaPerkuatan>& out) {
    if (const auto* a = std::get_if<Angkur>(&el))
        gaya_angkur(*a, alas, model, out);
    else if (const auto* n = std::get_if<Nail>(&el))
        gaya_nail_geo(*n, alas, y_permukaan, model, sebar_nail, pusat, out);
    else if (const auto* g = std::get_if<Geotekstil>(&el))
        gaya_nail_geo(*g, alas, y_permukaan, model, sebar_nail, pusat, out);
    else if (const auto* p = std::get_if<Tiang>(&el))
        gaya_tiang(*p, alas, y_permukaan, out);
}

}  // namespace

// --- element records --------------------------------------------------------------------------

std::string ElemenDasar::label() const { return "reinforcement " + nama_elemen(*this); }

double ElemenDasar::wajib(const Angka& a, const char* kunci) const {
    if (a.keadaan == Keadaan::absen) tak_ada(*this, kunci);
    if (a.keadaan != Keadaan::ada) salah_jenis(*this, kunci, "a number");
    return a.nilai;
}

double ElemenDasar::atau(const Angka& a, const char* kunci, double d) const {
    if (a.keadaan == Keadaan::absen) return d;
    return wajib(a, kunci);
}

const std::string& ElemenDasar::wajib(const Teks& t, const char* kunci) const {
    if (t.keadaan == Keadaan::absen) tak_ada(*this, kunci);
    if (t.keadaan != Keadaan::ada) salah_jenis(*this, kunci, "a text");
    return t.nilai;
}

std::string_view ElemenDasar::atau(const Teks& t, const char* kunci, std::string_view d) const {
    if (t.keadaan == Keadaan::absen) return d;
    return wajib(t, kunci);
}

bool kebenaran(const nlohmann::ordered_json& v) {
    switch (v.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            return false;
        case Json::value_t::boolean:
            return v.get<bool>();
        case Json::value_t::number_integer:
            return v.get<std::int64_t>() != 0;
        case Json::value_t::number_unsigned:
            return v.get<std::uint64_t>() != 0;
        case Json::value_t::number_float:
            return v.get<double>() != 0.0;  // NaN is true
        case Json::value_t::string:
            return !v.get_ref<const std::string&>().empty();
        case Json::value_t::array:
        case Json::value_t::object:
            return !v.empty();
        case Json::value_t::binary:
            return !v.get_binary().empty();
    }
    return false;
}

Elemen baca_elemen(const ElemenPerkuatan& e, std::size_t nomor) {
    if (!e.is_object())
        throw TypeError("Reinforcement element " + std::to_string(nomor) + " is not a record of named values.");
    const auto it = e.find("jenis");
    if (it == e.end()) throw KeyError("Reinforcement element " + std::to_string(nomor) + " has no key \"jenis\".");
    const std::string jenis = it->is_string() ? it->get<std::string>() : std::string();
    auto dasar = [&](ElemenDasar& d) {
        d.nomor = nomor;
        d.jenis = jenis;
    };
    if (jenis == "angkur") {
        Angkur a;
        dasar(a);
        baca_kunci(a, e, K("x", &Angkur::x), K("y", &Angkur::y), K("sudut", &Angkur::sudut), K("gaya", &Angkur::gaya),
                   K("jarak", &Angkur::jarak), K("arah", &Angkur::arah), K("bebas", &Angkur::bebas),
                   K("akar", &Angkur::akar), K("tak_hingga", &Angkur::tak_hingga));
        return a;
    }
    if (jenis == "nail") {
        Nail n;
        dasar(n);
        baca_kunci(n, e, K("x1", &Nail::x1), K("y1", &Nail::y1), K("x2", &Nail::x2), K("y2", &Nail::y2),
                   K("kuat_tarik", &Nail::kuat_tarik), K("kepala", &Nail::kepala), K("jarak", &Nail::jarak),
                   K("cabut", &Nail::cabut), K("d", &Nail::d), K("mode", &Nail::mode));
        return n;
    }
    if (jenis == "geotekstil") {
        Geotekstil g;
        dasar(g);
        baca_kunci(g, e, K("x1", &Geotekstil::x1), K("y1", &Geotekstil::y1), K("x2", &Geotekstil::x2),
                   K("y2", &Geotekstil::y2), K("kuat_tarik", &Geotekstil::kuat_tarik), K("jarak", &Geotekstil::jarak),
                   K("cabut", &Geotekstil::cabut), K("C", &Geotekstil::C), K("lk", &Geotekstil::lk),
                   K("inklinasi", &Geotekstil::inklinasi), K("mode", &Geotekstil::mode),
                   K("tetap", &Geotekstil::tetap));
        return g;
    }
    if (jenis == "tiang") {
        Tiang p;
        dasar(p);
        baca_kunci(p, e, K("x", &Tiang::x), K("y", &Tiang::y), K("panjang", &Tiang::panjang), K("geser", &Tiang::geser),
                   K("jarak", &Tiang::jarak), K("faktor", &Tiang::faktor), K("K", &Tiang::K), K("tabel", &Tiang::tabel),
                   K("sejajar", &Tiang::sejajar));
        return p;
    }
    ElemenLain lain;
    dasar(lain);
    return lain;
}

std::vector<Elemen> baca_elemen(const std::vector<ElemenPerkuatan>& perkuatan) {
    std::vector<Elemen> hasil;
    hasil.reserve(perkuatan.size());
    for (std::size_t i = 0; i < perkuatan.size(); ++i) hasil.push_back(baca_elemen(perkuatan[i], i + 1));
    return hasil;
}

// --- geometry on the slip surface -------------------------------------------------------------

std::optional<Potong> _potong_segmen(const Titik& p1, const Titik& p2, const std::vector<Titik>& alas) {
    std::optional<Potong> best;
    for (std::size_t k = 0; k + 1 < alas.size(); ++k) {
        const std::optional<Potong> h = potong_ruas_alas(p1, p2, alas[k], alas[k + 1]);
        // Of two chords crossed at the same t the earlier one wins.
        if (h && (!best || h->t < best->t)) best = h;
    }
    return best;
}

std::optional<double> _y_alas(const std::vector<Titik>& alas, double x) {
    for (std::size_t k = 0; k + 1 < alas.size(); ++k) {
        const double ax = alas[k].x, ay = alas[k].y, bx = alas[k + 1].x, by = alas[k + 1].y;
        if (!(ax <= x && x <= bx)) continue;
        if (bx > ax) return ay + ((by - ay) * (x - ax)) / (bx - ax);
        return ay;  // a vertical chord at x: its first point
    }
    return std::nullopt;
}

bool _dalam_massa(const std::vector<Titik>& alas, const FungsiPermukaan& y_permukaan, double x, double y) {
    const std::optional<double> yb = _y_alas(alas, x);
    if (!yb) return false;
    if (!(*yb < y)) return false;
    return y <= y_permukaan(x) + 1e-9;
}

std::optional<PotongIrisan> _potong_irisan_pertama(const Titik& p1, const Titik& p2, const std::vector<Titik>& alas) {
    for (std::size_t k = 0; k + 1 < alas.size(); ++k) {
        const std::optional<Potong> h = potong_ruas_alas(p1, p2, alas[k], alas[k + 1]);
        if (h) return PotongIrisan{k, h->t, h->x, h->y};
    }
    return std::nullopt;
}

bool _nail_sisi_ok(const std::vector<Titik>& alas, std::size_t k, const Titik& kepala, const Titik& X,
                   const std::optional<Titik>& pusat) {
    if (k + 1 >= alas.size())
        throw IndexError("Slice " + std::to_string(k) + " has no base chord on a slip surface of " +
                         std::to_string(alas.size()) + " points.");
    const double ax = alas[k].x, ay = alas[k].y, bx = alas[k + 1].x, by = alas[k + 1].y;
    // Reference point: the circle centre, else the crossing moved along the chord's left normal.
    const Titik B = pusat ? *pusat : Titik{X.x - (by - ay), X.y + (bx - ax)};
    const double L = hypot_tepat(B.x - X.x, B.y - X.y);
    if (L == 0) return true;
    const double d = ((X.x - kepala.x) * (B.y - X.y) - (X.y - kepala.y) * (B.x - X.x)) / L;
    return d > 1e-12;
}

std::vector<Bagian> _bagian_nail(const Titik& kepala, const Titik& potong, const std::vector<Titik>& alas) {
    const double x0 = kepala.x, y0 = kepala.y, x1 = potong.x, y1 = potong.y;
    const double Lt = hypot_tepat(x1 - x0, y1 - y0);
    if (Lt <= 0) return {Bagian{x1, y1, 1.0}};
    const double lo = std::min(x0, x1), hi = std::max(x0, x1);
    std::vector<double> xs{lo, hi};
    for (const Titik& p : alas)
        if (lo < p.x && p.x < hi) xs.push_back(p.x);
    std::sort(xs.begin(), xs.end(), KurangNaN{});
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());

    std::vector<Bagian> hasil;
    hasil.reserve(xs.size());
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        const double a = xs[i], b = xs[i + 1];
        const double ta = (a - x0) / (x1 - x0), tb = (b - x0) / (x1 - x0);
        const Titik pa{x0 + ta * (x1 - x0), y0 + ta * (y1 - y0)};
        const Titik pb{x0 + tb * (x1 - x0), y0 + tb * (y1 - y0)};
        hasil.push_back(Bagian{(pa.x + pb.x) / 2, (pa.y + pb.y) / 2, hypot_tepat(pb.x - pa.x, pb.y - pa.y) / Lt});
    }
    if (hasil.empty()) hasil.push_back(Bagian{x1, y1, 1.0});  // head and crossing at the same x
    return hasil;
}

// --- pile shear-demand table ------------------------------------------------------------------

double geser_tabel(const TabelGeser& tabel, double kedalaman) {
    const double d = kedalaman;
    if (tabel.empty()) return 0.0;
    const auto [z0, T0] = tabel.front();
    if (d <= z0) {
        // Linear from zero at the head to the first row; nothing above the head.
        if (z0 > 0) return (T0 * std::max(d, 0.0)) / z0;
        return T0;
    }
    for (std::size_t i = 0; i + 1 < tabel.size(); ++i) {
        const auto [za, Ta] = tabel[i];
        const auto [zb, Tb] = tabel[i + 1];
        // A pair of rows at one depth is never the first to hold a depth beyond the first
        // row: the row pair ending there, or the first row itself, takes it before.
        if (za <= d && d <= zb) return Ta + ((Tb - Ta) * (d - za)) / (zb - za);
    }
    return tabel.back().second;  // below the last row: not extrapolated
}

// --- soil, stress and capacities --------------------------------------------------------------

// From how many regions on the soil lookups of the pull-out resistance use a search's edge map.
constexpr std::size_t PETA_SEJAK = 8;

namespace {
// The crossings of titik_dalam's toggling edges with the line at height y, in its steps.
void potong_datar(const Ring& poli, double y, std::vector<double>& xs) {
    const std::size_t n = poli.size();
    if (n == 0) return;
    const Titik* p = poli.data();
    double x0 = p[n - 1].x, y0 = p[n - 1].y;
    for (std::size_t i = 0; i < n; ++i) {
        const double x1 = p[i].x, y1 = p[i].y;
        if ((y0 > y) != (y1 > y)) {
            const double dy = y - y0;
            const double dx = x1 - x0;
            const double q = (dy * dx) / (y1 - y0);
            xs.push_back(x0 + q);
        }
        x0 = x1;
        y0 = y1;
    }
}

bool ganjil_kanan(const double* a, const double* b, double x) {
    bool dalam = false;
    for (; a != b; ++a)
        if (x < *a) dalam = !dalam;
    return dalam;
}
}  // namespace

bool GarisDatar::dalam(const Model& model, std::size_t i, double x, double y) {
    Region& rg = region[i];
    const std::uint64_t yb = std::bit_cast<std::uint64_t>(y);
    Garis* cari = nullptr;
    for (Garis& c : rg.garis)
        if (c.ada && std::bit_cast<std::uint64_t>(c.y) == yb) {
            cari = &c;
            break;
        }
    if (!cari) {
        cari = &rg.garis[rg.berikut];
        rg.berikut = (rg.berikut + 1) % SLOT;
    }
    Garis& g = *cari;
    if (!g.ada || std::bit_cast<std::uint64_t>(g.y) != yb) {
        const kavreno::engine::Region& r = model.region[i];
        g.xs.clear();
        g.awal.clear();
        g.awal.push_back(0);
        potong_datar(r.titik, y, g.xs);
        g.awal.push_back(g.xs.size());
        for (const Ring& l : r.lubang) {
            potong_datar(l, y, g.xs);
            g.awal.push_back(g.xs.size());
        }
        g.y = y;
        g.ada = true;
    }
    const double* xs = g.xs.data();
    if (!ganjil_kanan(xs + g.awal[0], xs + g.awal[1], x)) return false;
    for (std::size_t r = 1; r + 1 < g.awal.size(); ++r)
        if (ganjil_kanan(xs + g.awal[r], xs + g.awal[r + 1], x)) return false;
    return true;
}

namespace {
// _tanah_lokal of a model of a few regions with its context k: outside a region's band of y
// every edge of its outer ring has both ends on one side of the point's horizontal line, so
// the even-odd test is false there and the region is passed over; the soil record is the
// one the context found under the region's key (the lookup by key raises where there is none).
const Tanah* tanah_pita(const Model& model, const KonteksAnalisis& k, double x, double y) {
    const std::size_t n = model.region.size();
    GarisDatar& garis = k.garis_datar();
    for (std::size_t i = 0; i < n; ++i) {
        if (y < k.pita_y[i][0] || y > k.pita_y[i][1]) continue;
        const Region& r = model.region[i];
        if (garis.dalam(model, i, x, y)) return k.tanah[i] ? k.tanah[i] : &model.tanah_dari_kunci(r.tanah);
    }
    return model.tanah_di(x, y);
}
}  // namespace

namespace {
// _tanah_lokal with the model's context k (or null) at hand.
const Tanah* tanah_lokal(const Model& model, const KonteksAnalisis* k, double x, double y) {
    // In a search the context's edge map finds the first region holding the point (a loop
    // over a few regions is quicker, with the same answer).
    if (k) {
        if (model.region.size() <= PETA_SEJAK) return tanah_pita(model, *k, x, y);
        const std::size_t i = k->peta_tepi().wilayah_dalam(x, y);
        if (i < model.region.size()) return k->tanah[i] ? k->tanah[i] : &model.tanah_dari_kunci(model.region[i].tanah);
        return model.tanah_di(x, y);
    }
    for (const Region& r : model.region)
        if (dalam_region(r, x, y)) return &model.tanah_dari_kunci(r.tanah);
    return model.tanah_di(x, y);
}
}  // namespace

const Tanah* _tanah_lokal(const Model& model, double x, double y) {
    return tanah_lokal(model, KonteksAnalisis::untuk(model), x, y);
}

namespace {
// The unit weight of a soil above a geotextile, effective below the water.
double _berat_geo(const Model& model, const Tanah& t, bool di_bawah_air) {
    if (di_bawah_air) return t.total ? t.gamma_sat : std::max(std::max(t.gamma, t.gamma_sat) - model.gamma_w, 0.001);
    return t.gamma;
}
}  // namespace

namespace {
// std::sort of the heights by KurangNaN: two heights (the point and the ground, most often)
// by the one comparison the sort's insertion step makes, which leaves them as it finds them
// unless the second sorts before the first.
[[gnu::noinline]] void urut_semua(std::vector<double>& B) { std::sort(B.begin(), B.end(), KurangNaN{}); }
inline void urut(std::vector<double>& B) {
    if (B.size() == 2) {
        if (KurangNaN{}(B[1], B[0])) std::swap(B[0], B[1]);
        return;
    }
    urut_semua(B);
}

// The sum of _sigma_efektif_geo for a point below the ground: ytop (> y) is the ground's
// height at x and yw the water's, k the model's context or null.
// `pilih`, when given, holds in their order the context's edges that some of the caller's
// points may meet; every other edge fails the tests below at each of them.
double sigma_geo(const Model& model, const KonteksAnalisis* k, double x, double y, double ytop, double yw,
                 const std::vector<KonteksAnalisis::TepiMiring>* pilih = nullptr) {
    // Kept by the thread: a search asks for thousands of these profiles.
    thread_local std::vector<double> B;
    B.assign({y, ytop});
    auto tambah = [](double v) {
        if (std::find(B.begin(), B.end(), v) == B.end()) B.push_back(v);
    };
    if (y < yw && yw < ytop) tambah(yw);
    auto ruas = [&](const Titik& a, const Titik& b) {
        const double x0 = a.x, y0 = a.y;
        const double x1 = b.x, y1 = b.y;
        if (x0 == x1) return;  // vertical edges (and a repeated closing vertex)
        if (!(std::min(x0, x1) <= x && x <= std::max(x0, x1))) return;
        const double yk = y0 + ((y1 - y0) * (x - x0)) / (x1 - x0);
        if (y < yk && yk < ytop) tambah(yk);
    };
    auto garis_cincin = [&](const Ring& ring) {
        const std::size_t n = ring.size();
        for (std::size_t i = 0; i < n; ++i) ruas(ring[i], ring[(i + 1) % n]);
    };
    // In a search the context's edge map gives the edges at x (with some others, which the
    // test above passes over) and the first region holding a point, as the loops below do.
    if (k && model.region.size() <= PETA_SEJAK) {
        // The edges the loops below walk, worked out once, in the same order; the regions
        // by their bands.
        const KonteksAnalisis::TepiKolom& tk = k->tepi_kolom();
        auto tepi = [&](const KonteksAnalisis::TepiMiring& e) {
            if (!(e.lo <= x && x <= e.hi)) return;
            // Its height is then at or below y, or at or above the ground: not a boundary.
            if (e.atas <= y || e.bawah >= ytop) return;
            const double yk = e.y0 + (e.dy * (x - e.x0)) / e.dx;
            if (y < yk && yk < ytop) tambah(yk);
        };
        if (pilih) {
            for (const KonteksAnalisis::TepiMiring& e : *pilih) tepi(e);
        } else if (tk.kolom.ada()) {
            const auto [a, b] = tk.kolom.di(x);
            for (const std::uint32_t* i = a; i != b; ++i) tepi(tk.tepi[*i]);
        } else {
            for (const KonteksAnalisis::TepiMiring& e : tk.tepi) tepi(e);
        }
        urut(B);
        double s = 0.0;
        for (std::size_t j = 0; j + 1 < B.size(); ++j) {
            const double ym = (B[j] + B[j + 1]) / 2.0;
            const Tanah* t = tanah_pita(model, *k, x, ym);
            if (!t) continue;
            s = s + _berat_geo(model, *t, ym < yw) * (B[j + 1] - B[j]);
        }
        return s;
    }
    if (k && model.region.size() > PETA_SEJAK) {
        if (pilih) {
            // The caller's edges in the form and order of the loops below; an edge left out
            // fails ruas's tests as well as these.
            for (const KonteksAnalisis::TepiMiring& e : *pilih) {
                if (!(e.lo <= x && x <= e.hi)) continue;
                if (e.atas <= y || e.bawah >= ytop) continue;
                const double yk = e.y0 + (e.dy * (x - e.x0)) / e.dx;
                if (y < yk && yk < ytop) tambah(yk);
            }
        } else {
            k->peta_tepi().ruas_di_x(x, ruas);
        }
        urut(B);
        double s = 0.0;
        for (std::size_t j = 0; j + 1 < B.size(); ++j) {
            const double ym = (B[j] + B[j + 1]) / 2.0;
            const std::size_t i = k->peta_tepi().wilayah_dalam(x, ym);
            const Tanah* t = i < model.region.size() ? &model.tanah_dari_kunci(model.region[i].tanah) : model.tanah_di(x, ym);
            if (!t) continue;
            s = s + _berat_geo(model, *t, ym < yw) * (B[j + 1] - B[j]);
        }
        return s;
    }
    // The regions whose outer ring may hold a point on this vertical line, in model order.
    // Left of a ring's least x (with a margin far above the rounding of the crossing test)
    // every edge the horizontal line crosses toggles the test, an even number of times; right
    // of its greatest x none does: such a region holds no point of the line, and the lookup
    // below passes it over without testing each point of the line against it again.
    thread_local std::vector<const Region*> dekat;
    dekat.clear();
    const bool saring = model.region.size() > PETA_SEJAK;
    for (const Region& r : model.region) {
        garis_cincin(r.titik);
        for (const Ring& l : r.lubang) garis_cincin(l);
        if (!saring) continue;
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        bool hingga = true;
        for (const Titik& t : r.titik) {
            hingga = hingga && std::isfinite(t.x) && std::isfinite(t.y);
            lo = std::min(lo, t.x);
            hi = std::max(hi, t.x);
        }
        const double tepi = 1e-9 * (1.0 + std::fabs(lo) + std::fabs(hi));
        if (!hingga || (!(x < lo - tepi) && !(x > hi + tepi))) dekat.push_back(&r);
    }
    urut(B);
    const auto tanah_lokal = [&](double ym) -> const Tanah* {
        if (!saring) return _tanah_lokal(model, x, ym);
        for (const Region* r : dekat)
            if (dalam_region(*r, x, ym)) return &model.tanah_dari_kunci(r->tanah);
        return model.tanah_di(x, ym);
    };

    double s = 0.0;
    for (std::size_t j = 0; j + 1 < B.size(); ++j) {
        const double ym = (B[j] + B[j + 1]) / 2.0;
        const Tanah* t = tanah_lokal(ym);
        if (!t) continue;  // a gap between regions weighs nothing
        s = s + _berat_geo(model, *t, ym < yw) * (B[j + 1] - B[j]);
    }
    return s;
}

}  // namespace

double _sigma_efektif_geo(const Model& model, double x, double y) {
    const KonteksAnalisis* k = KonteksAnalisis::untuk(model);
    const double ytop = y_tanah(model, k, x);
    if (ytop <= y) return 0.0;
    return sigma_geo(model, k, x, y, ytop, y + _tinggi_air(model, x, y));
}

double _cabut_geo_hitung(const Model& model, const Titik& a, const Titik& b, double C) {
    const double dx = (b.x - a.x) / 100.0;
    if (dx == 0) return 0.0;
    const double k = (b.y - a.y) / (b.x - a.x);
    // What every point's soil and overburden read of the model, found once for the hundred:
    // the context, the ground's and the water's heights by a walk along x.
    const KonteksAnalisis* konteks = KonteksAnalisis::untuk(model);
    TinggiUrut tanah_atas(model.permukaan);
    TinggiAir air(model);
    // Evenly spaced in x; y on the straight line a -> b, not on the terrain.
    std::array<double, 100> xs, ys;
    bool hingga = true;
    double xmin = TAK_HINGGA, xmax = -TAK_HINGGA, ymin = TAK_HINGGA;
    for (int i = 0; i < 100; ++i) {
        const double o = (i + 0.5) * dx;
        xs[i] = a.x + o;
        ys[i] = a.y + o * k;
        hingga = hingga && std::isfinite(xs[i]) && std::isfinite(ys[i]);
        xmin = std::min(xmin, xs[i]);
        xmax = std::max(xmax, xs[i]);
        ymin = std::min(ymin, ys[i]);
    }
    // The edges the overburden of some point may meet: one whose x range misses every point's
    // x, or whose heights lie at or below every point, fails its tests at each of them.
    const std::vector<KonteksAnalisis::TepiMiring>* pilih = nullptr;
    thread_local std::vector<KonteksAnalisis::TepiMiring> dekat;
    if (konteks && hingga) {
        dekat.clear();
        for (const KonteksAnalisis::TepiMiring& e : konteks->tepi_kolom().tepi)
            if (!(e.hi < xmin) && !(e.lo > xmax) && !(e.atas <= ymin)) dekat.push_back(e);
        pilih = &dekat;
    }
    double s = 0.0;
    for (int i = 0; i < 100; ++i) {
        const double x = xs[i];
        const double y = ys[i];
        const Tanah* t = tanah_lokal(model, konteks, x, y);
        if (!t) continue;
        const double f = t->phi * DERAJAT;
        const double ytop = tanah_atas(x);
        const double sig = ytop <= y ? 0.0 : sigma_geo(model, konteks, x, y, ytop, y + air(x, y), pilih);
        // Each step counts with its horizontal length; a negative term counts as nothing.
        const double term = std::max(0.0, (tan_ingat(f) * std::fabs(dx)) * sig);  // a soil's own angle, kept
        s = s + (term * 2.0) * C;
    }
    return s;
}

double _tp_titik(const Model& model, const Nail& e, double x, double y) { return tp_titik(&model, e, x, y); }

double _tp_integral(const Model* model, const Nail& e, const Titik& p, const Titik& q) {
    const double L = hypot_tepat(q.x - p.x, q.y - p.y);
    if (e.atau(e.mode, "mode", "tetap") == "tetap") return e.wajib(e.cabut, "cabut") * L;
    double Ltot = L;
    if (e.x2.keadaan != Keadaan::absen) {
        const double x2 = e.wajib(e.x2, "x2");
        const double x1 = e.wajib(e.x1, "x1");
        const double y2 = e.wajib(e.y2, "y2");
        const double y1 = e.wajib(e.y1, "y1");
        Ltot = hypot_tepat(x2 - x1, y2 - y1);
    }
    // About 20 segments over the whole nail, so the two parts on either side of the slip
    // surface share them; half-way counts go to the even number.
    std::int64_t n = 1;
    if (Ltot > 0) n = std::max<std::int64_t>(ke_int(bulat_genap((20.0 * L) / Ltot)), 1);
    const double nd = static_cast<double>(n);
    JumlahNeumaier S(false);  // the bond resistances start from the first term
    for (std::int64_t k = 1; k <= n; ++k) {
        const double sk = (static_cast<double>(k) - 0.5) / nd;
        const double xk = p.x + sk * (q.x - p.x);
        const double yk = p.y + sk * (q.y - p.y);
        S.tambah(tp_titik(model, e, xk, yk));
    }
    return (S.hasil() * L) / nd;
}

// --- forces -----------------------------------------------------------------------------------

std::vector<GayaPerkuatan> gaya_perkuatan(const std::vector<ElemenPerkuatan>& perkuatan,
                                          const std::vector<Titik>& alas, const FungsiPermukaan& y_permukaan,
                                          const Model* model, bool sebar_nail, const std::optional<Titik>& pusat) {
    std::vector<GayaPerkuatan> out;
    // The model's own elements, read once by its analysis; an element that did not read is
    // read again at its turn, so that it raises there.
    if (const KonteksAnalisis* k = model && &perkuatan == &model->perkuatan ? KonteksAnalisis::untuk(*model) : nullptr) {
        const ElemenSiap& siap = k->elemen_siap();
        for (std::size_t i = 0; i < perkuatan.size(); ++i) {
            if (i < siap.elemen.size() && siap.elemen[i])
                gaya_elemen(*siap.elemen[i], alas, y_permukaan, model, sebar_nail, pusat, out);
            else
                gaya_elemen(baca_elemen(perkuatan[i], i + 1), alas, y_permukaan, model, sebar_nail, pusat, out);
        }
        return out;
    }
    // Each element is read when its turn comes, so the first faulty element in list order
    // is the one reported.
    for (std::size_t i = 0; i < perkuatan.size(); ++i)
        gaya_elemen(baca_elemen(perkuatan[i], i + 1), alas, y_permukaan, model, sebar_nail, pusat, out);
    return out;
}

std::vector<GayaPerkuatan> gaya_perkuatan(const std::vector<Elemen>& perkuatan, const std::vector<Titik>& alas,
                                          const FungsiPermukaan& y_permukaan, const Model* model, bool sebar_nail,
                                          const std::optional<Titik>& pusat) {
    std::vector<GayaPerkuatan> out;
    for (const Elemen& el : perkuatan) gaya_elemen(el, alas, y_permukaan, model, sebar_nail, pusat, out);
    return out;
}

RincianAngkur rincian_angkur(const ElemenPerkuatan& e, const std::vector<Titik>& alas, const Model* model) {
    const Elemen el = baca_elemen(e, 1);
    const auto* a = std::get_if<Angkur>(&el);
    if (!a) throw TypeError("Reinforcement element 1 is not an anchor.");
    std::vector<GayaPerkuatan> buang;
    RincianAngkur r;
    gaya_angkur(*a, alas, model, buang, &r);
    return r;
}

AngkurDiam alasan_angkur(const ElemenPerkuatan& e, const std::vector<Titik>& alas, const Model* model) {
    return rincian_angkur(e, alas, model).keadaan;
}

}  // namespace kavreno::engine
