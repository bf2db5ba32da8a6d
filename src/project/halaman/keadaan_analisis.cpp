/*
 * Derives what the Analysis page shows from a draft and its findings, changing neither.
 * keadaan_analisis reads mode, surface and method once, turns their combinations into flags and
 * greying reasons, and passes the findings on to be shortened. Its reads go through small helpers
 * that give an empty value for absent or wrongly typed entries, so an incomplete draft still
 * yields a state. The list texts and the automatic ranges are separate entry points that work on a
 * whole project.
 */
#include "project/halaman/keadaan_analisis.hpp"

#include "dasar/errors.hpp"
#include "project/core/teks_angka.hpp"
#include "project/core/kosakata.hpp"
#include "project/core/tahap.hpp"
#include "project/core/turunan.hpp"
#include "project/core/units.hpp"

namespace kavreno::project {

namespace {

// Tolerant reads: the view state never refuses a draft, whatever an old file holds.
const Json& entri(const Json& rec, const char* k) {
    // Static because a reference to it is returned. Being null it is no object, so nested calls
    // such as entri(entri(draft, "options"), k) pass through missing levels. A found entry is a
    // reference into rec and lives only as long as rec does.
    static const Json kosong;
    if (!rec.is_object()) return kosong;
    const auto it = rec.find(k);
    return it == rec.end() ? kosong : *it;
}

std::string teks_di(const Json& rec, const char* k) {
    const Json& v = entri(rec, k);
    // Anything but a string reads as empty text, which equals none of the keys compared below, so
    // the conditions built on it are simply false.
    return v.is_string() ? v.get<std::string>() : std::string();
}

std::optional<std::string> alasan(bool dipakai, std::string_view teks) {
    if (dipakai) return std::nullopt;
    return std::string(teks);
}

constexpr std::string_view TANDA = "\u26a0  ";

}  // namespace

KeadaanAnalisis keadaan_analisis(const Json& draft, const std::vector<std::string>& temuan) {
    KeadaanAnalisis k;
    const Json& a = entri(draft, "analysis");
    const std::string mode = teks_di(a, "mode");
    const std::string bidang = teks_di(a, "surface");
    const std::string metode = teks_di(a, "method");
    const bool lingkaran = bidang == "circular";
    const bool poligon = bidang == "polygonal";

    k.mp_shape = alasan(metode == "morgenstern_price", ALASAN_MP);
    k.all_methods = alasan(mode == "standard", ALASAN_SEMUA);
    k.surplus_criterion =
        alasan(mode == "optimization" && (metode == "itfm_implicit" || metode == "itfm_explicit"), ALASAN_SURPLUS);
    k.fix_ujung = mode == "optimization";
    k.lrfd = teks_di(entri(draft, "options"), "verification") == "lrfd";
    k.lingkaran = lingkaran;
    k.poligon = poligon;

    k.tab_grid = mode == "grid" && lingkaran;
    k.blok = mode == "random" && poligon && teks_di(entri(a, "random"), "shape") == "block";
    // Reads k.blok, which must be set before this line. A random search for blocks has no
    // restrictions tab, and a grid search has one only with circular surfaces.
    k.tab_larangan = ((mode == "optimization" || mode == "random") && !k.blok) || (mode == "grid" && lingkaran);
    k.tab_bidang = mode != "random";
    k.tab_acak = mode == "random";
    // Within the random type, a block search swaps the point and angle rows for the number of
    // blocks; the shape row depends on the surface alone.
    if (mode == "random") {
        KeadaanAcak r;
        r.shape = poligon;
        r.titik = !k.blok;
        r.arah = !k.blok;
        r.n_block = k.blok;
        r.g_rent = !k.blok;
        r.g_arah = !k.blok;
        r.regang = k.blok ? 2 : 1;
        r.g_kotak = k.blok;
        r.cap_acak = !k.blok;
        k.acak = r;
    }

    const Json& retak = entri(a, "crack_depth");
    // A depth of zero, a negative one or a value that is no number all grey the crack water input.
    k.crack_water = alasan(retak.is_number() && retak.get<double>() > 0.0, ALASAN_RETAK);
    const Json& angkur = entri(entri(draft, "reinforcement"), "anchors");
    k.anchors_infinite = alasan(angkur.is_array() && !angkur.empty(), ALASAN_ANGKUR);

    std::tie(k.baris, k.tip) = baris_temuan(temuan);
    k.jalan = temuan.empty();
    k.sudut = lingkaran;
    return k;
}

std::pair<std::vector<std::string>, std::string> baris_temuan(const std::vector<std::string>& temuan) {
    std::vector<std::string> baris;
    for (std::size_t i = 0; i < temuan.size() && i < 2; ++i) baris.push_back(std::string(TANDA) + temuan[i]);
    // More than two findings means the loop above filled both lines, so baris[1] exists. Five
    // findings end the second line with "(+3 more, see the tooltip)".
    if (temuan.size() > 2)
        baris[1] += "  (+" + teks_uint(temuan.size() - 2) + " more, see the tooltip)";
    std::string tip;
    for (std::size_t i = 0; i < temuan.size(); ++i) {
        if (i) tip += "\n";
        tip += std::string(TANDA) + temuan[i];
    }
    return {baris, tip};
}

std::pair<std::vector<std::string>, std::int64_t> item_analisis(const Json& project) {
    // sinkron_analisis completes the project in place, so it gets a copy and the caller's project
    // stays as it was. The reads of "analyses" and "analysis_no" below rely on that completion.
    Json p = project;
    sinkron_analisis(p);
    std::vector<std::string> item;
    const Json& daftar = p["analyses"];
    for (std::size_t i = 0; i < daftar.size(); ++i) item.push_back(teks_item_analisis(i, daftar[i]));
    return {item, p["analysis_no"].get<std::int64_t>()};
}

std::string teks_item_analisis(std::size_t i, const Json& a) {
    const std::string metode = teks_di(a, "method");
    // A method this build does not know (a hand-edited file) shows its key.
    const auto nama = label_dari(METHODS, metode);
    return "Analysis " + teks_uint(i + 1) + " \u2014 " + std::string(nama ? *nama : metode) + ", " +
           teks_di(a, "surface");
}

std::optional<std::array<double, 4>> rentang_tampil(const Json& p, const std::string& system) {
    try {
        // Only the four exception types caught below count as having no range; any other exception
        // reaches the caller. The factor turns canonical lengths into display lengths, so it
        // multiplies all four values.
        const auto [ra, rb] = rentang_acak_otomatis(p);
        const double U = factor(system, "length");
        return std::array<double, 4>{ra[0] * U, ra[1] * U, rb[0] * U, rb[1] * U};
    } catch (const UserError&) {
    } catch (const KeyError&) {
    } catch (const IndexError&) {
    } catch (const GeometryError&) {
    }
    return std::nullopt;
}

}  // namespace kavreno::project
