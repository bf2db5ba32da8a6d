// Every dialog of the window on the screen it is shown on: its frame inside the available
// area, its buttons in sight, and no label, check box or group title cut or squeezed below
// the width its text needs. The program runs once per screen size (see CMakeLists.txt).
#include "muat_layar.hpp"

#include "project/core/berkas_proyek.hpp"
#include "project/hitung/hitung.hpp"
#include "project/core/proyek.hpp"
#include "ui/bound/dialog_bounds.hpp"
#include "ui/gallery/galeri.hpp"
#include "ui/options/opsi_dialog.hpp"
#include "ui/perkuatan_ui/dialog_elemen.hpp"
#include "ui/results/batch_dialog.hpp"
#include "ui/results/laporan_dialog.hpp"
#include "ui/steps/contoh_elemen.hpp"
#include "ui/steps/editor_tanah.hpp"
#include "ui/steps/halaman_analisis.hpp"
#include "ui/steps/halaman_perkuatan.hpp"
#include "ui/steps/langkah.hpp"
#include "ui/steps/tuan.hpp"
#include "ui/steps/workflow_dialog.hpp"
#include "ui/canvas/canvas_view.hpp"
#include "ui/look/gaya.hpp"
#include "ui/window/aplikasi.hpp"
#include "ui/window/main_window.hpp"
#include "ui/window/tuan_jendela.hpp"
#include "ui/uji_jendela.hpp"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QHeaderView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

// The slope example with a result, reinforcement and loads, in a main window that covers
// the screen's work area, as a user sees it.
struct Jendela {
    Json p;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<TuanJendela> host;
    explicit Jendela(const char* mode = "standard") {
        p = kavreno::project::example_project("slope");
        p["analysis"]["mode"] = mode;
        p["reinforcement"]["anchors"] =
            Json::array({Json{{"x", 14.0}, {"y", 2.1}, {"length", 10.0}, {"root", 5.0}, {"angle", 15.0},
                            {"spacing", 2.0}, {"force", 150.0}, {"direction", "auto"}}});
        p["loads"]["surcharges"] =
            Json::array({Json{{"type", "strip"}, {"x1", 2.0}, {"x2", 6.0}, {"q", 20.0}}});
        w = std::make_unique<MainWindow>(&p);
        w->setGeometry(w->screen()->availableGeometry());
        w->show();
        QTest::qWait(20);
        host = std::make_unique<TuanJendela>(*w);
    }
};

// Offscreen, no window manager frames a window: one is stood in for, with a title bar of
// 24 px that the platform does not report, as a window manager's frame is unknown to the
// program until some time after a dialog is shown. Under a real window manager (the
// screenshots) its own frames count.
class BingkaiPengelola : public ::testing::Environment {
public:
    void SetUp() override {
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) atur_tepi_bingkai_uji(QMargins(1, 24, 1, 1));
    }
    void TearDown() override { atur_tepi_bingkai_uji(std::nullopt); }
};
const auto* const bingkai_pengelola = ::testing::AddGlobalTestEnvironment(new BingkaiPengelola);

std::string teks_layar() {
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    return std::to_string(a.width()) + "x" + std::to_string(a.height());
}

// With KAVRENO_LAYAR_GAMBAR set to a folder, each dialog is also saved there as a picture
// (scripts/screenshots.sh), named after the dialog and the screen.
void simpan_gambar(QWidget& d, const std::string& nama) {
    const QByteArray dir = qgetenv("KAVRENO_LAYAR_GAMBAR");
    if (dir.isEmpty()) return;
    QString berkas = QString::fromStdString(nama + "_" + teks_layar());
    berkas.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]+")), QStringLiteral("_"));
    const QString jalur = QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("fit_") + berkas + QStringLiteral(".png"));
    // On a real display the whole screen, as the window manager framed the dialog (its title
    // bar included); offscreen the dialog alone.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        if (QScreen* layar = d.screen()) {
            QApplication::processEvents();
            layar->grabWindow(0).save(jalur);
            return;
        }
    d.grab().save(jalur);
}

void harap_muat(QWidget& d, const std::string& nama, const QWidget* lepas_teks = nullptr) {
    d.show();
    QTest::qWait(150);  // the size rules of the step dialogs run up to 80 ms after showing
    // Then until the dialog's size and place stay put (a loaded machine delays timers).
    for (int i = 0; i < 20; ++i) {
        const QRect vorher = d.frameGeometry();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::qWait(40);
        if (d.frameGeometry() == vorher) break;
    }
    simpan_gambar(d, nama);
    const std::vector<std::string> t = periksa_dialog(d, lepas_teks);
    EXPECT_TRUE(t.empty()) << nama << " at " << teks_layar() << ":\n" << gabung(t);
}

}  // namespace

TEST(DialogsFitTheScreen, EveryStepDialog) {
    Jendela j;
    for (const auto& [k, judul] : TITLES) {
        WorkflowDialog d(*j.host, std::string(k));
        harap_muat(d, "step " + std::string(k));
        d.reject();
    }
}

TEST(DialogsFitTheScreen, AnalysisStepInEverySearchMode) {
    for (const char* mode : {"grid", "random"}) {
        Jendela j(mode);
        WorkflowDialog d(*j.host, "analysis");
        harap_muat(d, std::string("analysis step, ") + mode);
        d.reject();
    }
    // Sliding blocks show the boxes of the random search.
    Jendela j("random");
    Json& a = j.w->proyek_terbuka()["analysis"];
    a["surface"] = "polygonal";
    a["method"] = "spencer";
    a["polygon"] = Json::parse("[[0.0, 0.0], [10.0, -3.0], [30.0, -3.0], [40.0, 8.0]]");
    a["random"]["shape"] = "block";
    a["random"]["boxes"] = Json::array({Json{{"x1", 8.0}, {"y1", -3.0}, {"x2", 30.0}, {"y2", -3.0}, {"h", 1.5}}});
    WorkflowDialog d(*j.host, "analysis");
    harap_muat(d, "analysis step, sliding blocks");
    d.reject();
}

// Switched after opening, as a user does: every analysis type and slip-surface kind, the
// sliding blocks, and a findings line of several findings; each state with every tab.
TEST(DialogsFitTheScreen, AnalysisStepAfterEverySwitch) {
    Jendela j("standard");
    j.w->proyek_terbuka()["analysis"]["polygon"] = Json::parse("[[0.0, 0.0], [10.0, -3.0], [30.0, -3.0], [40.0, 8.0]]");
    j.w->proyek_terbuka()["analysis"]["random"]["boxes"] =
        Json::array({Json{{"x1", 8.0}, {"y1", -3.0}, {"x2", 30.0}, {"y2", -3.0}, {"h", 1.5}}});
    WorkflowDialog d(*j.host, "analysis");
    harap_muat(d, "analysis step, standard");
    const struct {
        const char* mode;
        const char* surface;
        const char* shape;
    } langkah[] = {
        {"optimization", "circular", "irregular"}, {"grid", "circular", "irregular"},
        {"random", "circular", "irregular"},       {"random", "polygonal", "irregular"},
        {"random", "polygonal", "block"},          {"grid", "polygonal", "block"},
        {"optimization", "polygonal", "block"},    {"standard", "polygonal", "block"},
        {"random", "circular", "block"},
    };
    for (const auto& l : langkah) {
        d.analisis->f1->load(Json{{"mode", l.mode}, {"surface", l.surface}});
        d.analisis->f_acak->load(Json{{"shape", l.shape}});
        // The page brings the tab of the type just chosen forward itself, as the picture shows it.
        harap_muat(d, std::string("analysis step, switched to ") + l.mode + ", " + l.surface + ", " + l.shape);
    }
    // Three findings: the line says all it can and wraps instead of being cut.
    d.draft["water"]["type"] = "gwt";
    d.draft["water"]["points"] = Json::array();
    d.draft["materials"] = Json::array();
    d.analisis->f1->load(Json{{"mode", "grid"}, {"surface", "polygonal"}});
    ASSERT_EQ(d.analisis->isu->text().count(QLatin1Char('\n')), 1);
    harap_muat(d, "analysis step, several findings");
    EXPECT_TRUE(d.analisis->isu->text().contains(QStringLiteral("more, see the tooltip)")));
    d.reject();
}

TEST(DialogsFitTheScreen, SoilMaterialEditor) {
    Jendela j;
    for (const char* ss : {"effective", "total"}) {
        WorkflowDialog d(*j.host, "materials");
        Json m = d.draft["materials"][0];
        m["_ss"] = ss;
        EditorTanah e(d, m);
        harap_muat(e, std::string("Soil Material, ") + ss);
        e.reject();
        d.reject();
    }
}

TEST(DialogsFitTheScreen, ElementEditorsAndCopies) {
    Jendela j;
    WorkflowDialog d(*j.host, "reinforcement");
    for (const auto& [kind, rec] : kavreno::test::CONTOH_ELEMEN) {
        DialogElemen e(d, kind, Json::parse(rec), false, 1);
        harap_muat(e, std::string("element editor ") + kind);
        e.reject();
    }
    // A refused value said in the red line: the locked size still shows it whole.
    DialogElemen e(d, "anchors", Json::parse(kavreno::test::CONTOH_ELEMEN[0].second), true);
    e.show();
    e.findChild<QLineEdit*>(QStringLiteral("input_root"))->setText(QStringLiteral("-3"));
    e.b_ok->click();
    ASSERT_FALSE(e.error->text().isEmpty());
    harap_muat(e, "element editor anchors, Add refused");
    e.reject();
    Json kopi{{"n", 3.0}, {"dx", 0.0}, {"dy", -1.5}, {"terrain", false}};
    std::unique_ptr<QDialog> k(dialog_salinan(d, kopi));
    harap_muat(*k, "copies");
    d.reject();
}

TEST(DialogsFitTheScreen, ProgramOptions) {
    Jendela j;
    Json draft = j.p;
    std::string system = "SI";
    PemilikOpsi owner{[&]() -> Json& { return draft; },
                      [&](Json d) { draft = std::move(d); },
                      [&] { return system; },
                      [&](const std::string& s) { system = s; },
                      [&] { return draft; },
                      [] {},
                      [] {}};
    OpsiDialog d(owner, j.w.get());
    harap_muat(d, "Program Options");
}

TEST(DialogsFitTheScreen, ReportBuilderBatchAndGallery) {
    Jendela j;
    intip(*j.w).result = kavreno::project::run(j.w->proyek_terbuka());
    {
        LaporanDialog d(j.w.get());
        // The options list keeps its fixed width range: an option cut at its right edge
        // is no fault; the dialog itself and its buttons are still held to the screen.
        harap_muat(d, "Report Builder", d.findChild<QScrollArea*>());
    }
    {
        BatchDialog d(j.w.get());
        harap_muat(d, "batch window");
    }
    const Json geo = j.p.at("geometry");
    for (const char* jenis : {"geometri", "air"}) {
        GaleriTemplate g(j.w.get(), jenis, &geo, &j.p);
        harap_muat(g, std::string("template gallery ") + jenis);
    }
}

// The batch window after a run of a project with a long file name, one whose analysis warns,
// a damaged file and a missing one: inside the screen with its buttons in sight, Status
// taking what the other columns leave, and every cell's whole text (the file's whole path)
// in its tooltip, so that a cell too narrow for its text is still read whole.
TEST(DialogsFitTheScreen, BatchResultsAreReadable) {
    Jendela j;
    QTemporaryDir dir;
    const std::string lang = QDir(dir.path())
                                 .filePath("slope-section-of-the-northern-embankment-at-chainage-1200-stage-1.kvrno")
                                 .toStdString();
    kavreno::project::save_project(j.p, lang);
    const std::string rusak = QDir(dir.path()).filePath("broken.kvrno").toStdString();
    std::ofstream(rusak) << "{ not a project";
    BatchDialog d(j.w.get());
    // The missing file's status names its whole path: a word longer than any column.
    d.paths = {lang, KAVRENO_DATA_UJI "/anchor-infinite.kvrno", rusak,
               QDir(dir.path()).filePath("archive_of_the_northern_embankment_sections/missing.kvrno").toStdString()};
    d.show();
    d._jalan();
    ASSERT_EQ(d.rows.size(), 4u);
    harap_muat(d, "batch window after a run");
    EXPECT_EQ(d.t->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
    for (int r = 0; r < d.t->rowCount(); ++r)
        for (int c = 0; c < d.t->columnCount(); ++c) {
            const QTableWidgetItem* it = d.t->item(r, c);
            ASSERT_TRUE(it);
            const QString tip = it->toolTip();
            if (c == 0)
                EXPECT_EQ(tip.toStdString(), d.paths[std::size_t(r)]);
            else
                EXPECT_TRUE(tip.startsWith(it->text().left(it->text().indexOf(QStringLiteral(" \u00b7 warning")))))
                    << r << "," << c << ": " << tip.toStdString();
        }
}

// Results > Summary of a result with every method on the same slip surface: the verdicts
// whole, every method a row of the table; on the large screen every column in sight.
TEST(DialogsFitTheScreen, AllMethodsAreReadable) {
    Jendela j;
    j.w->proyek_terbuka()["analysis"]["all_methods"] = true;
    intip(*j.w).result = kavreno::project::run(j.w->proyek_terbuka());
    ASSERT_GE(intip(*j.w).result->at("all_methods").size(), 5u);
    WorkflowDialog d(*j.host, "results");
    harap_muat(d, "results step, all methods");
    auto* am = d.findChild<QTableWidget*>(QStringLiteral("AllMethodsTable"));
    ASSERT_TRUE(am);
    const std::vector<std::string> t = sel_terpotong(*am, {am->columnCount() - 1});
    EXPECT_TRUE(t.empty()) << "at " << teks_layar() << ":\n" << gabung(t);
    // The table keeps the summary tables' least height and its share of the tab: methods
    // beyond what it shows scroll into view.
    EXPECT_EQ(am->minimumHeight(), 130);
    EXPECT_EQ(am->rowCount(), static_cast<int>(intip(*j.w).result->at("all_methods").size()));
    if (QGuiApplication::primaryScreen()->availableGeometry().height() >= 1000) {
        EXPECT_EQ(am->horizontalScrollBar()->maximum(), 0) << "not every column is in sight";
    }
    d.reject();
}

// The rulers of the main window as the program opens it on this screen, a new project and a
// model 10^9 m wide, and as the view is then moved a few pixels at a time, so that a label
// comes to every place near the ends: the bands keep their sizes, and every major tick is
// labelled with its value in its fixed box, the ones at the ends included.
TEST(RulersFitTheScreen, EveryMajorTickIsLabelledInItsBox) {
    for (const char* berkas : {"", KAVRENO_LAYAR_UJI "/wide-model.kvrno"}) {
        SCOPED_TRACE(std::string(*berkas ? berkas : "new project") + " at " + teks_layar());
        OpsiJendela opsi;
        if (*berkas) opsi.project = berkas;
        const std::unique_ptr<MainWindow> w = buka_jendela(opsi);
        w->setGeometry(w->screen()->availableGeometry());
        QTest::qWait(60);
        CanvasView* v = intip(*w).view;
        ASSERT_TRUE(v->_elev_ruler.has_value());
        const auto [elev0, ppm] = *v->_elev_ruler;
        int atas = 0, elevasi = 0, ujung = 0;
        const int lebar = v->viewport()->width(), tinggi = v->viewport()->height();
        const QPoint awal(v->horizontalScrollBar()->value(), v->verticalScrollBar()->value());
        for (int langkah = 0; langkah < 60; ++langkah) {
            v->horizontalScrollBar()->setValue(awal.x() + 3 * langkah);
            v->verticalScrollBar()->setValue(awal.y() + 3 * langkah);
            const TataPenggaris t = v->tata_penggaris(elev0, ppm);
            for (const TandaPenggaris& d : t.atas) {
                if (!d.major) continue;
                ++atas;
                if (d.pos - RULER_LEFT < 34 || lebar - d.pos < 34) ++ujung;
                EXPECT_FALSE(d.teks.isEmpty()) << "x = " << d.pos;
                EXPECT_EQ(d.kotak, QRect(d.pos - 34, 0, 68, RULER_TOP - 5));
            }
            for (const TandaPenggaris& d : t.elevasi) {
                if (!d.major) continue;
                ++elevasi;
                if (d.pos - RULER_TOP <= 7 || tinggi - d.pos <= 7) ++ujung;
                EXPECT_FALSE(d.teks.isEmpty()) << "y = " << d.pos;
                EXPECT_EQ(d.kotak, QRect(0, d.pos - 7, RULER_LEFT - 11, 14));
            }
        }
        // The view did move, both rulers were labelled, and labels came to the ends.
        EXPECT_NE(v->verticalScrollBar()->value(), awal.y());
        EXPECT_NE(v->horizontalScrollBar()->value(), awal.x());
        EXPECT_GT(atas, 0);
        EXPECT_GT(elevasi, 0);
        EXPECT_GT(ujung, 0);
    }
}
