#include "ui/steps/editor_tanah.hpp"
#include "ui/tampilan/tampil_angka.hpp"

#include "ui/teks_tanah/teks_tanah.hpp"
#include "project/core/kosakata.hpp"
#include "project/core/proyek.hpp"
#include "project/core/units.hpp"
#include "ui/bound/dialog_bounds.hpp"
#include "ui/bound/widgets.hpp"
#include "ui/look/gaya.hpp"
#include "ui/look/masukan.hpp"
#include "ui/perkuatan_ui/daftar_elemen.hpp"

#include <QColorDialog>
#include <QGuiApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace kavreno::ui {

namespace {

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

JalankanEditorTanah& jalankan() {
    static JalankanEditorTanah f;
    return f;
}

PemilihWarna& pemilih() {
    static PemilihWarna f;
    return f;
}

const Json& entri(const Json& d, const char* k) {
    static const Json kosong;
    if (!d.is_object()) return kosong;
    const auto it = d.find(k);
    return it == d.end() ? kosong : *it;
}

Json pilihan(std::initializer_list<std::pair<const char*, const char*>> p) {
    Json out = Json::array();
    for (const auto& [k, l] : p) out.push_back(Json::array({k, l}));
    return out;
}

Json tip(const char* t) { return Json{{"tip", t}}; }

// A row of the Material group: label, control, stretch.
QLabel* baris_material(QVBoxLayout* lay, const QString& teks, QWidget* kontrol) {
    auto* h = new QHBoxLayout;
    h->setContentsMargins(9, 0, 0, 0);
    h->setSpacing(12);
    auto* l = new QLabel(teks);
    l->setObjectName(QStringLiteral("FieldLabel"));
    h->addWidget(l);
    h->addWidget(kontrol);
    h->addStretch(1);
    lay->addLayout(h);
    return l;
}

// Every label of the forms and the extra labels at the widest preferred width among them.
void ratakan(std::initializer_list<FieldForm*> forms, std::vector<QLabel*> lain = {}) {
    for (FieldForm* f : forms)
        for (auto& [k, l] : f->_labels) lain.push_back(l);
    int lebar = 0;
    for (QLabel* l : lain) lebar = std::max(lebar, l->sizeHint().width());
    for (QLabel* l : lain) l->setMinimumWidth(lebar);
}

QWidget* di(FieldForm* f, const std::string& k) { return f ? f->widget(k) : nullptr; }

}  // namespace

void atur_jalankan_editor_tanah(JalankanEditorTanah f) { jalankan() = std::move(f); }
void atur_pemilih_warna(PemilihWarna f) { pemilih() = std::move(f); }

EditorTanah::EditorTanah(WorkflowDialog& panel, const Json& m) : QDialog(&panel), system(panel.system) {
    // 1. The window and the working copy.
    setWindowTitle(QStringLiteral("Soil Material"));
    setObjectName(QStringLiteral("DialogBody"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(1150, 600);
    const Json& air = entri(panel.draft, "water");
    const Json& surf = entri(air, "piezo_surfaces");
    const std::size_t n_piezo = surf.is_array() ? surf.size() : 0;
    copy = app::salinan_kerja(m, n_piezo);
    ada_piezo = n_piezo > 0;
    const Json& wt = entri(air, "type");
    water_type = wt.is_string() ? wt.get<std::string>() : std::string();
    gamma_w = entri(entri(panel.draft, "options"), "gamma_w");
    auto pegang = [this]() -> Json& { return copy; };
    auto buat = [&](Json fields) { return new BoundForm(pegang, std::move(fields), system); };

    // 2. Root, body row and the left column.
    auto* akar = new QVBoxLayout(this);
    akar->setContentsMargins(12, 12, 12, 10);
    akar->setSpacing(10);
    auto* isi = new QHBoxLayout;
    isi->setSpacing(10);
    auto kolom = [] {
        auto* v = new QVBoxLayout;
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(10);
        return v;
    };
    QVBoxLayout* kiri = kolom();

    // 3.–4. Material: name, colour, pattern, typical soil, unit weight and stress state.
    const auto [l_warna, l_pola, l_db] = _grup_material(panel, kiri, buat);

    // 5. Uplift pressure with the computed γsat.
    _grup_uplift(kiri, buat);

    // 6. Water and reinforcement.
    QGroupBox* g_air = _grup_air(surf, buat);

    // 7. Widths of the two combos and the left-column labels.
    auto* cb_ss = qobject_cast<QComboBox*>(f_berat->widget("_ss"));
    const int acuan = cb_ss ? cb_ss->sizeHint().width() : 180;
    cb_pola->setFixedWidth(std::max(acuan, cb_pola->minimumSizeHint().width()));
    cb_db->setMinimumWidth(std::max(acuan, cb_db->minimumSizeHint().width() + 24));
    ratakan({f_nama, f_berat, f_uplift}, {l_warna, l_pola, l_db});
    isi->addLayout(kiri, 5);

    // 8. Middle column: strength above water; the foliation form.
    QVBoxLayout* tengah = kolom();
    auto [g_kuat, l_kuat] = group(QStringLiteral("Strength"));
    f_kuat = buat(Json::array(
        {field("c", "Cohesion c\u2032", "stress", 0, 100000.0),
         field("phi", "Friction angle \u03c6\u2032 [\u00b0]", nullptr, 0, 89.9),
         field("_cu", "Undrained cohesion cu", "stress", 0, 100000.0),
         field("incompressible", "Incompressible subsoil", nullptr, nullptr, nullptr, Json{{"kind", "bool"}})}));
    if (QWidget* w = f_kuat->widget("incompressible"))
        w->setToolTip(QStringLiteral("The slip surface may not enter this soil."));
    l_kuat->addWidget(f_kuat);
    tengah->addWidget(g_kuat);
    tengah->addWidget(g_air, 1);
    auto [g_fol, l_fol] = group(QStringLiteral("Foliation"));
    f_fol =
        buat(Json::array({field("foliation", "Foliation (anisotropy)", nullptr, nullptr, nullptr, Json{{"kind", "bool"}}),
                         field("fol_from", "Inclination from [\u00b0]", nullptr, -90, 90),
                         field("fol_to", "Inclination to [\u00b0]", nullptr, -90, 90),
                         field("fol_c", "Cohesion", "stress", 0, 100000.0),
                         field("fol_phi", "Friction angle [\u00b0]", nullptr, 0, 89.9)}));
    l_fol->addWidget(f_fol);
    ratakan({f_kuat, f_air});
    isi->addLayout(tengah, 4);

    // 9. Right column: the strength preview above the foliation.
    QVBoxLayout* kanan = kolom();
    auto [g_prev, l_prev] = group(QStringLiteral("Strength Preview"));
    g_prev->setMinimumWidth(250);
    const QString su = q(project::u(system, "stress"));
    plot = new DataPlot(
        QStringLiteral("\u03c3\u2032 (") + su + QLatin1Char(')'), QStringLiteral("\u03c4 (") + su + QLatin1Char(')'),
        {}, QStringLiteral("Enter c\u2032 and \u03c6\u2032 to preview the strength line."), nullptr, QSize(280, 300));
    plot->setMinimumSize(220, 180);
    l_prev->addWidget(plot, 1);
    cap = caption(QString());
    l_prev->addWidget(cap);
    kanan->addWidget(g_prev, 1);
    kanan->addWidget(g_fol);
    isi->addLayout(kanan, 3);

    // 10.–11. Buttons, the typical soils, the refresh. The columns stand in a body that
    // scrolls vertically on a screen too low for them; on a screen too narrow for three
    // columns the preview goes under the uplift group and the foliation under the water
    // group, so the dialog and its buttons stay on the screen.
    auto* badan = new QWidget;
    badan->setLayout(isi);
    badan->ensurePolished();
    QScreen* layar = panel.screen() ? panel.screen() : QGuiApplication::primaryScreen();
    const int lebar_maks = layar ? batas_dialog(layar->availableGeometry()).width() : 0;
    const QMargins tepi = akar->contentsMargins();
    if (layar && isi->minimumSize().width() + tepi.left() + tepi.right() > lebar_maks) {
        kanan->removeWidget(g_prev);
        kanan->removeWidget(g_fol);
        kiri->addWidget(g_prev, 1);
        tengah->addWidget(g_fol);
        isi->removeItem(kanan);
        delete kanan;
    }
    QScrollArea* gulir = scroll_body(badan);
    // The body keeps its width: only its height may scroll.
    const int lebar_gulir = gulir->verticalScrollBar()->sizeHint().width();
    gulir->setMinimumWidth(badan->minimumSizeHint().width() + lebar_gulir);
    akar->addWidget(gulir, 1);
    error = new QLabel;
    error->setObjectName(QStringLiteral("ErrorText"));
    error->setWordWrap(true);
    error->setTextFormat(Qt::PlainText);
    akar->addWidget(error);
    auto* knop = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(knop, &QDialogButtonBox::accepted, this, [this] { accept(); });
    QObject::connect(knop, &QDialogButtonBox::rejected, this, [this] { reject(); });
    akar->addWidget(knop);
    QObject::connect(cb_db, &QComboBox::currentIndexChanged, this, [this](int i) { isi_db(i); });
    for (BoundForm* f : {f_nama, f_berat, f_uplift, f_kuat, f_fol, f_air}) f->changed = [this] { segarkan(); };
    segarkan();
}

// The Material group in the left column: name, colour, pattern, typical soil, unit weight
// and stress state. The labels of the colour, pattern and typical-soil rows.
std::array<QLabel*, 3> EditorTanah::_grup_material(const WorkflowDialog& panel, QVBoxLayout* kiri,
                                                   const BuatForm& buat) {
    auto [g_mat, l_mat] = group(QStringLiteral("Material"));
    f_nama = buat(Json::array({field("name", "Name", nullptr, nullptr, nullptr, Json{{"kind", "text"}})}));
    l_mat->addWidget(f_nama);
    b_warna = new QPushButton;
    b_warna->setFixedSize(60, 23);
    const Json& mats = entri(panel.draft, "materials");
    idx_warna = mats.is_array() ? static_cast<int>(mats.size()) : 0;
    if (mats.is_array())
        for (std::size_t i = 0; i < mats.size(); ++i)
            if (mats[i].is_object() && mats[i].contains("id") && mats[i]["id"] == entri(copy, "id")) {
                idx_warna = static_cast<int>(i);
                break;
            }
    swatch();
    QObject::connect(b_warna, &QPushButton::clicked, this, [this](bool) { pilih_warna(); });
    cb_db = new QComboBox;
    cb_db->addItem(QStringLiteral("Typical soil\u2026"));
    for (const auto& t : project::SOIL_DB) cb_db->addItem(q(t.name));
    cb_db->setToolTip(q(project::SOIL_DB_TIP));
    cb_pola = new QComboBox;
    for (const auto& p : project::SOIL_PATTERNS) cb_pola->addItem(q(p.label), q(p.kunci));
    const Json& pola = entri(copy, "pattern");
    const int ip = cb_pola->findData(q(pola.is_string() ? pola.get<std::string>() : std::string("auto")));
    cb_pola->setCurrentIndex(std::max(0, ip));
    cb_pola->setToolTip(QStringLiteral("Hatch drawn over the soil colour on the canvas and in the report pictures."));
    QObject::connect(cb_pola, &QComboBox::currentIndexChanged, this,
                     [this](int i) { copy["pattern"] = cb_pola->itemData(i).toString().toStdString(); });
    QLabel* l_warna = baris_material(l_mat, QStringLiteral("Colour:"), b_warna);
    QLabel* l_pola = baris_material(l_mat, QStringLiteral("Pattern:"), cb_pola);
    QLabel* l_db = baris_material(l_mat, QStringLiteral("Typical soil:"), cb_db);

    // Unit weight and stress state.
    f_berat =
        buat(Json::array({field("gamma", "Unit weight \u03b3", "unit_weight", 0.1, 10000.0),
                         field("_ss", "Stress state", nullptr, nullptr, nullptr,
                               Json{{"choices", pilihan({{"effective", "Effective (c\u2032, \u03c6\u2032)"},
                                                        {"total", "Total (undrained cu)"}})},
                                   {"tip",
                                    "Total stress: undrained strength cu only (\u03c6 = 0); pore pressure, uplift and "
                                    "foliation are not used in this soil."}})}));
    l_mat->addWidget(f_berat);
    kiri->addWidget(g_mat);
    return {l_warna, l_pola, l_db};
}

// The Uplift pressure group in the left column, with the computed γsat.
void EditorTanah::_grup_uplift(QVBoxLayout* kiri, const BuatForm& buat) {
    auto [g_up, l_up] = group(QStringLiteral("Uplift pressure"));
    f_uplift = buat(Json::array(
        {field("_uplift", "Calculation", nullptr, nullptr, nullptr,
               Json{{"choices", pilihan({{"standard", "Input \u03b3sat"}, {"porosity", "From porosity"}})},
                   {"tip",
                    "Unit weight below the water table: input \u03b3sat, or \u03b3sat = (1 \u2212 n)\u00b7\u03b3s "
                    "+ n\u00b7\u03b3w."}}),
         field("gamma_sat", "Saturated \u03b3sat", "unit_weight", 0.1, 10000.0),
         field("gamma_s", "Solids \u03b3s", "unit_weight", 0.1, 10000.0),
         field("porosity", "Porosity n", nullptr, 0.0, 0.99)}));
    l_up->addWidget(f_uplift);
    info = kotak_info();
    l_up->addWidget(info);
    l_up->addStretch(1);
    kiri->addWidget(g_up, 1);
}

// The Water and reinforcement group; its place is the middle column.
QGroupBox* EditorTanah::_grup_air(const Json& surf, const BuatForm& buat) {
    auto [g_air, l_air] = group(QStringLiteral("Water and reinforcement"));
    f_air = buat(
        Json::array({field("X", "Drawdown reduction X", nullptr, 0, 1),
                    field("own_ru", "Own coefficient Ru", nullptr, nullptr, nullptr, Json{{"kind", "bool"}}),
                    field("ru", "Coefficient Ru", nullptr, 0, 1),
                    field("piezo", "Piezometric surface", nullptr, nullptr, nullptr,
                          Json{{"choices", app::pilihan_piezo(surf)},
                              {"tip",
                               "Pore pressure in this soil from its own piezometric surface (defined in Water) instead "
                               "of the project water."}}),
                    field("uc", "Pore pressure uc", "stress", -10000.0, 10000.0,
                          tip("Constant pore pressure added at every point of this soil."))}));
    l_air->addWidget(f_air);
    l_air->addStretch(1);
    return g_air;
}

void EditorTanah::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Opened 1150 px wide, it is brought inside a smaller screen with its buttons in sight.
    fit_dialog(this);
}

void EditorTanah::swatch() {
    const Json& c = entri(copy, "color");
    const std::string warna = soil_color(c.is_string() ? c.get<std::string>() : std::string(), idx_warna);
    // The window's button rule gives every push button a minimum width, a height range and
    // padding, which win over a fixed size: the 60 x 23 px swatch states its own.
    b_warna->setStyleSheet(q("background:" + warna +
                             ";border:1px solid #6B6B6B;min-width:58px;max-width:58px;min-height:21px;"
                             "max-height:21px;padding:0px;"));
}

void EditorTanah::pilih_warna() {
    const Json& c = entri(copy, "color");
    const QColor awal(q(soil_color(c.is_string() ? c.get<std::string>() : std::string(), idx_warna)));
    const QString judul = QStringLiteral("Soil colour");
    const QColor pilih = pemilih() ? pemilih()(awal, this, judul) : QColorDialog::getColor(awal, this, judul);
    if (!pilih.isValid()) return;
    copy["color"] = pilih.name().toStdString();
    swatch();
}

void EditorTanah::isi_db(int i) {
    if (i <= 0 || static_cast<std::size_t>(i) > project::SOIL_DB.size()) return;
    const auto& t = project::SOIL_DB[static_cast<std::size_t>(i - 1)];
    const double fu = project::factor(system, "unit_weight");
    const double fs = project::factor(system, "stress");
    f_nama->load(Json{{"name", std::string(t.name)}});
    // Each value as the field shows it, as if typed: in US units the converted products with
    // the six significant digits on screen, which is also what the journal then reads.
    f_berat->load(Json{{"gamma", angka_tampak(t.gamma * fu)}});
    f_uplift->load(Json{{"gamma_sat", angka_tampak(t.gamma_sat * fu)}});
    f_kuat->load(Json{{"c", angka_tampak(t.c * fs)}, {"phi", angka_tampak(t.phi)}, {"_cu", angka_tampak(t.c * fs)}});
}

double EditorTanah::nilai_(const std::string& k) const { return app::nilai_(copy, k); }

void EditorTanah::segarkan() {
    const bool total = entri(copy, "_ss") == "total";
    f_kuat->set_row_visible("c", !total);
    f_kuat->set_row_visible("phi", !total);
    f_kuat->set_row_visible("_cu", total);

    const std::map<std::string, std::string> alasan = app::alasan_tanah(copy, water_type, ada_piezo);
    for (FieldForm* f :
         {static_cast<FieldForm*>(f_air), static_cast<FieldForm*>(f_fol), static_cast<FieldForm*>(f_uplift)}) {
        std::map<std::string, QString> r;
        for (const auto& [k, w] : f->_widgets)
            if (auto it = alasan.find(k); it != alasan.end()) r[k] = q(it->second);
        apply_use(f, r);
    }

    // The previews, as the marks and the availability rules, follow the stored values: a
    // refused input is never written, and its own invalid mark shows it.
    const bool por = entri(copy, "_uplift") == "porosity";
    info->setVisible(por);
    if (por) info->setText(q(app::info_gsat(copy, gamma_w, system)));
    f_uplift->set_row_visible("gamma_sat", !por);
    f_uplift->set_row_visible("gamma_s", por);
    f_uplift->set_row_visible("porosity", por);

    for (const app::TandaWajib& t : app::tanda_wajib_tanah(copy)) {
        QWidget* w = nullptr;
        for (FieldForm* f : {f_nama, f_berat, f_uplift, f_kuat})
            if (!w) w = di(f, t.key);
        if (w) tandai_wajib(w, t.kurang, q(t.tip));
    }

    const app::GarisKuat g = app::garis_kekuatan(copy, system);
    plot->set_points(g.titik ? *g.titik : std::vector<std::pair<double, double>>{});
    if (g.caption) cap->setText(q(*g.caption));
}

void EditorTanah::accept() {
    // Every enabled input counts, also one in a row the stress state or the uplift
    // calculation hides: its refused text is named on the error line.
    if (const auto p = penolakan_pertama({f_nama, f_berat, f_uplift, f_kuat, f_fol, f_air}, false)) {
        tunjukkan_penolakan(error, *p);
        return;
    }
    error->clear();
    QDialog::accept();
}

QString EditorTanah::penolakan(const FieldForm& f, const std::string& key, const QWidget* w) {
    return kalimat_penolakan(f, key, w);
}

Json EditorTanah::hasil() const { return app::selesaikan_tanah(copy); }

std::optional<Json> WorkflowDialog::_soil_dialog(const Json& m) {
    EditorTanah d(*this, m);
    const int r = jalankan() ? jalankan()(d) : d.exec();
    if (r != QDialog::Accepted) return std::nullopt;
    return d.hasil();
}

}  // namespace kavreno::ui
