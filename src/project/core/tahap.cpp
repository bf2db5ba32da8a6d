#include "tahap.hpp"

#include "teks_angka.hpp"
#include "json_access.hpp"
#include "proyek.hpp"

#include <algorithm>
#include <string_view>

namespace kavreno::project {

namespace {

std::int64_t jepit(std::int64_t v, std::int64_t panjang) { return std::max<std::int64_t>(0, std::min(v, panjang - 1)); }

std::int64_t nomor(const Json& r, std::string_view k) {
    const Json* v = cari(r, k);
    return v ? ke_int(*v) : 0;
}

}  // namespace

// ---------------------------------------------------------------- analyses

Json& pastikan_analisis(Json& p) {
    const Json* a = cari(p, "analyses");
    if (a == nullptr || !benar(*a)) {
        atur(p, "analyses", Json::array({kunci(p, "analysis")}));
        atur(p, "analysis_no", 0);
    }
    const std::int64_t n = panjang(kunci(p, "analyses"));
    atur(p, "analysis_no", jepit(nomor(p, "analysis_no"), n));
    return p;
}

Json& sinkron_analisis(Json& p) {
    pastikan_analisis(p);
    Json salinan = kunci(p, "analysis");
    item(daftar(kunci(p, "analyses")), ke_int(kunci(p, "analysis_no"))) = std::move(salinan);
    return p;
}

Json& pindah_analisis(Json& p, std::int64_t k) {
    sinkron_analisis(p);
    Json& daftar_a = daftar(kunci(p, "analyses"));
    if (k < 0 || k >= static_cast<std::int64_t>(daftar_a.size()))
        throw kavreno::UserError("Analysis " + teks_int(k + 1) + " does not exist.");
    Json salinan = daftar_a[static_cast<std::size_t>(k)];
    atur(p, "analysis", std::move(salinan));
    atur(p, "analysis_no", k);
    return p;
}

Json& tambah_analisis(Json& p) {
    sinkron_analisis(p);
    const std::int64_t k = ke_int(kunci(p, "analysis_no"));
    Json& daftar_a = daftar(kunci(p, "analyses"));
    daftar_a.insert(daftar_a.begin() + (k + 1), kunci(p, "analysis"));
    return pindah_analisis(p, k + 1);
}

Json& hapus_analisis(Json& p, std::int64_t k) {
    sinkron_analisis(p);
    Json& daftar_a = daftar(kunci(p, "analyses"));
    const auto n = static_cast<std::int64_t>(daftar_a.size());
    if (n <= 1) throw kavreno::UserError("A stage has at least one analysis.");
    if (k < 0 || k >= n) throw kavreno::UserError("Analysis " + teks_int(k + 1) + " does not exist.");
    const std::int64_t aktif = ke_int(kunci(p, "analysis_no"));
    daftar_a.erase(daftar_a.begin() + k);
    std::int64_t baru = aktif;
    if (aktif == k) baru = std::max<std::int64_t>(0, k - 1);
    else if (aktif > k) baru = aktif - 1;
    atur(p, "analysis_no", baru);
    Json salinan = daftar_a[static_cast<std::size_t>(baru)];
    atur(p, "analysis", std::move(salinan));
    return p;
}

std::string nama_analisis(Json& p) {
    pastikan_analisis(p);
    return "Analysis " + teks_int(ke_int(kunci(p, "analysis_no")) + 1);
}

namespace {

// A whole number in 0 … n-1 under key k of a record.
bool nomor_dalam(const Json& r, std::string_view k, std::size_t n) {
    const Json* v = cari(r, k);
    if (!v || !v->is_number_integer()) return false;
    if (v->is_number_unsigned()) return v->get<std::uint64_t>() < n;
    const std::int64_t i = v->get<std::int64_t>();
    return i >= 0 && static_cast<std::uint64_t>(i) < n;
}

// pastikan_analisis would leave p as it is: a non-empty list of analyses and an index in it.
bool analisis_lengkap(const Json& p) {
    const Json* a = cari(p, "analyses");
    return a && a->is_array() && !a->empty() && nomor_dalam(p, "analysis_no", a->size());
}

}  // namespace

std::string nama_analisis_dari(const Json& p) {
    if (p.is_object() && analisis_lengkap(p)) return "Analysis " + teks_int(ke_int(kunci(p, "analysis_no")) + 1);
    Json salinan = p;
    return nama_analisis(salinan);
}

// ---------------------------------------------------------------- stages

namespace {

// Every entry a record that holds an assignment (with `daftar_saja`, a list): the walks that would
// give each entry one, or refuse the document, then do nothing, told in one pass.
bool entri_lengkap(const Json& tahap, bool daftar_saja) {
    if (!tahap.is_array()) return false;
    constexpr std::string_view ASSIGN = "assign";
    for (const Json& e : tahap) {
        if (!e.is_object()) return false;
        // From the last key back: an entry's assignment comes after its other stage keys.
        const auto& o = e.get_ref<const Json::object_t&>();
        const Json* a = nullptr;
        for (auto it = o.rbegin(); it != o.rend() && !a; ++it)
            if (std::string_view(it->first) == ASSIGN) a = &it->second;
        if (!a || (daftar_saja && !a->is_array())) return false;
    }
    return true;
}

}  // namespace

Json _pas_assign(const Json& p, const Json& a) {
    std::vector<Json> ids;
    for (const Json& m : daftar(kunci(p, "materials"))) ids.push_back(kunci(m, "id"));
    const std::int64_t n = panjang(kunci(kunci(p, "geometry"), "interfaces"));
    const Json pengganti = ids.empty() ? Json(nullptr) : ids.front();
    Json out = Json::array();
    // An id that names no soil is kept: the input checks name its layer, and replacing it
    // with the first soil would run the stage with a soil nobody chose.
    for (const Json& x : daftar(a)) {
        if (static_cast<std::int64_t>(out.size()) >= n) break;
        out.push_back(x);
    }
    while (static_cast<std::int64_t>(out.size()) < n) out.push_back(out.empty() ? pengganti : out.back());
    return out;
}

Json& pastikan_tahap(Json& p) {
    (void)lengkapi_tahap(p);
    return p;
}

bool lengkapi_tahap(Json& p) {
    const std::size_t kunci_n = p.is_object() ? p.size() : 0;
    pastikan_analisis(p);
    const Json* s = cari(p, "stages");
    bool lengkap = s != nullptr && benar(*s);
    if (!lengkap) {
        Json entri = Json::object();
        entri["name"] = "Stage 1";
        for (std::string_view k : TAHAP_KUNCI) entri[std::string(k)] = kunci(p, k);
        for (std::string_view k : ANALISIS_KUNCI) entri[std::string(k)] = kunci(p, k);
        atur(p, "stages", Json::array({std::move(entri)}));
        atur(p, "stage", 0);
    }
    if (!entri_lengkap(kunci(p, "stages"), false))
        for (Json* e : daftar_rekam(kunci(p, "stages")))
            if (!ada(*e, "assign")) {
                setdefault(*e, "assign", kunci(p, "assign"));
                lengkap = false;
            }
    const std::int64_t n = panjang(kunci(p, "stages"));
    atur(p, "stage", jepit(nomor(p, "stage"), n));
    return lengkap && p.size() == kunci_n;
}

Json& sinkron_tahap(Json& p) {
    pastikan_tahap(p);
    sinkron_analisis(p);
    Json& tahap = daftar(kunci(p, "stages"));
    Json& aktif = item(tahap, ke_int(kunci(p, "stage")));
    for (std::string_view k : TAHAP_KUNCI) atur(aktif, k, kunci(p, k));
    for (std::string_view k : ANALISIS_KUNCI) atur(aktif, k, kunci(p, k));
    // Every entry's assignment is written as it stands: a stage is fitted to the layers when
    // it is loaded (_ambil_tahap), and a save that fitted it would hide what the checks name.
    // They and the soils are still read as a stage switch reads them, so a document whose
    // switch would fail (and which the reader would refuse) fails here, before it is written.
    for (const Json& m : daftar(kunci(p, "materials"))) (void)kunci(m, "id");
    if (!entri_lengkap(tahap, true))
        for (Json* e : daftar_rekam(tahap)) (void)daftar(kunci(*e, "assign"));
    return p;
}

void _ambil_tahap(Json& p, const Json& entri_asli) {
    const Json entri = entri_asli;  // the entry may live inside the document
    for (std::string_view k : TAHAP_KUNCI) {
        if (k == "assign") {
            const Json* a = cari(entri, "assign");
            Json nilai = a ? *a : kunci(p, "assign");
            atur(p, k, std::move(nilai));
        } else {
            atur(p, k, kunci(entri, k));
        }
    }
    Json dipas = _pas_assign(p, kunci(p, "assign"));
    atur(p, "assign", std::move(dipas));
    const Json* an = cari(entri, "analyses");
    atur(p, "analyses", an && benar(*an) ? *an : Json::array({kunci(entri, "analysis")}));
    atur(p, "analysis_no", nomor(entri, "analysis_no"));
    pastikan_analisis(p);
}

Json& pindah_tahap(Json& p, std::int64_t k) {
    sinkron_tahap(p);
    const Json& tahap = daftar(kunci(p, "stages"));
    if (k < 0 || k >= static_cast<std::int64_t>(tahap.size()))
        throw kavreno::UserError("Stage " + teks_int(k + 1) + " does not exist.");
    const Json entri = tahap[static_cast<std::size_t>(k)];
    _ambil_tahap(p, entri);
    atur(p, "stage", k);
    return p;
}

Json& tambah_tahap(Json& p) {
    sinkron_tahap(p);
    const std::int64_t k = ke_int(kunci(p, "stage"));
    Json& tahap = daftar(kunci(p, "stages"));
    Json baru = item(tahap, k);
    atur(baru, "name", "Stage " + teks_int(static_cast<std::int64_t>(tahap.size()) + 1));
    Json kerja = Json::object();
    kerja["items"] = Json::array();
    atur(baru, "earthwork", std::move(kerja));
    tahap.insert(tahap.begin() + (k + 1), std::move(baru));
    // The switch to the new stage: the stages were brought up to date just above and the new
    // entry is one of them with another name and earthwork, so the synchronisation a switch
    // begins with would change nothing and find nothing to refuse.
    _ambil_tahap(p, tahap[static_cast<std::size_t>(k + 1)]);
    atur(p, "stage", k + 1);
    return p;
}

Json& hapus_tahap(Json& p, std::int64_t k) {
    sinkron_tahap(p);
    Json& tahap = daftar(kunci(p, "stages"));
    const auto n = static_cast<std::int64_t>(tahap.size());
    if (n <= 1) throw kavreno::UserError("A project has at least one stage.");
    if (k < 0 || k >= n) throw kavreno::UserError("Stage " + teks_int(k + 1) + " does not exist.");
    const std::int64_t aktif = ke_int(kunci(p, "stage"));
    tahap.erase(tahap.begin() + k);
    // The stage that was active stays active, one place lower when an earlier stage went;
    // only when it went itself does the one before it (or the new first) take over.
    std::int64_t baru = aktif;
    if (aktif == k) baru = std::max<std::int64_t>(0, k - 1);
    else if (aktif > k) baru = aktif - 1;
    const Json entri = tahap[static_cast<std::size_t>(baru)];
    atur(p, "stage", baru);
    _ambil_tahap(p, entri);
    return p;
}

Json& adopsi_tahap(Json& p, const std::string& key) {
    const bool boleh = key != "analysis" && std::find(TAHAP_KUNCI.begin(), TAHAP_KUNCI.end(), key) != TAHAP_KUNCI.end();
    if (!boleh) throw kavreno::UserError("Adopt water, loads, reinforcement, earthwork or assign.");
    sinkron_tahap(p);
    const std::int64_t s = ke_int(kunci(p, "stage"));
    if (s == 0) throw kavreno::UserError("The first stage has no previous stage.");
    Json nilai = kunci(item(daftar(kunci(p, "stages")), s - 1), key);
    // The previous stage's assignment is taken for the layers there are now.
    if (key == "assign") nilai = _pas_assign(p, nilai);
    atur(p, key, std::move(nilai));
    return sinkron_tahap(p);
}

bool tahap_lengkap(const Json& p) {
    bool lengkap = p.is_object() && analisis_lengkap(p);
    const Json* st = lengkap ? cari(p, "stages") : nullptr;
    lengkap = st && st->is_array() && !st->empty() && nomor_dalam(p, "stage", st->size());
    if (lengkap)
        for (const Json& e : *st) lengkap = lengkap && e.is_object() && e.contains("assign");
    return lengkap;
}

std::string nama_tahap_dari(const Json& p) {
    // pastikan_tahap would change nothing that the name reads, and raise nothing.
    if (!tahap_lengkap(p)) {
        Json salinan = p;
        return nama_tahap(salinan);
    }
    return nama_tahap_lengkap(p);
}

std::string nama_tahap_lengkap(const Json& p) {
    const Json& e = item(daftar(kunci(p, "stages")), ke_int(kunci(p, "stage")));
    const Json* n = cari(e, "name");
    if (n && n->is_string() && !n->get_ref<const std::string&>().empty()) return n->get<std::string>();
    return "Stage " + teks_int(ke_int(kunci(p, "stage")) + 1);
}

std::string nama_tahap(Json& p) {
    pastikan_tahap(p);
    return nama_tahap_lengkap(p);
}

}  // namespace kavreno::project
