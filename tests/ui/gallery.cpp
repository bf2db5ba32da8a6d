// Renders the window's look to PNG files for review by eye: the icon gallery, the splash,
// the illustrations, a sample dialog with number fields, a table, a form and a chart.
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
    for (auto& f : g_extra) f();
    return 0;
}
