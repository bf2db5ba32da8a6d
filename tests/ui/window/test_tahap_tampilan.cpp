// The stage strip, the cursor read-out, the page switch, view pictures, the drawing
// settings dialog, the guide and About boxes, and the painters of the command language.
#include "laporan/laporan.hpp"
#include "app/session.hpp"
#include "project/hitung/hitung.hpp"
#include "project/core/proyek.hpp"
#include "project/pengguna/riwayat.hpp"
#include "project/core/tahap.hpp"
#include "ui/bound/penanya.hpp"
#include "ui/canvas/canvas_view.hpp"
#include "ui/drawing/kanvas_lereng.hpp"
#include "ui/drawing/legenda.hpp"
#include "ui/look/artwork.hpp"
#include "ui/view3d/tampak3d.hpp"
#include "ui/window/main_window.hpp"
#include "ui/window/tampilan.hpp"
#include "ui/window/gambar_view.hpp"
#include "ui/results/gambar_laporan.hpp"
#include "ui/menu_jendela.hpp"
#include "ui/uji_jendela.hpp"
#include "project/batas_uji.hpp"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QMenu>

#include <functional>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <bit>
#include <fstream>

using namespace kavreno::ui;
using kavreno::project::Json;
namespace proj = kavreno::project;

namespace {

// The slope example with three stages, the first one active.
Json tiga_tahap() {
    // pastikan_tahap goes first so that there is a stage list to add to. An added stage becomes
    // the active one, so index 0 has to be chosen again at the end. Stage indexes count from 0.
    Json p = proj::example_project("slope");
    proj::pastikan_tahap(p);
    proj::tambah_tahap(p);
    proj::tambah_tahap(p);
    proj::pindah_tahap(p, 0);
    return p;
}

// Asks for one entry and takes the last of what comes back. An empty history gives an empty
// string, so a test that expects a command fails on the comparison instead of calling back() on an
// empty list.
std::string riwayat_terakhir() {
    const auto b = proj::riwayat::baca(1);
    return b.entri.empty() ? std::string() : b.entri.back()["cmd"].get<std::string>();
}

// Switches the command history on for one scope: exchange returns the former setting and the
// destructor puts it back, also when an ASSERT leaves the test early. Tests that call
// riwayat_terakhir hold one from their first line.
struct RiwayatNyala {
    bool lama = proj::riwayat::AKTIF.exchange(true);
    ~RiwayatNyala() { proj::riwayat::AKTIF = lama; }
};

// The "+" tab is listed too, so three stages give four texts.
QStringList teks_tab(MainWindow& w) {
    QStringList t;
    for (int i = 0; i < intip(w).stage_bar->count(); ++i) t << intip(w).stage_bar->tabText(i);
    return t;
}

// The menu answered by choosing the entry with this text; the disabled state is kept.
Penanya pilih_menu(const QString& teks, bool* hapus_aktif = nullptr) {
    // The text is captured by value because the handler outlives this call; hapus_aktif is a plain
    // pointer, so the caller's bool must live as long as the handler is installed.
    Penanya p;
    p.menu = [teks, hapus_aktif](QMenu* m, const QPoint&) -> QAction* {
        // The loop runs to the end even after a match, so the state of "Delete stage" is reported
        // wherever it stands in the menu.
        QAction* pilih = nullptr;
        for (QAction* a : m->actions()) {
            if (a->text() == QStringLiteral("Delete stage") && hapus_aktif) *hapus_aktif = a->isEnabled();
            if (a->text() == teks) pilih = a;
        }
        // Still null when no entry has the text, which reads as a menu closed without a choice.
        return pilih;
    };
    return p;
}

// In the strip's own coordinates, as mouse events and _stage_menu take them. Index i may also be
// the "+" tab.
QPoint tengah_tab(MainWindow& w, int i) { return intip(w).stage_bar->tabRect(i).center(); }

// The analysis runs once, on the first call, and later calls share the same result. Tests that
// need another result change a copy.
const Json& hasil_contoh() {
    static const Json h = proj::run(proj::example_project("slope"));
    return h;
}

// The bounding box of every pixel that is not white.
QRect bukan_putih(const QImage& img, QRect di = {}) {
    // The search area must lie inside the image; the default null rectangle stands for the whole
    // of it.
    if (di.isNull()) di = img.rect();
    // The box starts inside out, so the first pixel found sets all four sides. If none is found x1
    // stays -1 and a null rectangle is returned. Coordinates are those of the image, not of the
    // searched part, and both corners are inclusive: right() is the last coloured column.
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    for (int y = di.top(); y <= di.bottom(); ++y)
        for (int x = di.left(); x <= di.right(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

}  // namespace

// ---- stage strip

TEST(StageStrip, ThreeStagesAndThePlusTab) {
    RiwayatNyala nyala;
    const Json awal = tiga_tahap();
    MainWindow w(&awal);
    EXPECT_EQ(intip(w).stage_bar->objectName(), QStringLiteral("StageStrip"));
    EXPECT_EQ(teks_tab(w), (QStringList{"Stage 1", "Stage 2", "Stage 3", "+"}));
    EXPECT_EQ(intip(w).stage_bar->tabToolTip(3), QStringLiteral("Add a stage (a copy of the current stage)"));
    EXPECT_TRUE(intip(w).stage_bar->tabToolTip(0).isEmpty());
    EXPECT_EQ(intip(w).stage_bar->currentIndex(), 0);

    // With three stages index 3 is the "+" tab. The copy goes in right after the active stage, not
    // at the end, and takes the next free number: from stage 0 active, "Stage 4" lands at index 1
    // and becomes active.
    intip(w)._stage_klik(3);
    EXPECT_EQ(teks_tab(w), (QStringList{"Stage 1", "Stage 4", "Stage 2", "Stage 3", "+"}));
    EXPECT_EQ(w.proyek_terbuka()["stage"], 1);
    EXPECT_EQ(intip(w).stage_bar->currentIndex(), 1);
    EXPECT_EQ(riwayat_terakhir(), "stage add");
    // The undo step holds the project from before the press, hence three stages in it and four in
    // the open one.
    ASSERT_EQ(intip(w).undo_stack.size(), 1u);
    EXPECT_EQ((*intip(w).undo_stack.back())["stages"].size(), 3u);
    EXPECT_TRUE(intip(w).modified());
}

TEST(StageStrip, PressSwitchesOncePressingTheActiveTabDoesNothing) {
    RiwayatNyala nyala;
    const Json awal = tiga_tahap();
    MainWindow w(&awal);
    // A result is planted so that the switch can be seen to drop it: it was computed for the stage
    // being left.
    intip(w).result = hasil_contoh();
    intip(w)._stage_klik(1);
    EXPECT_EQ(w.proyek_terbuka()["stage"], 1);
    // The recorded command counts stages from 1, the project's "stage" from 0, so index 1 is
    // "stage 2".
    EXPECT_EQ(riwayat_terakhir(), "stage 2");
    EXPECT_EQ(intip(w).status_message->text(),
              QStringLiteral("Stage 2 \u2014 water, loads, reinforcement and analysis of this stage"));
    EXPECT_FALSE(intip(w).result.has_value());
    EXPECT_EQ(intip(w).undo_stack.size(), 1u);
    // Neither the tab that is already active nor -1, the index of a place without a tab, may add a
    // second undo step.
    intip(w)._stage_klik(1);
    intip(w)._stage_klik(-1);
    EXPECT_EQ(intip(w).undo_stack.size(), 1u);
}

TEST(StageStrip, RightClickPressesFirstThenItsMenuActs) {
    const Json awal = tiga_tahap();
    MainWindow w(&awal);
    w.show();
    QApplication::processEvents();
    bool hapus_aktif = false;
    // Two replacements are stacked: g answers the menu, g2 the question. The jawab record sets
    // only tanya, and the expectations below need the menu answer of g to stay in force under it.
    GantiPenanya g(pilih_menu(QStringLiteral("Delete stage"), &hapus_aktif));
    QString tanya;
    Penanya jawab;
    jawab.tanya = [&](QWidget*, const QString& judul, const QString& teks, QMessageBox::StandardButtons,
                      QMessageBox::StandardButton) {
        EXPECT_EQ(judul, QStringLiteral("Delete stage"));
        tanya = teks;
        return QMessageBox::Yes;
    };
    GantiPenanya g2(jawab);
    const QPoint pos = tengah_tab(w, 1);
    // A real press on the shown strip: the right button too makes the stage under it active,
    // before any menu opens.
    QTest::mousePress(intip(w).stage_bar, Qt::RightButton, {}, pos);
    QTest::mouseRelease(intip(w).stage_bar, Qt::RightButton, {}, pos);
    EXPECT_EQ(w.proyek_terbuka()["stage"], 1);
    // The menu is called directly at the same position, so it acts on the stage the press has just
    // made active.
    intip(w)._stage_menu(pos);
    EXPECT_TRUE(hapus_aktif);
    EXPECT_EQ(tanya, QStringLiteral("Delete Stage 2?"));
    EXPECT_EQ(w.proyek_terbuka()["stages"].size(), 2u);
    // One step for the switch by the press, one for the deletion.
    EXPECT_EQ(intip(w).undo_stack.size(), 2u);
    // The "+" tab and empty space have no menu.
    tanya.clear();
    // After the deletion the strip reads two stages and "+", so index 2 is now the plus tab. A
    // menu there would have led to the question and filled tanya again.
    intip(w)._stage_menu(tengah_tab(w, 2));
    EXPECT_TRUE(tanya.isEmpty());
    EXPECT_EQ(w.proyek_terbuka()["stages"].size(), 2u);
}

TEST(StageStrip, LeftPressKeepsTheProjectsActiveTabCurrent) {
    const Json awal = tiga_tahap();
    MainWindow w(&awal);
    w.show();
    QApplication::processEvents();
    // QTabBar makes the pressed tab current by itself, here index 3. The new stage sits at index
    // 1, so the window has to move the current tab back to the project's active stage.
    QTest::mouseClick(intip(w).stage_bar, Qt::LeftButton, {}, tengah_tab(w, 3));
    QApplication::processEvents();
    EXPECT_EQ(w.proyek_terbuka()["stage"], 1);
    EXPECT_EQ(intip(w).stage_bar->currentIndex(), 1);
}

TEST(StageStrip, DeleteRefusedWithOneStageAndNoQuestionAnswersNo) {
    MainWindow w;
    EXPECT_EQ(teks_tab(w), (QStringList{"Stage 1", "+"}));
    // Starts as true, so that false can only come from the menu having been built with the entry
    // disabled.
    bool hapus_aktif = true;
    int ditanya = 0;
    Penanya p = pilih_menu(QStringLiteral("Delete stage"), &hapus_aktif);
    p.tanya = [&](QWidget*, const QString&, const QString&, QMessageBox::StandardButtons, QMessageBox::StandardButton) {
        ++ditanya;
        return QMessageBox::Yes;
    };
    GantiPenanya g(p);
    intip(w)._stage_menu(tengah_tab(w, 0));
    EXPECT_FALSE(hapus_aktif);
    EXPECT_EQ(ditanya, 0);
    EXPECT_TRUE(intip(w).undo_stack.empty());

    const Json awal = tiga_tahap();
    MainWindow w2(&awal);
    Penanya tidak = pilih_menu(QStringLiteral("Delete stage"));
    tidak.tanya = [](QWidget*, const QString&, const QString&, QMessageBox::StandardButtons,
                     QMessageBox::StandardButton) { return QMessageBox::No; };
    // The other way out: with three stages the entry is offered, but the answer No must leave the
    // project and the undo stack alone.
    GantiPenanya g2(tidak);
    intip(w2)._stage_menu(tengah_tab(w2, 0));
    EXPECT_EQ(w2.proyek_terbuka()["stages"].size(), 3u);
    EXPECT_TRUE(intip(w2).undo_stack.empty());
}

TEST(StageStrip, RenameTrimsCutsAndEscapesTheMnemonic) {
    const Json awal = tiga_tahap();
    MainWindow w(&awal);
    struct Kasus {
        QString ketik;
        std::optional<std::string> simpan;  // none: nothing changes
    };
    // 81 characters, typed after two spaces. Trimming comes before the cut to 60: the other order
    // would spend two places on the spaces and leave 58 letters.
    const QString delapan_puluh = QString(80, QChar('a')) + QStringLiteral("b");
    const std::vector<Kasus> kasus{
        {QStringLiteral("  Excavation  "), "Excavation"},
        {QStringLiteral("  ") + delapan_puluh, std::string(60, 'a')},
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral("Cut & fill"), "Cut & fill"},
    };
    // The cases share one window, so each rename starts from the name the last one left; the blank
    // entry, for example, meets the 60 letters of the case before it.
    for (const Kasus& k : kasus) {
        SCOPED_TRACE(k.ketik.toStdString());
        Penanya p = pilih_menu(QStringLiteral("Rename\u2026"));
        // A mark that is no stage's name: if the prompt were not shown, the comparison with the
        // current name below would fail.
        QString awal_teks = QStringLiteral("?");
        p.teks = [&](QWidget*, const QString& judul, const QString& label, const QString& teks) {
            EXPECT_EQ(judul, QStringLiteral("Rename stage"));
            EXPECT_EQ(label, QStringLiteral("Stage name:"));
            awal_teks = teks;
            return std::optional<QString>(k.ketik);
        };
        GantiPenanya g(p);
        // A copy, since proyek_terbuka gives the live project, which the rename changes in place.
        const Json lama = w.proyek_terbuka();
        const std::size_t n = intip(w).undo_stack.size();
        intip(w)._stage_menu(tengah_tab(w, 0));
        EXPECT_EQ(awal_teks, QString::fromStdString(lama["stages"][0].value("name", std::string())));
        if (k.simpan) {
            EXPECT_EQ(w.proyek_terbuka()["stages"][0]["name"], *k.simpan);
            EXPECT_EQ(intip(w).undo_stack.size(), n + 1);
        } else {
            EXPECT_EQ(w.proyek_terbuka(), lama);
            EXPECT_EQ(intip(w).undo_stack.size(), n);
        }
    }
    // QTabBar reads a single "&" as a mnemonic mark, so the tab text doubles it while the project
    // keeps "Cut & fill" as typed.
    EXPECT_EQ(intip(w).stage_bar->tabText(0), QStringLiteral("Cut && fill"));
}

// ---- cursor read-out

TEST(CursorReadout, TrueElevationInDisplayUnits) {
    MainWindow w;
    // The scene has 12 units to the metre and its y grows downwards; heights are further stretched
    // by this multiplier. The read-out must undo all three: scene y -240 is 240 / (12 * 2) = 10 m
    // up.
    intip(w).set_height_multiplier(2.0);
    intip(w)._kursor(QPointF(5 * 12.0, -10 * 12.0 * 2.0));
    EXPECT_EQ(intip(w).status_coord->text(), QStringLiteral("x = 5.00, y = 10.00 m"));
    intip(w)._kursor(QPointF(-1.5 * 12.0, 3 * 12.0 * 2.0));
    EXPECT_EQ(intip(w).status_coord->text(), QStringLiteral("x = -1.50, y = -3.00 m"));
    // Written straight into the live project, without a redraw, so the read-out has to look up the
    // units on each move. 10 m then reads 32.81 ft.
    w.proyek_terbuka()["options"]["units"] = "US";
    intip(w)._kursor(QPointF(0.0, -10 * 12.0 * 2.0));
    EXPECT_EQ(intip(w).status_coord->text(), QStringLiteral("x = 0.00, y = 32.81 ft"));
    // A position a hair left of or below zero keeps its sign, as every number shown does;
    // y of the scene's 0 is -0.0 (the elevation grows upwards) and reads "-0.00".
    w.proyek_terbuka()["options"]["units"] = "SI";
    intip(w)._kursor(QPointF(-0.001 * 12.0, 0.004 * 12.0 * 2.0));
    EXPECT_EQ(intip(w).status_coord->text(), QStringLiteral("x = -0.00, y = -0.00 m"));
    // -0.006 rounds to -0.01, whereas -0.001 above rounds to zero and keeps just its sign.
    intip(w)._kursor(QPointF(-0.006 * 12.0, 0.0));
    EXPECT_EQ(intip(w).status_coord->text(), QStringLiteral("x = -0.01, y = -0.00 m"));
    intip(w)._kursor(QPointF(0.0, -0.001 * 12.0 * 2.0));
    EXPECT_EQ(intip(w).status_coord->text(), QStringLiteral("x = 0.00, y = 0.00 m"));
    // Set back before the test ends, so that the doubled height is not left behind.
    intip(w).set_height_multiplier(1.0);
}

// ---- 2-D and 3-D pages

TEST(Pages, RefusedWhileADrawingIsPendingF3TogglesOtherwise) {
    MainWindow w;
    // A known text, to show that the refused switch writes no message either.
    intip(w).status_message->setText(QStringLiteral("before"));
    // An empty record is enough to count as a pending drawing; no dialog or canvas input is
    // needed.
    intip(w)._tunda_gambar = TundaGambar{};
    intip(w).toggle_3d(true);
    EXPECT_EQ(intip(w).tumpuk->currentIndex(), 0);
    // The menu entry must fall back as well, or it would show 3D while the 2D page stays up.
    EXPECT_FALSE(aksi_menu(w, "3D View")->isChecked());
    EXPECT_EQ(intip(w).status_message->text(), QStringLiteral("before"));
    // In these button groups id 0 is the 2D button and id 1 the 3D button; each group has to
    // follow the page.
    for (const KotakDimensi& k : intip(w)._kotak_dimensi) EXPECT_EQ(k.grup->checkedId(), 0);
    intip(w)._tunda_gambar.reset();

    aksi_menu(w, "3D View")->trigger();
    EXPECT_EQ(intip(w).tumpuk->currentIndex(), 1);
    EXPECT_TRUE(aksi_menu(w, "3D View")->isChecked());
    EXPECT_EQ(intip(w).status_message->text(), QStringLiteral("3D view (F3 returns to the 2D drawing)"));
    for (const KotakDimensi& k : intip(w)._kotak_dimensi) EXPECT_EQ(k.grup->checkedId(), 1);
    aksi_menu(w, "3D View")->trigger();
    EXPECT_EQ(intip(w).tumpuk->currentIndex(), 0);
    EXPECT_EQ(intip(w).status_message->text(), QStringLiteral("2D drawing"));
}

// ---- view pictures

TEST(ViewImage, TwoDimensionalAtTwiceTheViewportWithLegendStrip) {
    const Json awal = proj::example_project("slope");
    MainWindow w(&awal);
    w.resize(1100, 900);
    QApplication::processEvents();
    // Taken after the resize has been processed, because the picture is measured against this
    // size.
    const QSize vp = intip(w).view->viewport()->size();
    QImage img = intip(w).view_image();
    const QImage tanpa = img;
    EXPECT_EQ(img.size(), 2 * vp);
    // Ratio 1 means that the doubled size is plain pixels, unlike the picture of the 3D page,
    // which carries ratio 2.
    EXPECT_EQ(img.devicePixelRatio(), 1.0);

    w.proyek_terbuka()["drawing"] = Json{{"legend", true}};
    // Asked for at scale 2, the scale of the picture, so L is in picture pixels and can be added
    // to the height as it is.
    const int L = tinggi_legenda(w.proyek_terbuka(), 2.0);
    ASSERT_GT(L, 0);
    img = intip(w).view_image();
    EXPECT_EQ(img.size(), QSize(2 * vp.width(), 2 * vp.height() + L));
    const QRect strip = bukan_putih(img, QRect(0, 2 * vp.height(), img.width(), L));
    ASSERT_FALSE(strip.isNull());
    EXPECT_NEAR(strip.left(), 24, 1);  // the frame is antialiased half a pixel outward
    // Nothing of the legend reaches into the drawing above the strip.
    EXPECT_EQ(img.copy(0, 0, img.width(), 2 * vp.height()), tanpa);
}

TEST(ViewImage, ResultSummaryAndColourScaleOfASearch) {
    MainWindow w;
    w.resize(1100, 900);
    QApplication::processEvents();
    // A copy, as the shared result must not change. The three trial factors of safety give the
    // colour scale a range to show.
    Json h = hasil_contoh();
    Json grid = Json::array();
    for (double F : {1.2, 1.5, 1.9}) grid.push_back(Json{{"F", F}});
    h["grid"] = grid;
    intip(w).result = h;
    intip(w).scene->clear();  // only what is painted over the drawing remains
    const QImage img = intip(w).view_image();
    const int W = img.width();
    // Each half is searched alone, so the summary on the left and the scale on the right get a box
    // of their own. W - W / 2 keeps the last column when the width is odd.
    const QRect kiri = bukan_putih(img, QRect(0, 0, W / 2, img.height()));
    const QRect kanan = bukan_putih(img, QRect(W / 2, 0, W - W / 2, img.height()));
    ASSERT_FALSE(kiri.isNull());
    ASSERT_FALSE(kanan.isNull());
    EXPECT_NEAR(kiri.left(), 24, 1);
    EXPECT_NEAR(kiri.top(), 24, 1);
    EXPECT_NEAR(kanan.right(), W - 24, 1);
    EXPECT_NEAR(kanan.top(), 24, 1);
}

TEST(ViewImage, ThreeDimensionalPageAtPixelRatioTwo) {
    const Json awal = proj::example_project("slope");
    MainWindow w(&awal);
    intip(w).toggle_3d(true);
    // The size is set on the page itself, so the expected picture is exact: 900 x 700 at ratio 2
    // gives 1800 x 1400 pixels.
    intip(w).view3d->resize(900, 700);
    const QImage img = intip(w).view_image();
    EXPECT_EQ(img.size(), QSize(1800, 1400));
    EXPECT_EQ(img.devicePixelRatio(), 2.0);
    EXPECT_FALSE(bukan_putih(img).isNull());
    // Painted premultiplied and handed out as ARGB32: the very pixels of a render into an
    // ARGB32 image.
    EXPECT_EQ(img.format(), QImage::Format_ARGB32);
    QImage langsung(img.size(), QImage::Format_ARGB32);
    // Set before the painter starts, so that it draws in the page's own units. The fill is needed
    // because a new QImage holds undefined pixels.
    langsung.setDevicePixelRatio(2.0);
    langsung.fill(QColor("#FFFFFF"));
    QPainter pr(&langsung);
    intip(w).view3d->render(&pr, QPoint(0, 0));
    pr.end();
    EXPECT_EQ(img, langsung);
}

TEST(ViewImage, CopyPutsTheImageOnTheClipboard) {
    MainWindow w;
    w.copy_view();
    EXPECT_EQ(intip(w).status_message->text(), QStringLiteral("View copied to the clipboard."));
    EXPECT_EQ(QApplication::clipboard()->image().size(), 2 * intip(w).view->viewport()->size());
}

TEST(ViewImage, AddPictureIsOneUndoStepKeepingTheResult) {
    const Json awal = proj::example_project("slope");
    MainWindow w(&awal);
    intip(w).result = hasil_contoh();
    w.add_view_picture();
    ASSERT_TRUE(w.proyek_terbuka()["pictures"].is_array());
    ASSERT_EQ(w.proyek_terbuka()["pictures"].size(), 1u);
    // A reference into the live list. It holds until that list is replaced further down, where the
    // three copies are built before the assignment; after that it must not be read.
    const Json& pic = w.proyek_terbuka()["pictures"][0];
    // The record keeps the order in which its keys were written; sorted keys would put "png"
    // first.
    EXPECT_EQ(pic.begin().key(), "title");
    EXPECT_EQ(pic["title"], "Picture 1");
    const std::string b64 = pic["png"].get<std::string>();
    EXPECT_EQ(b64.find('\n'), std::string::npos);
    const QImage back = QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(b64)), "PNG");
    EXPECT_EQ(back.size(), 2 * intip(w).view->viewport()->size());
    EXPECT_EQ(intip(w).status_message->text(),
              QStringLiteral("Picture 1 added to the report (Report Builder lists the pictures)."));
    // A picture is no input of the analysis, so the result stays valid and is kept, unlike on a
    // change of stage.
    EXPECT_TRUE(intip(w).result.has_value());
    ASSERT_EQ(intip(w).undo_stack.size(), 1u);
    EXPECT_EQ(*intip(w).undo_stack.back(), awal);
    // The number follows the list's length.
    w.proyek_terbuka()["pictures"] = Json::array({pic, pic, pic});
    // Three entries in the list, though each is titled "Picture 1", make the next one "Picture 4":
    // titles are not looked at.
    w.add_view_picture();
    EXPECT_EQ(w.proyek_terbuka()["pictures"][3]["title"], "Picture 4");
}

TEST(ViewImage, FailedEncodingAddsNothing) {
    MainWindow w;
    // The window encodes through this replaceable function, so a failure can be produced without a
    // broken image.
    intip(w)._sandi_png = [](const QImage&) { return std::optional<QByteArray>(); };
    const Json sebelum = w.proyek_terbuka();
    w.add_view_picture();
    EXPECT_EQ(w.proyek_terbuka(), sebelum);
    EXPECT_TRUE(intip(w).undo_stack.empty());
    EXPECT_EQ(intip(w).status_message->text(),
              QStringLiteral("The view could not be encoded as a PNG picture; nothing was added to the report."));
    // The real encoder reports failure in the same way, by an empty optional, here for a null
    // image.
    EXPECT_FALSE(sandi_png(QImage()).has_value());
}

// ---- drawing settings

TEST(DrawingSettings, UntouchedLeavesTheProjectAndRedraws) {
    // Without an edit, OK and Cancel must come to the same: no "drawing" record, not even one of
    // defaults, and no undo step.
    for (bool ok : {true, false}) {
        MainWindow w;
        const Json sebelum = w.proyek_terbuka();
        DialogGambar d(&w);
        // A marked item that the project knows nothing of; a rebuilt scene cannot contain it.
        intip(w).scene->addRect(0, 0, 1, 1)->setData(0, QStringLiteral("penanda"));
        d.selesai(ok);
        EXPECT_EQ(w.proyek_terbuka(), sebelum);
        EXPECT_FALSE(w.proyek_terbuka().contains("drawing"));
        EXPECT_TRUE(intip(w).undo_stack.empty());
        // Redrawn: the scene was cleared and built anew.
        for (QGraphicsItem* it : intip(w).scene->items()) EXPECT_NE(it->data(0).toString(), QStringLiteral("penanda"));
    }
}

TEST(DrawingSettings, ChangesBecomeOneUndoStepCancelWithdrawsThem) {
    const Json awal = proj::example_project("slope");
    MainWindow w(&awal);
    intip(w).result = hasil_contoh();
    {
        DialogGambar d(&w);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Drawing Settings"));
        EXPECT_EQ(d.cb_gaya->toolTip(), QStringLiteral("Diagram style."));
        d.cek[0].second->setChecked(false);  // hatch
        // Looked up by key, whereas hatch above is taken by its position in the list; a new check
        // box put in front would shift that one.
        for (auto& [k, c] : d.cek)
            if (k == "reinf_forces") c->setChecked(false);
        std::get<1>(d.spin[2])->setValue(1.5);
        // Live: the project holds the whole record at once.
        ASSERT_TRUE(w.proyek_terbuka().contains("drawing"));
        // Both key lists are taken in stored order, so the record must match the defaults in order
        // as well as in content.
        std::vector<std::string> kunci, bawaan;
        for (auto it = w.proyek_terbuka()["drawing"].begin(); it != w.proyek_terbuka()["drawing"].end(); ++it) kunci.push_back(it.key());
        for (auto it = GAMBAR_BAWAAN().begin(); it != GAMBAR_BAWAAN().end(); ++it) bawaan.push_back(it.key());
        EXPECT_EQ(kunci, bawaan);
        EXPECT_EQ(kunci.size(), 15u);
        // The edits are already in the project, but the undo step waits until the dialog is
        // accepted, so many edits make one step.
        EXPECT_TRUE(intip(w).undo_stack.empty());
        d.selesai(true);
    }
    ASSERT_EQ(intip(w).undo_stack.size(), 1u);
    // The step holds the project from before the dialog opened, not one of the states in between.
    EXPECT_EQ(*intip(w).undo_stack.back(), awal);
    EXPECT_EQ(w.proyek_terbuka()["drawing"]["hatch"], false);
    EXPECT_EQ(w.proyek_terbuka()["drawing"]["text_size"], 1.5);
    EXPECT_TRUE(intip(w).result.has_value());
    EXPECT_FALSE(aksi_menu(w, "Reinforcement Forces")->isChecked());
    {
        // This time a record exists before the dialog opens, and Cancel must bring back its exact
        // values.
        const Json sebelum = w.proyek_terbuka();
        DialogGambar d(&w);
        d.cek[1].second->setChecked(false);
        d.selesai(false);
        EXPECT_EQ(w.proyek_terbuka(), sebelum);
        EXPECT_EQ(intip(w).undo_stack.size(), 1u);
    }
    {
        // Here the project had no record at the start, so Cancel has to remove the whole key and
        // not just reset its values.
        MainWindow w2(&awal);
        DialogGambar d(&w2);
        d.cek[0].second->setChecked(false);
        d.selesai(false);
        EXPECT_FALSE(w2.proyek_terbuka().contains("drawing"));
    }
}

TEST(DrawingSettings, UnknownStyleShowsOrdinatesAndStaysStored) {
    MainWindow w;
    w.proyek_terbuka()["drawing"] = Json{{"reinf_force_style", "zigzag"}};
    DialogGambar d(&w);
    EXPECT_EQ(d.cb_gaya->currentText(), QStringLiteral("Ordinates"));
    // Touching another setting writes the whole record. The style must be carried over as stored,
    // not replaced by the "Ordinates" that the box shows for want of a match.
    d.cek[0].second->setChecked(false);
    EXPECT_EQ(w.proyek_terbuka()["drawing"]["reinf_force_style"], "zigzag");
    // Choosing a style does replace the unknown one.
    d.cb_gaya->setCurrentIndex(2);
    EXPECT_EQ(w.proyek_terbuka()["drawing"]["reinf_force_style"], "fill");
    d.selesai(false);
}

TEST(DrawingSettings, DefaultsInUsUnitsStoreTheShownFeet) {
    MainWindow w;
    w.proyek_terbuka()["options"]["units"] = "US";
    DialogGambar d(&w);
    auto* gx = std::get<1>(d.spin[0]);
    // The default of 1 m is 3.2808 ft, shown with two decimals as 3.28.
    EXPECT_EQ(gx->value(), 3.28);
    gx->setValue(5.0);
    EXPECT_EQ(w.proyek_terbuka()["drawing"]["grid"].get<double>(), 5.0 / 3.280839895013123);
    // The grid box goes from 5.00 back to 3.28, and what is stored is the shown number turned into
    // metres: 3.28 / 3.2808 = 0.99974, not the default 1.0.
    d.bawaan();
    const double disimpan = w.proyek_terbuka()["drawing"]["grid"].get<double>();
    // Compared bit by bit, so that a different order of rounding or conversion would show.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(disimpan), std::bit_cast<std::uint64_t>(3.28 / 3.280839895013123));
    EXPECT_EQ(w.proyek_terbuka()["drawing"]["grid_z"].get<double>(), 1.0);  // already shown: nothing written
    d.selesai(true);
    EXPECT_EQ(intip(w).undo_stack.size(), 1u);
}

TEST(DrawingSettings, GridHandedToTheCanvas) {
    MainWindow w;
    intip(w).set_height_multiplier(2.0);
    // One metre of grid is 12 scene units across and, at multiplier 2, 24 units up.
    EXPECT_EQ(intip(w).view->_grid_step, 12.0);
    EXPECT_EQ(intip(w).view->_grid_step_y, 24.0);
    w.proyek_terbuka()["drawing"] = Json{{"show_grid", false}, {"grid", 0.0}, {"grid_z", -3.0}};
    // The record was written directly, so the canvas learns of it only through this redraw.
    w.draw_project(w.proyek_terbuka());
    // Step 0 across is how the canvas is told to draw no grid. The vertical step is still handed
    // over, with -3 raised to the smallest spacing of 0.001 m.
    EXPECT_EQ(intip(w).view->_grid_step, 0.0);
    EXPECT_EQ(intip(w).view->_grid_step_y, 0.001 * 12.0 * 2.0);
    // The spacing in metres is limited to 0.001 from below whether or not the grid is shown, so
    // neither 0 nor a negative value gets through.
    EXPECT_EQ(intip(w)._grid_m(), std::make_pair(0.001, 0.001));
    intip(w).set_height_multiplier(1.0);
}

TEST(DrawingSettings, ReinforcementForcesToggle) {
    MainWindow w;
    EXPECT_TRUE(aksi_menu(w, "Reinforcement Forces")->isChecked());
    // Already on by default, so asking for it again is no change and adds no undo step.
    intip(w).toggle_reinf_forces(true);
    EXPECT_TRUE(intip(w).undo_stack.empty());
    aksi_menu(w, "Reinforcement Forces")->trigger();  // unchecks, then asks
    EXPECT_EQ(w.proyek_terbuka()["drawing"]["reinf_forces"], false);
    EXPECT_EQ(intip(w).undo_stack.size(), 1u);
    EXPECT_FALSE(aksi_menu(w, "Reinforcement Forces")->isChecked());
}

// A project whose file holds exactly the limit has no drawing record: the first drawing
// setting, which brings the whole record, is withdrawn by both doors of the window with the
// refusal of every edit in the status line; nothing changed, no undo step.
TEST(DrawingSettings, AtTheSizeLimitTheFirstSettingIsRefusedInWords) {
    Json p = kavreno::project::load_project("limit.kvrno", kavreno::test::teks_di_batas());
    // The test rests on this: with a record already in the file, one setting would not add the
    // text that breaks the limit.
    ASSERT_FALSE(p.contains("drawing"));
    const std::vector<std::pair<const char*, std::function<void(MainWindow&)>>> pintu{
        {"Drawing Settings",
         [](MainWindow& w) {
             DialogGambar d(&w);
             d.cek[0].second->setChecked(false);  // hatch
             // Accepting is where this door has to withdraw the edit, as the check box has already
             // written it into the project.
             d.selesai(true);
         }},
        {"Reinforcement Forces", [](MainWindow& w) { aksi_menu(w, "Reinforcement Forces")->trigger(); }},
    };
    for (const auto& [nama, buka] : pintu) {
        MainWindow w(&p);
        const Json sebelum = w.proyek_terbuka();
        buka(w);
        // Compared inside EXPECT_TRUE, so that a failure does not print two projects of the
        // largest size.
        EXPECT_TRUE(w.proyek_terbuka() == sebelum) << nama;
        EXPECT_TRUE(intip(w).undo_stack.empty()) << nama;
        const QString status = intip(w).status_message->text();
        // The size between the two parts is left open; only the wording around it is fixed.
        EXPECT_TRUE(status.startsWith(QStringLiteral("The project would make a file of ")) &&
                    status.endsWith(QStringLiteral(". The change was not made.")))
            << nama << ": " << status.toStdString();
        // trigger() unchecks the entry before the change is tried, so a refusal has to check it
        // again.
        EXPECT_TRUE(aksi_menu(w, "Reinforcement Forces")->isChecked()) << nama;
    }
}

// ---- guide and About

TEST(HelpBoxes, GuideAndAboutWithAndWithoutTheLogo) {
    MainWindow w;
    // The dialog has both a parent and this pointer. Declared after w, it is deleted first and
    // leaves its parent then, so it is not deleted twice.
    std::unique_ptr<QDialog> g(bangun_panduan(&w));
    EXPECT_EQ(g->windowTitle(), QStringLiteral("Kavreno \u00b7 Workflow Guide"));
    EXPECT_EQ(g->size(), QSize(670, 540));
    const QString teks = g->findChild<QTextBrowser*>()->toPlainText();
    EXPECT_TRUE(teks.startsWith(QStringLiteral("One slope model, one question: how safe is it?")));
    EXPECT_TRUE(teks.contains(QStringLiteral("File \u2192 Export builds the report.")));
    // An unknown artwork name must leave out the picture and nothing else: title, size and texts
    // are the same in both rounds.
    for (const QString& logo : {QStringLiteral("logo"), QStringLiteral("no-such-logo")}) {
        std::unique_ptr<QDialog> a(bangun_tentang(&w, logo));
        EXPECT_EQ(a->windowTitle(), QStringLiteral("About Kavreno"));
        EXPECT_EQ(a->size(), QSize(480, 240));
        QStringList label;
        for (QLabel* l : a->findChildren<QLabel*>()) label << l->text();
        EXPECT_TRUE(label.contains(QStringLiteral("Kavreno 1.0.3 \u00b7 Slope stability analysis")));
        EXPECT_TRUE(label.contains(
            QStringLiteral("Limit equilibrium methods of slices for circular and polygonal slip surfaces.")));
        std::vector<VectorArt*> art;
        for (QWidget* c : a->findChildren<QWidget*>())
            if (auto* v = dynamic_cast<VectorArt*>(c)) art.push_back(v);
        EXPECT_EQ(art.size(), logo == QStringLiteral("logo") ? 1u : 0u);
        if (!art.empty()) {
            EXPECT_EQ(art.front()->maximumHeight(), 108);
        }
    }
}

// ---- painters of the command language and the reports

TEST(ViewPainters, ExportPngThroughTheWindowAndReportModelPicture) {
    // The painters are registered first, as the app layer reaches the window code through them for
    // the export and the report picture below.
    kavreno::app::atur_gambar_view(&_gambar_view);
    daftar_gambar_laporan();
    const Json contoh = proj::example_project("slope");
    kavreno::app::Session s(&contoh);
    // HM is shared by the whole program, so a painter that sets it for its picture has to put it
    // back.
    const double hm_lama = HM;
    // The page name is accepted in capitals too; the last argument is the scale.
    const std::string png = _gambar_view(s, Json("3D"), Json(2));
    EXPECT_EQ(HM, hm_lama);
    // A PNG file starts with one byte outside ASCII followed by these three letters.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_THROW(
        {
            try {
                // The inner catch reads the message, which has to name a valid page, and throws
                // again so that EXPECT_THROW still sees the error.
                _gambar_view(s, Json("4d"), Json(1));
            } catch (const kavreno::app::CommandError& e) {
                EXPECT_NE(std::string(e.what()).find("2d"), std::string::npos);
                throw;
            }
        },
        kavreno::app::CommandError);
    EXPECT_THROW(_gambar_view(s, Json("2d"), Json(4)), kavreno::app::CommandError);
    QTemporaryDir dir;
    // The folder "sub" does not exist yet, so the export has to create it; otherwise the image
    // read back would be null.
    const std::string path = dir.filePath(QStringLiteral("sub/view.png")).toStdString();
    s.export_(path);
    const QImage img(QString::fromStdString(path));
    EXPECT_FALSE(img.isNull());
    // Drawn from a project and its result alone, without a session or an open window.
    const auto model = kavreno::app::gambar_png(proj::example_project("slope"), hasil_contoh());
    ASSERT_TRUE(model.has_value());
    EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(*model), "PNG").isNull());
}
