// The Assign page: a soil for every base layer of the stage and every interface polygon,
// chosen in the table or by clicks on the canvas, with the change against the previous stage.
#include "ui/steps/workflow_dialog.hpp"

#include "ui/teks_tanah/teks_tanah.hpp"
#include "ui/bound/widgets.hpp"
#include "ui/look/gaya.hpp"
#include "ui/look/tabel.hpp"
#include "ui/bound/teks_putus.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kavreno::ui {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

std::string teks_id(const Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

QTableWidgetItem* sel(const QString& teks) {
    auto* it = new QTableWidgetItem(teks);
    it->setTextAlignment(Qt::AlignCenter);
    it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    return it;
}

}  // namespace

void WorkflowDialog::build_assign() {
    // 1.–2. Header and, from the second stage on, the adoption button.
    body->insertWidget(0, section_header(QStringLiteral("Assign Materials")));
    _tombol_adopsi("assign");

    // 3. The comparison with the previous stage, from the assignment as it stands.
    Json& asg0 = draft["assign"];
    if (!asg0.is_array()) asg0 = Json::array();
    catatan_assign = nullptr;
    if (const std::string note = app::catatan_tahap(win.project(), asg0); !note.empty()) {
        catatan_assign = caption(q(note));
        body->addWidget(catatan_assign);
    }

    // 4.–6. Rows, soils and the padded assignment.
    const Json& geo = draft.contains("geometry") && draft["geometry"].is_object() ? draft["geometry"] : Json::object();
    const std::size_t n_if = geo.contains("interfaces") && geo["interfaces"].is_array() ? geo["interfaces"].size() : 0;
    if (!draft.contains("regions") || !draft["regions"].is_array()) draft["regions"] = Json::array();
    const std::size_t n_reg = draft["regions"].size();
    std::vector<Json> ids;
    std::vector<QString> nama;
    if (draft.contains("materials") && draft["materials"].is_array())
        for (const Json& m : draft["materials"]) {
            ids.push_back(m.is_object() ? m.value("id", Json()) : Json());
            const Json n = m.is_object() ? m.value("name", Json("")) : Json("");
            nama.push_back(q(n.is_string() ? n.get<std::string>() : n.dump()));
        }
    {
        Json& asg = draft["assign"];
        while (asg.size() < n_if) asg.push_back(ids.empty() ? Json() : ids.front());
    }

    t_assign = new QTableWidget(static_cast<int>(n_if + n_reg), 4);
    t_assign->setHorizontalHeaderLabels(
        {QStringLiteral("No"), QStringLiteral("Region"), QStringLiteral("Detail"), QStringLiteral("Material")});
    t_assign->verticalHeader()->setVisible(false);
    t_assign->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t_assign->setSelectionBehavior(QAbstractItemView::SelectRows);
    t_assign->verticalHeader()->setDefaultSectionSize(ROW_H_DATA);
    t_assign->setColumnWidth(0, 58);
    t_assign->setColumnWidth(1, 110);
    t_assign->setColumnWidth(2, 220);
    t_assign->horizontalHeader()->setStretchLastSection(true);
    t_assign->setMinimumWidth(620);

    // 7. One icon per soil, shared by every combo.
    const std::map<std::string, QIcon> ikon = _ikon_tanah();
    auto isi_combo = [&](QComboBox* cb) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const auto it = ikon.find(teks_id(ids[i]));
            cb->addItem(it != ikon.end() ? it->second : QIcon(), potong_tampil(nama[i]), q(teks_id(ids[i])));
        }
    };
    // The entry of a stored soil; none when the id names no soil, so that choosing any
    // soil, the first included, is a change that writes.
    auto posisi = [&](const Json& id) {
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id) return static_cast<int>(i);
        return -1;
    };

    // 8.–9. Base layers.
    const std::vector<std::string> detail = app::detail_lapisan(draft, n_if, system);
    for (std::size_t k = 0; k < n_if; ++k) {
        const int r = static_cast<int>(k);
        t_assign->setItem(r, 0, sel(q("L" + std::to_string(k + 1))));
        t_assign->setItem(r, 1, sel(q("Layer " + std::to_string(k + 1))));
        t_assign->setItem(r, 2, sel(q(detail[k])));
        auto* cb = new QComboBox;
        isi_combo(cb);
        cb->setCurrentIndex(posisi(draft["assign"][k]));
        QObject::connect(cb, &QComboBox::currentIndexChanged, this, [this, k, cb, ids](int) {
            const int i = cb->currentIndex();
            if (i < 0 || static_cast<std::size_t>(i) >= ids.size()) return;
            Json& asg = draft["assign"];
            if (!asg.is_array()) asg = Json::array();
            while (asg.size() <= k) asg.push_back(Json());
            asg[k] = ids[static_cast<std::size_t>(i)];
            changed();
        });
        t_assign->setCellWidget(r, 3, cb);
    }

    // 10. Interface polygons.
    for (std::size_t j = 0; j < n_reg; ++j) {
        const int r = static_cast<int>(n_if + j);
        const Json& rec = draft["regions"][j];
        const Json nm = rec.is_object() ? rec.value("name", Json("")) : Json("");
        const std::string label = nm.is_string() && !nm.get<std::string>().empty()
                                      ? nm.get<std::string>()
                                      : "Interface " + std::to_string(j + 1);
        t_assign->setItem(r, 0, sel(q("I" + std::to_string(j + 1))));
        t_assign->setItem(r, 1, sel(q(label)));
        t_assign->setItem(r, 2, sel(QStringLiteral("interface polygon")));
        auto* cb = new QComboBox;
        isi_combo(cb);
        cb->setCurrentIndex(posisi(rec.is_object() ? rec.value("material", Json()) : Json()));
        // The polygon is found by its place at every change: the draft may be replaced.
        QObject::connect(cb, &QComboBox::currentIndexChanged, this, [this, j, cb, ids](int) {
            const int i = cb->currentIndex();
            if (i < 0 || static_cast<std::size_t>(i) >= ids.size()) return;
            Json& regs = draft["regions"];
            if (!regs.is_array() || j >= regs.size() || !regs[j].is_object()) return;
            regs[j]["material"] = ids[static_cast<std::size_t>(i)];
            changed();
        });
        t_assign->setCellWidget(r, 3, cb);
    }

    // 11. The empty-table look.
    pasang_penanda_kosong(t_assign);

    // 12. Assigning by clicks on the canvas.
    auto* baris = new QHBoxLayout;
    auto* l = new QLabel(QStringLiteral("Assign by click:"));
    l->setObjectName(QStringLiteral("FieldLabel"));
    baris->addWidget(l);
    cb_klik = new QComboBox;
    cb_klik->setMinimumWidth(180);
    isi_combo(cb_klik);
    baris->addWidget(cb_klik);
    QPointer<QComboBox> klik(cb_klik);
    tombol_gambar(
        QStringLiteral("Assign on canvas"), "assign", baris,
        QStringLiteral("Click layers on the canvas to give them the chosen soil; right-click, Enter or Esc "
                       "returns here."),
        [klik, ids] {
            const int i = klik ? klik->currentIndex() : -1;
            return Json{
                {"mid", i >= 0 && static_cast<std::size_t>(i) < ids.size() ? ids[static_cast<std::size_t>(i)] : Json()}};
        });
    baris->addStretch(1);

    // 13. Row, table, stretch; the table as high as its rows.
    body->addLayout(baris);
    body->addWidget(t_assign);
    body->addStretch(1);
    fit_table_h(t_assign);
}

}  // namespace kavreno::ui
