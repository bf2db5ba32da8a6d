#include "pakai_tanah.hpp"

#include "json_access.hpp"
#include "teks_angka.hpp"
#include "teks_utf8.hpp"

#include <cstdint>
#include <vector>

namespace kavreno::project {

std::string dipakai_di(const Json& d, const Json& id) {
    if (const Json* r = cari(d, "regions"); r && r->is_array())
        for (std::size_t i = 0; i < r->size(); ++i)
            if ((*r)[i].is_object() && (*r)[i].value("material", Json()) == id) return "region " + std::to_string(i + 1);
    auto cari_kerja = [&](const Json* ew, const std::string& tahap) -> std::string {
        if (!ew || !ew->is_object()) return "";
        const Json* it = cari(*ew, "items");
        if (!it || !it->is_array()) return "";
        for (std::size_t i = 0; i < it->size(); ++i)
            if ((*it)[i].is_object() && (*it)[i].value("material", Json()) == id)
                return "earthwork item " + std::to_string(i + 1) + tahap;
        return "";
    };
    if (auto w = cari_kerja(cari(d, "earthwork"), ""); !w.empty()) return w;
    const Json* st = cari(d, "stages");
    const Json* aktif = cari(d, "stage");
    const std::int64_t k = aktif && aktif->is_number() ? ke_int(*aktif) : 0;
    if (st && st->is_array())
        for (std::size_t i = 0; i < st->size(); ++i) {
            if (static_cast<std::int64_t>(i) == k || !(*st)[i].is_object()) continue;
            const std::string nama = " of stage " + std::to_string(i + 1);
            if (auto w = cari_kerja(cari((*st)[i], "earthwork"), nama); !w.empty()) return w;
            if (const Json* a = cari((*st)[i], "assign"); a && a->is_array())
                for (const Json& x : *a)
                    if (x == id) return "the soil assignment" + nama;
        }
    return "";
}

std::string tolak_hapus_tanah(const Json& d, std::size_t i) {
    const Json& mats = daftar(kunci(d, "materials"));
    const Json& m = item(mats, static_cast<std::int64_t>(i));
    // A soil that shares its identifier with another (a damaged file) leaves every use of
    // that identifier pointing at the other: deleting it is how the twin is mended.
    for (std::size_t k = 0; k < mats.size(); ++k)
        if (k != i && mats[k].is_object() && mats[k].value("id", Json()) == kunci(m, "id")) return "";
    const std::string w = dipakai_di(d, kunci(m, "id"));
    if (w.empty()) return "";
    return "The soil '" + teks_nilai(kunci(m, "name")) + "' is still used by " + w + "; give it another soil first.";
}

namespace {

const Json* nama_dari(const Json& m) {
    const Json* n = m.is_object() ? cari(m, "name") : nullptr;
    return n != nullptr && n->is_string() ? n : nullptr;
}

}  // namespace

std::optional<Json> id_tanah_dari_nama(const Json& d, std::string_view nama, Kembar pilih) {
    const Json& mats = daftar(kunci(d, "materials"));
    std::optional<std::size_t> bernama;
    for (std::size_t i = 0; i < mats.size(); ++i)
        if (const Json* n = nama_dari(mats[i]); n != nullptr && n->get_ref<const std::string&>() == nama) {
            bernama = i;
            if (pilih == Kembar::Pertama) break;
        }
    if (!bernama) return std::nullopt;
    return kunci(mats[*bernama], "id");
}

bool nama_tanah_tunggal(const Json& d, const Json& id) {
    const Json* mats = cari(d, "materials");
    if (mats == nullptr || !mats->is_array()) return false;
    const Json* nama = nullptr;
    for (const Json& m : *mats)
        if (m.is_object() && m.value("id", Json()) == id) nama = nama_dari(m);
    if (nama == nullptr || nama->get_ref<const std::string&>().empty()) return false;
    std::size_t n = 0;
    for (const Json& m : *mats)
        if (const Json* lain = nama_dari(m); lain != nullptr && *lain == *nama) ++n;
    return n == 1;
}

}  // namespace kavreno::project
