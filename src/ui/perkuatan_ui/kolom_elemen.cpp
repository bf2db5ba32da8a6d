// The summary columns and kind names of the element lists, over the element tables.
#include "ui/perkuatan_ui/daftar_elemen.hpp"
#include "ui/elemen/elemen.hpp"

namespace kavreno::ui {

QString nama_jenis(const std::string& kind) { return QString::fromStdString(nama(kind)); }

std::vector<KolomRingkas> kolom(const std::string& kind, const std::string& system) {
    std::vector<KolomRingkas> out;
    for (auto& [judul, sel] : kolom_teks(kind, system))
        out.emplace_back(QString::fromStdString(judul),
                         [sel = std::move(sel)](const Json& r) { return QString::fromStdString(sel(r)); });
    return out;
}

}  // namespace kavreno::ui
