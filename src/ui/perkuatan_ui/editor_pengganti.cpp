// Until the element editor and the summary columns arrive: the kinds' names, no summary
// columns, and an editor that always cancels so nothing is added or changed.
#include "ui/perkuatan_ui/daftar_elemen.hpp"

namespace kavreno::ui {

QString nama_jenis(const std::string& kind) {
    if (kind == "anchors") return QStringLiteral("anchor");
    if (kind == "nails") return QStringLiteral("nail");
    if (kind == "geotextiles") return QStringLiteral("geotextile");
    if (kind == "piles") return QStringLiteral("pile");
    if (kind == "surcharges") return QStringLiteral("surcharge");
    return QString::fromStdString(kind);
}

std::vector<KolomRingkas> kolom(const std::string&, const std::string&) { return {}; }

std::optional<Dok> buka_editor_elemen(WorkflowDialog&, const std::string&, Dok, bool, std::optional<int>) {
    return std::nullopt;
}

std::optional<project::TabelGeser> ambil_tabel_pondrix(QWidget*) { return std::nullopt; }

}  // namespace kavreno::ui
