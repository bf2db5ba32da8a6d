// The Loads step page: the stage's surcharges in their element list with three draw
// buttons, and the earthquake tab with its standards, greying, box of coefficients used
// and the two estimate tools.
#include "ui/steps/halaman_beban.hpp"
#include "ui/bound/teks_putus.hpp"

#include "dasar/errors.hpp"
#include "project/core/json_access.hpp"
#include "project/halaman/halaman_beban.hpp"
#include "project/core/kosakata.hpp"
#include "ui/bound/dialog_bounds.hpp"
#include "ui/bound/widgets.hpp"
#include "ui/look/artwork.hpp"
#include "ui/perkuatan_ui/daftar_elemen.hpp"
#include "ui/steps/workflow_dialog.hpp"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace kavreno::ui {

namespace {

// A string_view need not end in a zero byte, so the length is passed explicitly; the bytes are
// read as UTF-8, which the labels with α or … in them depend on.
QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The runner is held in a function-local static and handed out by reference, so atur_jalankan_en
// can assign it in place and dialog_en can both test and call it. It is one runner for the whole
// process, not one per dialog.
JalankanDialog& jalankan_en() {
    static JalankanDialog f;
    return f;
}

// The choices of a vocabulary as [[key, label], …].
template <class T>
Json pilihan(const T& tabel) {
    // Starting from an explicit array keeps an empty vocabulary as [] instead of null.
    Json c = Json::array();
    for (const auto& p : tabel) c.push_back(Json::array({p.kunci, p.label}));
    return c;
}

// Linear search by key through the form's labels. A key without a label gives nullptr, which
// guna_gempa hands straight on to set_used.
QLabel* label_dari(FieldForm* f, const std::string& key) {
    for (const auto& [k, l] : f->_labels)
        if (k == key) return l;
    return nullptr;
}

// The fallback covers three cases: the record is no object, the key is absent, or its value is not
// a string. A number stored under the key therefore also yields the default instead of throwing.
std::string teks_atau(const Json& rec, const char* k, const char* bawaan) {
    const auto it = rec.is_object() ? rec.find(k) : rec.end();
    return (rec.is_object() && it != rec.end() && it->is_string()) ? it->get<std::string>() : std::string(bawaan);
}

// The widgets and state of one build of the earthquake tab, shared by its handlers.
struct TabGempa {
    // The tick is bound to this small object and not to the draft, so that the handler of f_on can
    // decide whether the key "earthquake" gets written to the loads at all.
    Json centang = Json::object();
    // The state found when the tab was built; the handler of f_on compares the tick with it.
    bool awal_on = false;
    // The pointers below do not own their widgets, which belong to the Qt parents they are laid
    // out in. All of them must be set before guna_gempa runs, since it uses them without a test.
    BoundForm* f_on = nullptr;
    BoundForm* f_gempa = nullptr;
    BoundForm* f_std = nullptr;
    QLabel* rumus = nullptr;
    QLabel* k_eff = nullptr;
    VectorArt* ilus_g = nullptr;
    QPushButton* b_en = nullptr;
    QComboBox* cb_i = nullptr;
    // The normal tooltips are kept here because guna_gempa overwrites them with the reason for
    // greying while the earthquake is off.
    QString tip_en, tip_i;
};

const std::string_view TIP_EN = "kh = α·S/R; kv = ±0.5·kh when avg/ag > 0.6, otherwise ±0.33·kh.";
const std::string_view TIP_INTENSITAS = "Sets Kh from the seismic fortification intensity (Chinese standards).";

// The refresh of the earthquake tab: rows, formula, greying, picture and the box.
void guna_gempa(WorkflowDialog& d, TabGempa& g) {
    // The switch is read from the tick's own object, not from the draft, so whoever changes it
    // must update centang before calling this refresh.
    const bool on = project::benar(g.centang.value("earthquake", Json(false)));
    const Json& ld = d.draft["loads"];
    const std::string st = teks_atau(ld, "seismic_standard", "standard");
    const std::string kv_mode = teks_atau(ld, "kv_mode", "input");

    // The row of the standard itself is left out of the hiding, otherwise a choice could remove
    // the very list needed to choose another one.
    for (const auto& [k, w] : g.f_std->editors)
        if (k != "seismic_standard") g.f_std->set_row_visible(k, project::baris_standar_tampil(k, st));
    g.rumus->setText(QString::fromStdString(project::rumus_gempa(st)));

    // Each of the three rows gets its own reason, as it can depend on the tick, the standard and
    // the Kv mode together. No reason means the row is in use, which also undoes an earlier
    // greying.
    for (const std::string k : {"kh", "kv", "kv_mode"}) {
        const auto alasan = project::alasan_gempa(k, on, st, kv_mode);
        set_used(g.f_gempa->widget(k), alasan ? std::optional<QString>(q(*alasan)) : std::nullopt,
                 label_dari(g.f_gempa, k));
    }
    // This holds a value exactly when the earthquake is off. The dereferences of sebab in the
    // tooltips below rely on that, since they are reached only in the off branch.
    const std::optional<QString> sebab = on ? std::nullopt : std::optional<QString>(q(project::ALASAN_CENTANG));
    for (const auto& [k, w] : g.f_std->editors) set_used(w, sebab, label_dari(g.f_std, k));
    g.b_en->setEnabled(on);
    g.cb_i->setEnabled(on);
    g.b_en->setToolTip(on ? g.tip_en : *sebab);
    g.cb_i->setToolTip(on ? g.tip_i : *sebab);
    g.ilus_g->set_artwork(q(project::ilustrasi_gempa(st)));

    // Leaving here when the box is hidden also spares the calculation of the coefficients from the
    // whole draft.
    const bool tampil = project::koef_tampil(on, st, kv_mode);
    g.k_eff->setVisible(tampil);
    if (!tampil) return;
    // A draft still being filled in may not yield coefficients. These three error types blank the
    // box so that typing can go on; any other exception passes through to the caller.
    try {
        g.k_eff->setText(QString::fromStdString(project::teks_koef_gempa(project::gempa_engine(d.kanon()))));
    } catch (const UserError&) {
        g.k_eff->setText({});
    } catch (const KeyError&) {
        g.k_eff->setText({});
    } catch (const TypeError&) {
        g.k_eff->setText({});
    }
}

// Switches the earthquake on after an estimate: the tick, and the key in the draft.
void nyalakan(WorkflowDialog& d, TabGempa& g) {
    // The switch lives in three places: the shown tick, centang and the draft. All are set
    // together, and the draft key is written without the condition that the handler of f_on
    // applies. Callers run guna_gempa afterwards, which then sees the earthquake as on.
    g.f_on->load(Json{{"earthquake", true}});
    g.centang["earthquake"] = true;
    d.draft["loads"]["earthquake"] = true;
}

// "From EN 1998-5…": the estimate dialog, then Kh and Kv into the coefficient form.
void dialog_en(WorkflowDialog& d, TabGempa& g) {
    QDialog dlg(&d);
    dlg.setWindowTitle(QStringLiteral("Kh and Kv from EN 1998-5"));
    dlg.setObjectName(QStringLiteral("DialogBody"));
    auto* lay = new QVBoxLayout(&dlg);
    // The record is shared with the form's accessor, so both work on the same values and the draft
    // stays untouched until the dialog is accepted. By the formulas in TIP_EN the starting values
    // give kh = 0.1·1.0/2.0 = 0.05 and, with avg/ag = 0, kv = 0.33·0.05 = 0.0165 in size.
    auto rec = std::make_shared<Json>(Json{{"alpha", 0.1}, {"S", 1.0}, {"R", 2.0}, {"avg", 0.0}, {"kv_up", 1}});
    const Json fields = Json::array({
        field("alpha", "Ground acceleration ratio α = ag/g", nullptr, 0.0, 5.0),
        field("S", "Soil factor S (EN 1998-1)", nullptr, 0.01, 5.0),
        field("R", "Factor R", nullptr, nullptr, nullptr,
              Json{{"choices", Json::array({Json::array({2.0, "2 (dr ≤ 300·α·S mm)"}),
                                          Json::array({1.5, "1.5 (dr ≤ 200·α·S mm)"}),
                                          Json::array({1.0, "1 (no displacement)"})})},
                  {"tip", "R from the displacement the slope may undergo."}}),
        field("avg", "Ratio avg/ag", nullptr, 0.0, 5.0),
        field("kv_up", "Kv direction", nullptr, nullptr, nullptr,
              Json{{"choices", Json::array({Json::array({1, "Upwards"}), Json::array({0, "Downwards"})})}}),
    });
    auto* f = new BoundForm([rec]() -> Json& { return *rec; }, fields, d.system);
    lay->addWidget(f);
    lay->addWidget(caption(q(TIP_EN)));
    auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // OK closes the dialog only when the form is valid; otherwise it stays open with the entries
    // in place.
    QObject::connect(bb, &QDialogButtonBox::accepted, &dlg, [f, &dlg] {
        if (f->valid()) dlg.accept();
    });
    QObject::connect(bb, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    lay->addWidget(bb);
    // An installed runner takes the place of exec and must return QDialog::Accepted for the
    // estimate to be used. Any other result leaves before the loads are touched.
    const int hasil = jalankan_en() ? jalankan_en()(dlg) : dlg.exec();
    if (hasil != QDialog::Accepted) return;

    std::pair<double, double> k;
    try {
        const Json& r = *rec;
        k = project::koef_en1998(project::angka(r.at("alpha")), project::angka(r.at("S")),
                                 project::angka(r.at("R")), project::angka(r.at("avg")),
                                 project::angka(r.at("kv_up")) == 1.0);
    } catch (const UserError& e) {
        // A refused estimate is reported in the step dialog's error line, and the coefficients and
        // the switch keep their former state.
        d.error->setText(potong_tampil(QString::fromUtf8(e.what())));
        return;
    }
    // The mode is set to "input" along with the numbers, because with "plus23" or "minus23" the
    // vertical coefficient would be tied to Kh instead of the Kv just estimated.
    g.f_gempa->load(Json{{"kh", k.first}, {"kv", k.second}, {"kv_mode", "input"}});
    nyalakan(d, g);
    guna_gempa(d, g);
    d.changed();
}

// The intensity list: Kh of the chosen intensity, then back to the first item.
void dari_intensitas(WorkflowDialog& d, TabGempa& g, int i) {
    // Item 0 is only the heading of the list. The test also ends the nested call caused by
    // setCurrentIndex(0) below, which emits currentIndexChanged again with i = 0.
    if (i <= 0) return;
    g.f_gempa->load(Json{{"kh", g.cb_i->itemData(i).toDouble()}});
    nyalakan(d, g);
    // The signal fires only when the index changes, so without this return to the heading the same
    // intensity could not be picked twice in a row.
    g.cb_i->setCurrentIndex(0);
    guna_gempa(d, g);
    d.changed();
}

// Builds the tab in a fixed order: complete the loads, read the initial switch, create the
// widgets, attach the handlers, and refresh once at the end. The two coefficient forms edit the
// same loads object, while the tick edits its own.
void bangun_gempa(WorkflowDialog& d, QTabWidget* tabs) {
    project::lengkapi_beban(d.draft["loads"]);
    auto g = std::make_shared<TabGempa>();
    g->awal_on = project::gempa_aktif(d.draft["loads"]);
    g->centang["earthquake"] = g->awal_on;

    auto* hal = new QWidget;
    auto* kolom = new QHBoxLayout(hal);
    kolom->setContentsMargins(6, 6, 6, 6);
    kolom->setSpacing(10);
    auto* kiri = new QVBoxLayout;
    auto* kanan = new QVBoxLayout;
    kolom->addLayout(kiri, 1);
    kolom->addLayout(kanan, 1);
    // The loads are looked up in the draft at each call instead of being kept as a reference, so
    // the forms still reach the right object after the draft's contents have been replaced.
    auto rekaman = [&d]() -> Json& { return d.draft["loads"]; };

    // Left: the tick, Kh and Kv.
    auto [gb_g, l_g] = d._gb(QStringLiteral("Earthquake"));
    g->f_on = d.form([g]() -> Json& { return g->centang; },
                     Json::array({field("earthquake", "Analyze earthquake", nullptr, nullptr, nullptr,
                                       Json{{"kind", "bool"}})}),
                     l_g);
    // By the sign rule in the Kv tip, Kv = 0.1 reduces a slice to 0.9·W and Kv = −0.1 raises it to
    // 1.1·W.
    g->f_gempa = d.form(rekaman,
                        Json::array({
                            field("kh", "Horizontal seismic coefficient Kh", nullptr, -1.0, 1.0),
                            field("kv_mode", "Vertical coefficient", nullptr, nullptr, nullptr,
                                  Json{{"choices", Json::array({Json::array({"input", "Input Kv"}),
                                                              Json::array({"plus23", "+2/3 Kh"}),
                                                              Json::array({"minus23", "−2/3 Kh"})})}}),
                            field("kv", "Vertical seismic coefficient Kv", nullptr, -1.0, 1.0,
                                  Json{{"tip", "Positive upwards: the slice weight becomes W·(1 − Kv)."}}),
                        }),
                        l_g);
    QLabel* ket_g = caption(QStringLiteral(
        "Inertia forces Kh·W (horizontal, out of the slope) and Kv·W (vertical) act at the centre of gravity of each "
        "slice. Only Kh and Kv are required; the tools on the right are optional."));
    l_g->addWidget(ket_g);
    l_g->addStretch(1);
    kiri->addWidget(gb_g, 1);

    // Right: the estimate tools.
    auto [gb_e, l_e] = d._gb(QStringLiteral("Estimate Kh and Kv (optional)"));
    auto* baris = new QHBoxLayout;
    g->b_en = new QPushButton(QStringLiteral("From EN 1998-5…"));
    g->b_en->setObjectName(QStringLiteral("b_en"));
    g->tip_en = q(TIP_EN);
    g->b_en->setToolTip(g->tip_en);
    g->cb_i = new QComboBox;
    g->cb_i->setObjectName(QStringLiteral("cb_i"));
    g->cb_i->addItem(QStringLiteral("Kh from seismic intensity…"));
    // The key is stored as item data, and dari_intensitas reads it back as the Kh to load. The
    // heading above carries no data.
    for (const auto& p : project::SEISMIC_INTENSITY) g->cb_i->addItem(q(p.label), p.kunci);
    g->tip_i = q(TIP_INTENSITAS);
    g->cb_i->setToolTip(g->tip_i);
    baris->addWidget(g->b_en);
    baris->addWidget(g->cb_i, 1);
    l_e->addLayout(baris);
    kanan->addWidget(gb_e);

    // Right: the national standard.
    auto [gb_s, l_s] = d._gb(QStringLiteral("National standard (optional)"));
    // The rows for all the standards are created once; guna_gempa then shows those that belong to
    // the chosen one, so changing the standard needs no rebuilding of the form.
    g->f_std = d.form(rekaman,
                      Json::array({
                          field("seismic_standard", "Standard", nullptr, nullptr, nullptr,
                                Json{{"choices", pilihan(project::SEISMIC_STANDARDS)}}),
                          field("ci", "Importance coefficient Ci", nullptr, 0.0, 10.0),
                          field("cz", "Comprehensive influence factor Cz", nullptr, 0.0, 10.0),
                          field("c0", "Meeting coefficient C0", nullptr, 0.0, 10.0),
                          field("alpha_w", "Horizontal acceleration factor αw", nullptr, -1.0, 1.0),
                          field("a_g", "Vertical acceleration factor ag", nullptr, -1.0, 1.0),
                          field("nb_shape", "Dynamic distribution αi", nullptr, nullptr, nullptr,
                                Json{{"choices", Json::array({Json::array({"trapezoid", "Inverted trapezoid"}),
                                                            Json::array({"polygonal", "Polygonal"})})}}),
                          field("nb_b", "αi at the bottom (b)", nullptr, 0.0, 10.0),
                          field("nb_a", "αi at the top (a)", nullptr, 0.0, 10.0),
                      }),
                      l_s, 1);
    // Both columns fit the dialog's width: the choices need no more than their longest item.
    for (const auto& [f, lebar] : {std::pair{g->f_gempa, 120}, std::pair{g->f_std, 165}})
        for (const auto& [k, w] : f->editors)
            if (auto* cb = qobject_cast<QComboBox*>(w)) cb->setFixedWidth(lebar);
    g->rumus = caption({});
    g->rumus->setObjectName(QStringLiteral("rumus"));
    // The longest formula wraps to four lines in this column; a wrapped label's height is
    // not part of the dialog's least size, so without this the inputs above get squeezed.
    g->rumus->setMinimumHeight(4 * g->rumus->fontMetrics().lineSpacing() + 2);
    g->rumus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l_s->addWidget(g->rumus);
    g->k_eff = kotak_info();
    l_s->addWidget(g->k_eff);
    l_s->addStretch(1);
    g->ilus_g = new VectorArt(QStringLiteral("quake"), QStringLiteral("illustrations"));
    g->ilus_g->setObjectName(QStringLiteral("ilus_g"));
    g->ilus_g->setFixedSize(270, 180);
    l_s->addWidget(g->ilus_g, 0, Qt::AlignHCenter);
    kanan->addWidget(gb_s, 1);

    // The handlers; every one holds the tab's state for as long as its widget lives.
    WorkflowDialog* dp = &d;
    // The key is written only if the tick differs from the state at build time or the key already
    // exists. With the earthquake off and no key, a change that leaves it off adds nothing;
    // ticking writes true, and unticking after that writes false because the key is now there.
    g->f_on->changed = [dp, g] {
        const bool now = project::benar(g->centang.value("earthquake", Json(false)));
        Json& ld = dp->draft["loads"];
        if (now != g->awal_on || ld.contains("earthquake")) ld["earthquake"] = now;
        guna_gempa(*dp, *g);
        dp->changed();
    };
    // Both coefficient forms share this handler: the rows, greying and box are brought up to date
    // before the dialog is told of the change.
    auto ubah = [dp, g] {
        guna_gempa(*dp, *g);
        dp->changed();
    };
    g->f_gempa->changed = ubah;
    g->f_std->changed = ubah;
    // With the page as context object, Qt drops these connections when the page is destroyed.
    QObject::connect(g->b_en, &QPushButton::clicked, hal, [dp, g](bool) { dialog_en(*dp, *g); });
    QObject::connect(g->cb_i, &QComboBox::currentIndexChanged, hal, [dp, g](int i) { dari_intensitas(*dp, *g, i); });

    // The first refresh has to wait until here, as it needs the formula label, the box and the
    // picture, which are created last.
    guna_gempa(d, *g);
    // The dialog's size is fixed once shown; a standard with more factors scrolls rather
    // than squeezing the inputs.
    QScrollArea* gulung = scroll_body(hal);
    gulung->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    gulung->viewport()->setAutoFillBackground(false);
    hal->setAutoFillBackground(false);
    // Wrapped texts ask for a wide line by default; they wrap to their column instead.
    for (QLabel* l : {ket_g, g->rumus, g->k_eff}) l->setMinimumWidth(120);
    tabs->addTab(gulung, QStringLiteral("Earthquake"));
}

}  // namespace

// The runner set here serves every later estimate dialog until another is set.
void atur_jalankan_en(JalankanDialog f) { jalankan_en() = std::move(f); }

void WorkflowDialog::build_loads() {
    _tombol_adopsi("loads");
    // The loads are brought into shape first, since the list's accessor below returns the
    // surcharges without checking them. Loads that are no object become an empty one, and
    // surcharges that are no array become an empty array.
    Json& ld = draft["loads"];
    if (!ld.is_object()) ld = Json::object();
    if (!ld.contains("surcharges") || !ld["surcharges"].is_array()) ld["surcharges"] = Json::array();

    auto* tabs = new QTabWidget;
    body->addWidget(tabs, 1);

    auto* hal = new QWidget;
    auto* v = new QVBoxLayout(hal);
    v->setContentsMargins(6, 6, 6, 6);
    auto* daftar = new DaftarElemen(
        *this, "surcharges", [this]() -> Json& { return draft["loads"]["surcharges"]; },
        [] { return project::beban_baru(); });
    v->addWidget(daftar, 1);
    static const std::array<std::array<const char*, 3>, 3> GAMBAR_BEBAN{{
        {"Draw strip", "strip", "Click x start, then x end on the ground surface; set q with Edit… (double-click the row)."},
        {"Place line load", "line", "Click where the line load acts; set f with Edit…."},
        {"Place force", "concentrated", "Click where the force acts; set F with Edit…."},
    }};
    // The kind becomes part of the tool name, as in "baru:surcharges:strip", and also picks the
    // new record. It is captured by value because the callback outlives this pass of the loop.
    for (const auto& [teks, jenis, tip] : GAMBAR_BEBAN) {
        const std::string j = jenis;
        tombol_gambar(QString::fromUtf8(teks), "baru:surcharges:" + j, daftar->bar, QString::fromUtf8(tip),
                      [j] { return project::beban_baru(j); });
    }
    daftar->tombol();
    daftar->bar->addStretch(1);

    // A surcharge just drawn opens in its editor once the dialog shows; the request is
    // consumed now, so a later opening of the step does not open it again.
    if (const std::optional<int> baris = win.ambil_edit_tunda("surcharges")) {
        const int i = *baris;
        QPointer<DaftarElemen> dl(daftar);
        // A zero timer fires once control is back in the event loop, after this page has been
        // built. The list is its context object and is also held by a QPointer, so a list deleted
        // in the meantime is not touched.
        QTimer::singleShot(0, daftar, [dl, i] {
            if (!dl) return;
            if (i >= 0 && i < dl->t->rowCount()) dl->t->selectRow(i);
            dl->edit(i);
        });
    }
    v->addWidget(_ket_tetap(QStringLiteral(
        "Every surcharge is entered in its own editor (Add… / Edit… or double-click a row); the table only summarises "
        "them. Permanent surcharges count as block weight, so seismic coefficients apply to their vertical part; "
        "variable surcharges act without weight and are left out where they help stability.")));
    tabs->addTab(hal, QStringLiteral("Surcharge"));

    bangun_gempa(*this, tabs);
}

}  // namespace kavreno::ui
