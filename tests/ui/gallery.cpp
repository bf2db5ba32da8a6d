// Renders the window's look to PNG files for review by eye: the icon gallery, the splash,
// the illustrations, a sample dialog with number fields, a table, a form and a chart.
#include "ui/kit/formkit.hpp"
#include "ui/kit/plotkit.hpp"
#include "ui/kit/tablekit.hpp"
#include "ui/look/artwork.hpp"
#include "ui/look/masukan.hpp"
#include "ui/look/tabel.hpp"
#include "ui/look/tema.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QSplashScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <cmath>

#include <cstdio>
#include <functional>
#include <vector>

using namespace kavreno::ui;

namespace {

QString g_out;
std::vector<std::function<void()>> g_extra;

void simpan(QWidget* w, const QString& name) {
    w->show();
    QApplication::processEvents();
    const QString path = QDir(g_out).filePath(name + ".png");
    if (!w->grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else std::printf("%s\n", qPrintable(path));
}

void galeri_ikon() {
    QWidget w;
    w.setObjectName("ContentArea");
    auto* g = new QGridLayout(&w);
    const char* names[] = {"file-plus", "folder-open", "save", "file-text", "undo-2", "redo-2", "zoom-in",
                           "zoom-out", "maximize", "cuboid", "clipboard-list", "shield-check", "play",
                           "batch-analysis", "chart-spline", "info", "settings", "layers", "spline",
                           "flask-conical", "square-stack", "anchor", "weight", "waves", "crosshair"};
    int i = 0;
    for (const char* n : names) {
        auto* l = new QLabel;
        l->setPixmap(load_icon(n, "#25303A", 24).pixmap(24, 24));
        auto* c = new QLabel;
        c->setPixmap(load_icon(n, "#0A4D8C", 18).pixmap(18, 18));
        auto* t = new QLabel(n);
        t->setObjectName("Caption");
        g->addWidget(l, (i / 5) * 2, (i % 5) * 2);
        g->addWidget(c, (i / 5) * 2, (i % 5) * 2 + 1);
        g->addWidget(t, (i / 5) * 2 + 1, (i % 5) * 2, 1, 2);
        ++i;
    }
    simpan(&w, "icons");
}

void ilustrasi() {
    QWidget w;
    w.setObjectName("ContentArea");
    auto* g = new QGridLayout(&w);
    QStringList guides = {"anchor", "nail", "nail-free", "geotextile-fixed-tangent", "pile-linear-parallel",
                          "surcharge-trapezoid-soil", "surcharge-concentrated", "loading-uplift-movement",
                          "transfer-curves", "options-driven"};
    int i = 0;
    for (const QString& n : guides) {
        auto* a = new VectorArt(n);
        a->setFixedSize(476, 136);
        g->addWidget(a, i / 2, i % 2);
        ++i;
    }
    simpan(&w, "guides");
    QWidget w2;
    w2.setObjectName("ContentArea");
    auto* g2 = new QGridLayout(&w2);
    i = 0;
    for (QString n : {"quake", "quake-alpha", "quake-psi", "water-none", "water-gwt", "water-ru", "water-drawdown",
                      "water-suction", "water-isolines"}) {
        auto* a = new VectorArt(n, "illustrations");
        if (n.startsWith("quake")) a->setFixedSize(270, 180);
        else a->setFixedSize(200, 136);
        g2->addWidget(a, i / 3, i % 3);
        ++i;
    }
    auto* logo = new VectorArt("logo", "brand");
    logo->setFixedHeight(108);
    g2->addWidget(logo, 3, 0, 1, 3);
    simpan(&w2, "illustrations");
}

void dialog_contoh() {
    QDialog d;
    d.setWindowTitle("Sample dialog");
    auto* v = new QVBoxLayout(&d);
    auto* box = new QGroupBox("Soil && water");
    auto* f = new QFormLayout(box);
    auto* ok = new NumericLineEdit("12.5", nullptr, 0.0, 90.0);
    ok->setFixedWidth(120);
    auto* bad = new NumericLineEdit("95", nullptr, 0.0, 90.0);
    bad->setFixedWidth(120);
    bad->validate_value(true);
    auto* req = new QComboBox;
    req->addItems({"", "Clay", "Sand"});
    tandai_wajib(req, true, "choose a soil");
    auto* sb = new QSpinBox;
    sb->setValue(24);
    auto* cb = new QComboBox;
    cb->addItems({"Free", "Fixed"});
    auto* chk = new QCheckBox("Use &water table");
    chk->setChecked(true);
    f->addRow("Friction angle (°):", ok);
    f->addRow("Out of range:", bad);
    f->addRow("Soil (required):", req);
    f->addRow("Slices:", sb);
    f->addRow("Head:", cb);
    f->addRow(chk);
    v->addWidget(box);
    auto* row = new QHBoxLayout;
    auto* prim = new QPushButton("Analyse");
    prim->setObjectName("PrimaryButton");
    row->addWidget(prim);
    row->addWidget(new QPushButton("OK"));
    row->addStretch();
    v->addLayout(row);
    v->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
    d.resize(420, 330);
    simpan(&d, "dialog");
    std::printf("tooltip of the marked field: %s\n", qPrintable(bad->toolTip()));
}

void tabel() {
    QWidget w;
    w.setObjectName("ContentArea");
    auto* v = new QVBoxLayout(&w);
    auto* t = new QTableWidget(4, 4);
    t->setHorizontalHeaderLabels({"No", "x (m)", "y (m)", "Soil colour and a long title"});
    t->verticalHeader()->hide();
    t->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    const char* soils[] = {"#E7C66B", "#C9A24B", "#9FB87A", "#7FA0B5"};
    for (int r = 0; r < 4; ++r) {
        t->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        t->setItem(r, 1, new QTableWidgetItem(QString::number(r * 10)));
        t->setItem(r, 2, new QTableWidgetItem(QString::number(20 - r * 2)));
        auto* s = new QTableWidgetItem(soils[r]);
        s->setBackground(QColor(soils[r]));
        t->setItem(r, 3, s);
    }
    mark_cell_error(t->item(2, 2), "Enter a number.", LIGHT());
    t->setMinimumHeight(220);
    v->addWidget(t);
    auto* kosong = new QTableWidget(0, 3);
    kosong->setHorizontalHeaderLabels({"No", "x (m)", "y (m)"});
    kosong->verticalHeader()->hide();
    kosong->setFixedHeight(90);
    v->addWidget(kosong);
    w.resize(520, 360);
    w.show();
    QApplication::processEvents();
    t->selectRow(1);
    t->setCurrentCell(1, 2, QItemSelectionModel::NoUpdate);
    simpan(&w, "table");
}

void splash() {
    QSplashScreen* s = show_splash(qApp);
    if (!s) {
        std::fprintf(stderr, "no splash picture\n");
        return;
    }
    simpan(s, "splash");
    delete s;
}


void formulir() {
    QWidget w;
    w.setObjectName("ContentArea");
    auto* v = new QVBoxLayout(&w);
    v->addWidget(section_header("Soil parameters", "Give the strength of each soil; values are in the project's units."));
    std::vector<FieldSpec> fs;
    auto add = [&](const char* key, const char* label, const char* unit, std::optional<double> lo,
                   std::optional<double> hi, const char* kind = "float") {
        FieldSpec f;
        f.key = key;
        f.label = label;
        f.unit = unit;
        f.lo = lo;
        f.hi = hi;
        f.kind = kind;
        f.group = "Strength & weight";
        fs.push_back(f);
    };
    add("gamma", "Unit weight", "unit_weight", 0.0, 40.0);
    add("gamma_sat", "Saturated unit weight", "unit_weight", 0.0, 40.0);
    add("c", "Cohesion", "stress", 0.0, std::nullopt);
    add("phi", "Friction angle", "\u00b0", 0.0, 90.0);
    add("ru", "Pore pressure ratio", "", 0.0, 1.0);
    add("k", "p-y modulus", "stress", 0.0, std::nullopt);
    add("slices", "Slices", "", 5.0, 500.0, "int");
    add("name", "Name", "", std::nullopt, std::nullopt, "text");
    FieldSpec ch;
    ch.key = "model";
    ch.label = "Strength model";
    ch.kind = "choice";
    ch.group = "Strength & weight";
    ch.choices = {{0, "Mohr-Coulomb"}, {1, "Undrained"}, {2, "Shear-normal function"}};
    fs.push_back(ch);
    FieldSpec b;
    b.key = "drained";
    b.label = "Drained";
    b.kind = "bool";
    b.group = "Options";
    fs.push_back(b);
    auto* form = new FieldForm(fs, Json{{"gamma", 18.5}, {"gamma_sat", 20}, {"c", 12.3456789}, {"phi", 95},
                                       {"ru", 0}, {"k", 8000}, {"slices", 30}, {"name", "Clay & silt"}, {"model", 1},
                                       {"drained", true}});
    form->validate(true);
    v->addWidget(form);
    w.resize(760, 420);
    simpan(&w, "form");
}

void tabel_kit() {
    static Json draft = {{"pts", Json::array({Json{{"x", 0.0}, {"y", 10.0}, {"fix", 0}},
                                            Json{{"x", 12.5}, {"y", 10.0}, {"fix", 1}}})}};
    QWidget w;
    w.setObjectName("ContentArea");
    auto* v = new QVBoxLayout(&w);
    std::vector<Kolom> cols = {
        Kolom(Json{{"header", "x\u2081"}, {"attr", "x"}, {"unit", "length"}}),
        Kolom(Json{{"header", "y\u2081"}, {"attr", "y"}, {"unit", "length"}, {"lo", 0}}),
        Kolom(Json{{"header", "Optimisation"}, {"attr", "fix"}, {"kind", "choice"}, {"width", 150},
                  {"choices", Json::array({Json::array({0, "Free"}), Json::array({1, "Fixed"}),
                                          Json::array({2, "Horizontal only"})})}})};
    auto* t = new DataTable(cols, [] () -> Json& { return draft["pts"]; }, [] { return Json{{"x", 0.0}, {"y", 0.0}, {"fix", 0}}; });
    t->set_wajib(3, "an outline needs at least three points");
    t->t->item(1, 1)->setText("-2");
    v->addWidget(t);
    w.resize(560, 380);
    simpan(&w, "datatable");
}

void grafik() {
    QWidget w;
    auto* v = new QVBoxLayout(&w);
    QCustomPlot* pw = make_plot("Distance x [m]", "Normal stress [kPa]", "Stresses along the slip surface");
    std::vector<Seri> s;
    const char* names[] = {"Normal stress", "Shear stress", "Pore pressure", "Clay < 5 m"};
    for (int k = 0; k < 4; ++k) {
        Seri e;
        e.name = names[k];
        for (int i = 0; i <= 60; ++i) {
            const double x = i * 0.5;
            e.points.emplace_back(x, (4 - k) * 40.0 * std::sin(x / 30.0 * 3.14159) + k * 5.0);
        }
        s.push_back(e);
    }
    plot_series(pw, s);
    v->addWidget(pw);
    QCustomPlot* big = make_plot("Slice", "Force [kN]");
    std::vector<double> xs, ys;
    for (int i = 0; i < 40; ++i) {
        xs.push_back(i);
        ys.push_back(2.0e6 * i / 39.0);
    }
    add_curve(big, xs, ys, "", 2, "Interslice force", 0);
    v->addWidget(big);
    w.resize(720, 640);
    w.show();
    QApplication::processEvents();  // the legend moves to its corner
    simpan(&w, "plot");
}
}  // namespace

// Hooks of the kits, which add their own pictures.
void gallery_add(std::function<void()> f) { g_extra.push_back(std::move(f)); }
void gallery_simpan(QWidget* w, const QString& name) { simpan(w, name); }

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    pasang_tampilan(&app);
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screens");
    QDir().mkpath(g_out);
    galeri_ikon();
    ilustrasi();
    dialog_contoh();
    tabel();
    splash();
    formulir();
    tabel_kit();
    grafik();
    for (auto& f : g_extra) f();
    return 0;
}
