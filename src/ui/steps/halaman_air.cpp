// The Water step page: the water type with its explanation and picture, Ru at the ground
// surface, the three water-table point tables and the three lists of lines of equal value.
#include "ui/steps/workflow_dialog.hpp"

#include "dasar/errors.hpp"
#include "project/halaman/halaman_air.hpp"
#include "project/core/kosakata.hpp"
#include "ui/bound/widgets.hpp"
#include "ui/look/artwork.hpp"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace kavreno::ui {

namespace {

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

Json titik_baru() { return Json{{"x", 0.0}, {"y", 0.0}}; }

std::vector<Kolom> kolom_xy() { return {col("x", "x", "length"), col("y", "y", "length")}; }

// The list under key of the draft's water record, made a list where it is none.
Json& daftar_air(Json& draft, const std::string& key) {
    Json& w = draft["water"];
    if (!w.is_object()) w = Json::object();
    Json& d = w[key];
    if (!d.is_array()) d = Json::array();
    return d;
}

InputTable* tabel_halaman(QWidget* hal) {
    return hal ? dynamic_cast<InputTable*>(hal->property("_tabel").value<QObject*>()) : nullptr;
}

// The state of one tab of lines of equal value.
struct TabGaris {
    project::GarisSetara gs;
    Json rows = Json::array();
    std::optional<std::size_t> k;         // position of the line shown on the right
    std::optional<std::int64_t> id;       // its number, to follow it when rows move
    InputTable* t = nullptr;              // its point table
    std::function<void()> pilih;
};

}  // namespace

QWidget* WorkflowDialog::_tab_isoline(QTabWidget* tabs, const std::string& kunci, std::optional<Kolom> kolom,
                                      const QString& judul_tab, const std::string& tujuan, const QString& catatan,
                                      int no0) {
    daftar_air(draft, kunci);
    const Kolom kol = kolom ? *kolom : col("u", "Pore pressure u", "stress");
    const std::string v = kol.d.value("attr", std::string("u"));
    const Json nol = kol.d.value("kind", Json("")) == Json("text") ? Json("") : Json(0.0);
    auto s = std::make_shared<TabGaris>();
    s->rows = project::baris_nilai(daftar_air(draft, kunci), v, nol, s->gs);

    auto* hal = new QWidget;
    auto* lay = new QVBoxLayout(hal);
    lay->setContentsMargins(6, 6, 6, 6);
    auto* h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    lay->addLayout(h, 1);
    auto* kiri = new QVBoxLayout;
    auto* kanan = new QVBoxLayout;
    h->addLayout(kiri, 1);
    h->addLayout(kanan, 1);

    kiri->addWidget(new QLabel(judul_tab), 0, Qt::AlignTop);
    InputTable* daftar = table({kol}, [s]() -> Json& { return s->rows; }, [v, nol] { return Json{{v, nol}}; }, kiri, 0);
    daftar->t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    kiri->addWidget(caption(catatan.isEmpty() ? QStringLiteral("u between two isolines varies linearly with elevation; "
                                                               "above the top and below the bottom isoline it keeps "
                                                               "their value.")
                                              : catatan));
    hal->setProperty("_tabel", QVariant::fromValue<QObject*>(daftar));

    auto* judul = new QLabel(QStringLiteral("Points"));
    judul->setObjectName(QStringLiteral("judul_titik"));
    kanan->addWidget(judul, 0, Qt::AlignTop);
    auto* holder = new QVBoxLayout;
    kanan->addLayout(holder, 1);

    std::weak_ptr<TabGaris> lemah = s;
    QPointer<QWidget> halaman(hal);
    // Values into the lines; a line keeps its points when its row moves (Insert or Delete
    // Row), and the right side follows the shown line to its new place.
    auto su = [this, kunci, v, nol, halaman, lemah](TabGaris& s) {
        project::sync_garis(daftar_air(draft, kunci), s.rows, v, nol, s.gs);
        if (!s.id) return;
        const auto it = std::find(s.gs.ids.begin(), s.gs.ids.end(), *s.id);
        const std::optional<std::size_t> baru =
            it == s.gs.ids.end() ? std::nullopt : std::optional<std::size_t>(it - s.gs.ids.begin());
        if (baru == s.k) return;
        s.k = baru;
        if (halaman)
            QTimer::singleShot(0, halaman, [lemah] {
                if (auto p = lemah.lock(); p && p->pilih) p->pilih();
            });
    };
    auto st = [this, kunci](TabGaris& s) {
        Json& g = daftar_air(draft, kunci);
        if (!s.k || !s.t || *s.k >= g.size()) return;
        Json& garis = g[*s.k];
        if (!garis.is_object()) garis = Json::object();
        garis["points"] = project::urut_titik(_xy_points(s.t->_rows()));
    };
    // The dialog's sync list owns the state; the tab's own functions only look it up.
    _sync.push_back([s, su] { su(*s); });
    _sync.push_back([s, st] { st(*s); });

    s->pilih = [this, lemah, su, st, daftar, judul, holder, kunci, tujuan, no0] {
        auto s = lemah.lock();
        if (!s) return;
        su(*s);
        st(*s);
        const int r = daftar->t->currentRow();
        while (QLayoutItem* it = holder->takeAt(0)) {
            if (QWidget* w = it->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete it;
        }
        s->k.reset();
        s->id.reset();
        s->t = nullptr;
        const Json& g = daftar_air(draft, kunci);
        if (r < 0 || static_cast<std::size_t>(r) >= g.size()) {
            judul->setText(QStringLiteral("Points — select a line"));
            auto kosong = std::make_shared<Json>(Json::array());
            InputTable* t = table(kolom_xy(), [kosong]() -> Json& { return *kosong; }, titik_baru, holder, 0);
            t->setEnabled(false);
            return;
        }
        const auto i = static_cast<std::size_t>(r);
        s->k = i;
        s->id = s->gs.ids.at(i);
        judul->setText(QStringLiteral("Points of line ") + QString::number(r + no0));
        const Json& garis = g[i];
        const auto pt = garis.is_object() ? garis.find("points") : garis.end();
        auto baris = std::make_shared<Json>(_xy_rows(garis.is_object() && pt != garis.end() ? *pt : Json::array()));
        s->t = table(kolom_xy(), [baris]() -> Json& { return *baris; }, titik_baru, holder, 0);
        tombol_gambar(QStringLiteral("Draw line"), tujuan + ":" + std::to_string(r), holder);
    };
    QObject::connect(daftar->t, &QTableWidget::itemSelectionChanged, hal, [lemah] {
        if (auto p = lemah.lock()) p->pilih();
    });
    s->pilih();
    tabs->addTab(hal, judul_tab);
    return hal;
}

void WorkflowDialog::build_water() {
    _tombol_template("air");
    _tombol_adopsi("water");
    Json& w0 = draft["water"];
    if (!w0.is_object()) w0 = Json::object();
    for (const char* k : {"original", "suction", "ru_isolines"})
        if (!w0.contains(k)) w0[k] = Json::array();

    auto* atas = new QHBoxLayout;
    auto* kiri = new QVBoxLayout;
    atas->addLayout(kiri, 1);
    Json jenis = Json::array();
    for (const auto& p : project::WATER_TYPES) jenis.push_back(Json::array({p.kunci, p.label}));
    BoundForm* f = form([this]() -> Json& { return draft["water"]; },
                        Json::array({
                            field("type", "Water type", nullptr, nullptr, nullptr, Json{{"choices", jenis}}),
                            field("ru", "Ru at the ground surface (type Ru)", nullptr, -1.0, 1.0,
                                  Json{{"tip", "The first Ru interface is always the ground surface. Further interfaces "
                                              "below it are entered in the tab Ru interfaces."}}),
                        }),
                        kiri);
    QLabel* ket = caption({});
    ket->setObjectName(QStringLiteral("ket_air"));
    kiri->addWidget(ket);
    kiri->addStretch(1);
    auto* gambar = new VectorArt(QStringLiteral("water-none"), QStringLiteral("illustrations"));
    gambar->setObjectName(QStringLiteral("ilus_air"));
    gambar->setFixedSize(200, 136);
    atas->addWidget(gambar, 0, Qt::AlignTop);
    body->addLayout(atas);

    auto* tabs = new QTabWidget;
    body->addWidget(tabs, 1);

    // The water key of every tab, in tab order.
    std::vector<std::pair<std::string, QWidget*>> halaman;
    static const std::array<std::array<const char*, 3>, 3> TITIK{{
        {"points", "Ground water table", "air"},
        {"original", "Original GWT", "air_awal"},
        {"suction", "Suction surface", "air_isap"},
    }};
    for (const auto& [kunci, judul, tujuan] : TITIK) {
        const std::string k = kunci;
        auto* hal = new QWidget;
        auto* v = new QVBoxLayout(hal);
        v->setContentsMargins(6, 6, 6, 6);
        auto rows = std::make_shared<Json>(_xy_rows(daftar_air(draft, k)));
        InputTable* t = table(kolom_xy(), [rows]() -> Json& { return *rows; }, titik_baru, v, 0);
        _sync.push_back([this, t, k] { daftar_air(draft, k) = project::urut_titik(_xy_points(t->_rows())); });
        tombol_gambar(QString::fromStdString(project::teks_gambar_air(judul)), tujuan, v);
        tabs->addTab(hal, QString::fromUtf8(judul));
        hal->setProperty("_tabel", QVariant::fromValue<QObject*>(t));
        halaman.emplace_back(k, hal);
    }
    halaman.emplace_back("isolines", _tab_isoline(tabs));
    halaman.emplace_back(
        "ru_isolines",
        _tab_isoline(tabs, "ru_isolines", col("ru", "Coefficient Ru", nullptr, -1.0, 1.0), QStringLiteral("Ru interfaces"),
                     "ruiso",
                     QStringLiteral("Ru between two interfaces varies linearly with elevation; the first interface is "
                                    "the ground surface (value above). Below the bottom interface Ru keeps its value."),
                     2));
    halaman.emplace_back(
        "piezo_surfaces",
        _tab_isoline(tabs, "piezo_surfaces",
                     col("name", "Surface name", nullptr, nullptr, nullptr, Json{{"kind", "text"}, {"width", 200}}),
                     QStringLiteral("Piezometric surfaces (optional)"), "piezo",
                     QStringLiteral("Extra piezometric surfaces, used by the soils that select them in Soil Parameters "
                                    "(Piezometric surface); those soils take their pore pressure from that surface "
                                    "instead of the project water.")));

    _guna = [this, f, ket, gambar, tabs, halaman] {
        const Json& w = draft["water"];
        const auto it = w.is_object() ? w.find("type") : w.end();
        const std::string t = (w.is_object() && it != w.end() && it->is_string()) ? it->get<std::string>() : "";
        f->set_row_visible("ru", t == "ru");
        std::vector<int> pakai;
        for (std::size_t i = 0; i < halaman.size(); ++i) {
            const bool ya = project::air_dipakai(halaman[i].first, t);
            tabs->setTabVisible(static_cast<int>(i), ya);
            if (ya && i < 5) pakai.push_back(static_cast<int>(i));
        }
        if (!pakai.empty() && std::find(pakai.begin(), pakai.end(), tabs->currentIndex()) == pakai.end())
            tabs->setCurrentIndex(pakai.front());
        for (const auto& [kunci, hal] : halaman)
            if (kunci != "ru_isolines" && kunci != "piezo_surfaces")
                if (InputTable* tb = tabel_halaman(hal))
                    tb->set_wajib(project::air_wajib(kunci, t), q(project::teks_wajib_air(kunci)));
        ket->setText(QString::fromStdString(project::ket_air(t)));
        // A type outside the list (an edited file) keeps the picture shown.
        try {
            gambar->set_artwork(QString::fromStdString("water-" + t));
        } catch (const UserError&) {
        }
    };
    _guna();
    // Without a factor of its own: the tabs take the height, the stretch only what is left.
    body->addStretch();
}

}  // namespace kavreno::ui
