// Helpers several step pages share: the top row of buttons, the template button, the
// element editor of the reinforcement and surcharge lists, soil icons and the soil
// chooser, and the base-box form of the draft.
#include "ui/steps/workflow_dialog.hpp"

#include "ui/perkuatan_ui/daftar_elemen.hpp"

#include "project/core/kotak.hpp"
#include "project/core/units.hpp"
#include "ui/look/gaya.hpp"
#include "ui/bound/teks_putus.hpp"

#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kavreno::ui {

namespace {

PembukaGaleri& galeri() {
    static PembukaGaleri f;
    return f;
}

const Json& daftar_tanah(const Json& d) {
    static const Json kosong = Json::array();
    const auto it = d.find("materials");
    return (it != d.end() && it->is_array()) ? *it : kosong;
}

std::string teks_id(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

}  // namespace

void atur_galeri_template(PembukaGaleri f) { galeri() = std::move(f); }

namespace {
EditorElemen& editor_terpasang() {
    static EditorElemen f;
    return f;
}
}  // namespace

void atur_editor_elemen(EditorElemen f) { editor_terpasang() = std::move(f); }

std::optional<Json> editor(WorkflowDialog& panel, const std::string& kind, Json rec, bool baru,
                          std::optional<int> nomor) {
    if (auto& f = editor_terpasang()) return f(panel, kind, std::move(rec), baru, nomor);
    return buka_editor_elemen(panel, kind, std::move(rec), baru, nomor);
}

std::optional<Json> WorkflowDialog::sunting_elemen(const std::string& kind, Json rec, bool baru,
                                                  std::optional<int> nomor) {
    return editor(*this, kind, std::move(rec), baru, nomor);
}

QHBoxLayout* WorkflowDialog::_baris_atas() {
    if (!_bar_atas) {
        _bar_atas = new QHBoxLayout;
        _bar_atas->addStretch(1);
        body->addLayout(_bar_atas);
    }
    return _bar_atas;
}

void WorkflowDialog::_tombol_template(const std::string& jenis) {
    auto* b = new QPushButton(QStringLiteral("Templates\u2026"));
    b->setToolTip(QStringLiteral("Start from a template (slope shapes or water tables); every point stays editable."));
    QHBoxLayout* bar = _baris_atas();
    bar->insertWidget(bar->count() - 1, b);
    QObject::connect(b, &QPushButton::clicked, this, [this, jenis](bool) { buka(jenis); });
}

void WorkflowDialog::buka(const std::string& jenis) {
    for (const auto& f : _sync) f();
    Json p = kanon();
    if (!galeri()) {
        error->setText(QStringLiteral("The template gallery is not part of this build yet."));
        return;
    }
    const Json geo = p.contains("geometry") ? p["geometry"] : Json::object();
    const std::optional<Json> hasil = galeri()(this, jenis, geo, p);
    if (!hasil || hasil->is_null()) return;
    if (jenis == "geometri") {
        p["geometry"] = *hasil;
        p["regions"] = Json::array();
        const Json mats = daftar_tanah(p);
        const auto ifs = hasil->find("interfaces");
        const std::size_t n = (ifs != hasil->end() && ifs->is_array()) ? ifs->size() : 0;
        Json assign = Json::array();
        if (!mats.empty())
            for (std::size_t i = 0; i < n; ++i) assign.push_back(mats[std::min(i, mats.size() - 1)].value("id", Json()));
        p["assign"] = std::move(assign);
        project::ke_kotak(p);
    } else {
        Json& air = p["water"];
        if (!air.is_object()) air = Json::object();
        for (const auto& [k, v] : hasil->items()) air[k] = v;
    }
    _terapkan_buka(p);
}

std::map<std::string, QIcon> WorkflowDialog::_ikon_tanah() {
    std::map<std::string, QIcon> ikon;
    const Json& mats = daftar_tanah(draft);
    for (std::size_t i = 0; i < mats.size(); ++i) {
        const Json& m = mats[i];
        const Json& c = m.is_object() ? m.value("color", Json("")) : Json("");
        QPixmap px(14, 14);
        px.fill(QColor(QString::fromStdString(
            soil_color(c.is_string() ? c.get_ref<const std::string&>() : std::string(), static_cast<long long>(i)))));
        ikon[teks_id(m.is_object() ? m.value("id", Json()) : Json())] = QIcon(px);
    }
    return ikon;
}

QComboBox* WorkflowDialog::_combo_tanah(const Json& pilih, std::function<void(const Json&)> ubah) {
    auto* cb = new QComboBox;
    const std::map<std::string, QIcon> ikon = _ikon_tanah();
    std::vector<Json> id;
    for (const Json& m : daftar_tanah(draft)) {
        const Json i = m.is_object() ? m.value("id", Json()) : Json();
        const Json& nm = m.is_object() ? m.value("name", Json("")) : Json("");
        const auto ik = ikon.find(teks_id(i));
        cb->addItem(ik != ikon.end() ? ik->second : QIcon(),
                    QString::fromStdString(potong_tampil(nm.is_string() ? nm.get<std::string>() : nm.dump())),
                    QString::fromStdString(teks_id(i)));
        id.push_back(i);
    }
    int pos = -1;
    for (std::size_t i = 0; i < id.size(); ++i)
        if (id[i] == pilih) {
            pos = static_cast<int>(i);
            break;
        }
    cb->setCurrentIndex(std::max(0, pos));
    // Connected only now: building and preselecting never report a choice.
    QObject::connect(cb, &QComboBox::currentIndexChanged, cb, [cb, id, ubah = std::move(ubah)](int) {
        const int i = cb->currentIndex();
        if (i >= 0 && static_cast<std::size_t>(i) < id.size() && ubah) ubah(id[static_cast<std::size_t>(i)]);
    });
    return cb;
}

bool WorkflowDialog::_pastikan_kotak() {
    if (project::ada_dasar(draft)) return false;
    Json p = kanon();
    project::ke_kotak(p);
    draft = project::convert(p, system);
    _kanon_kotak = project::canonical_draft(draft, system, win.project());
    return true;
}

}  // namespace kavreno::ui
