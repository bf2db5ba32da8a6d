/*
 * Finds where a project document still refers to a soil and turns that place into the sentence
 * refusing the soil's removal. The search runs from the regions through the top-level earthwork to
 * the stored stages and stops at the first hit. An empty string means no hit and travels up
 * unchanged, so callers test for emptiness.
 */
#include "pakai_tanah.hpp"

#include "dokumen.hpp"
#include "teks_utf8.hpp"

#include <cstdint>

namespace kavreno::project {

std::string dipakai_di(const Dok& d, const Dok& id) {
    if (const Dok* r = cari(d, "regions"); r && r->is_array())
        for (std::size_t i = 0; i < r->size(); ++i)
            if ((*r)[i].is_object() && (*r)[i].value("material", Dok()) == id) return "region " + std::to_string(i + 1);
    // Serves the top-level earthwork and the stage entries alike; tahap is appended to the hit,
    // giving for example "earthwork item 2 of stage 3".
    auto cari_kerja = [&](const Dok* ew, const std::string& tahap) -> std::string {
        if (!ew || !ew->is_object()) return "";
        const Dok* it = cari(*ew, "items");
        if (!it || !it->is_array()) return "";
        for (std::size_t i = 0; i < it->size(); ++i)
            if ((*it)[i].is_object() && (*it)[i].value("material", Dok()) == id)
                return "earthwork item " + std::to_string(i + 1) + tahap;
        return "";
    };
    if (auto w = cari_kerja(cari(d, "earthwork"), ""); !w.empty()) return w;
    const Dok* st = cari(d, "stages");
    const Dok* aktif = cari(d, "stage");
    const std::int64_t k = aktif && aktif->is_number() ? ke_int(*aktif) : 0;
    if (st && st->is_array())
        for (std::size_t i = 0; i < st->size(); ++i) {
            // The active stage lives at the top level, which was searched above, so its stored
            // copy is passed over. With stage = 1 the entry at index 1, "stage 2", is skipped; a
            // missing or non-numeric stage counts as 0.
            if (static_cast<std::int64_t>(i) == k || !(*st)[i].is_object()) continue;
            const std::string nama = " of stage " + std::to_string(i + 1);
            if (auto w = cari_kerja(cari((*st)[i], "earthwork"), nama); !w.empty()) return w;
            if (const Dok* a = cari((*st)[i], "assign"); a && a->is_array())
                for (const Dok& x : *a)
                    if (x == id) return "the soil assignment" + nama;
        }
    return "";
}

std::string tolak_hapus_tanah(const Dok& d, std::size_t i) {
    const Dok& m = item(daftar(kunci(d, "materials")), static_cast<std::int64_t>(i));
    const std::string w = dipakai_di(d, kunci(m, "id"));
    if (w.empty()) return "";
    return "The soil '" + teks_nilai(kunci(m, "name")) + "' is still used by " + w + "; give it another soil first.";
}

}  // namespace kavreno::project
