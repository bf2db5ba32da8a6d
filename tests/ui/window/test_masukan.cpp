// Graphical input on the canvas: a drawing for a step dialog from open to reopen, picking,
// snapping, previews, the hover highlight, editing an object's points and soil assignment.
#include "kotak_uji.hpp"
#include "project/core/json_access.hpp"
#include "project/core/proyek.hpp"
#include "project/core/units.hpp"
#include "ui/canvas/canvas_view.hpp"
#include "ui/drawing/kanvas_elemen.hpp"
#include "ui/drawing/kanvas_lereng.hpp"
#include "ui/perkuatan_ui/daftar_elemen.hpp"
#include "ui/steps/workflow_dialog.hpp"
#include "ui/window/main_window.hpp"
#include "ui/uji_jendela.hpp"

#include <QApplication>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

// Drives a MainWindow from inside: intip opens its internals, and the tests feed clicks, moves and
// key events to the canvas, then read back the status line, the draft and the scene items. A
// drawing lives in _tunda_gambar from _mulai_gambar until _selesai_gambar or its last click clears
// it. Reopening a step and showing a refusal wait in the event loop, so tests that check them call
// processEvents first. Two replaceable functions keep the runs repeatable: _jalankan_dialog stands
// for running a dialog, and _ctrl_ditekan for the state of the Control key.
std::string status(MainWindow& w) { return intip(w).status_message->text().toStdString(); }

// The view at a known scale: ppm screen pixels per metre in both directions.
void skala(MainWindow& w, double ppm) {
    // The fixed size and transform turn pixel tolerances into exact metres. At ppm = 10 a pixel is
    // 0.1 m, so a 12 px reach is 1.2 m; the numbers in the tests rest on this.
    intip(w).view->resize(900, 600);
    intip(w).view->setTransform(QTransform::fromScale(ppm / PPM, ppm / PPM));
}

// Starts a drawing for target as a step's Draw button would, on the example draft.
void gambar(MainWindow& w, const std::string& tujuan, const std::string& kunci = "water",
            std::optional<Json> baru = std::nullopt) {
    // The draft is converted to SI whatever units the project has, so a test that needs a draft in
    // feet has to fill _tunda_gambar itself.
    Json draft = kavreno::project::convert(w.proyek_terbuka(), "SI");
    if (baru) draft["_baru"] = *baru;
    // _tunda_gambar must be filled before _mulai_gambar, which takes the target and the draft from
    // it. An earlier drawing still pending is simply replaced.
    intip(w)._tunda_gambar = TundaGambar{kunci, draft, w.proyek_terbuka(), Json(tujuan), {}};
    intip(w)._mulai_gambar();
}

// Clicks with the snapping switched off by Control: the points land on the 0.1 m lattice.
void bebas(MainWindow& w) {
    // Replaces the query of the real keyboard, so the result does not depend on keys held while
    // the tests run. With the drawing setting snap turned off, the same answer would switch
    // snapping on instead.
    intip(w)._ctrl_ditekan = [] { return true; };
}

// Gives whole viewport pixels, so going back to metres can be off by a fraction of a pixel.
QPoint layar(MainWindow& w, double x, double y) { return intip(w).view->mapFromScene(P(x, y)); }

// An item that is not a path comes back as a null pointer and keeps its place, so the indexes
// match those of _pratinjau.
std::vector<QGraphicsPathItem*> pratinjau(MainWindow& w) {
    std::vector<QGraphicsPathItem*> out;
    for (QGraphicsItem* it : intip(w)._pratinjau) out.push_back(dynamic_cast<QGraphicsPathItem*>(it));
    return out;
}

Json contoh() { return kavreno::project::example_project("slope"); }

}  // namespace

// ---- the session

TEST(Masukan, EscAtOnceReopensTheSameStepOnTheSameDraft) {
    Json p = contoh();
    MainWindow w(&p);
    std::vector<std::string> dibuka;
    std::vector<Json> draft;
    int panggil = 0;
    // Takes the place of running the dialog, so nothing blocks. The first call starts a drawing as
    // the Draw button would; later calls return Rejected, which ends the chain instead of drawing
    // again.
    intip(w)._jalankan_dialog = [&](QDialog& q) {
        auto& d = dynamic_cast<WorkflowDialog&>(q);
        dibuka.push_back(d.key);
        draft.push_back(d.draft);
        if (panggil++ == 0) {
            d.mulai("air", {});
            return d.result();
        }
        return static_cast<int>(QDialog::Rejected);
    };
    intip(w).open_step("water");
    ASSERT_TRUE(intip(w)._tunda_gambar);
    EXPECT_EQ(intip(w).view->cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(status(w), "Add graphically: click points \u00b7 right-click or Enter to finish \u00b7 Esc to cancel");
    ASSERT_TRUE(intip(w)._tab_kembali);
    // A marker entry: it shows below that reopening after a drawing keeps the journal, while a
    // fresh open_step clears it.
    intip(w).jurnal("kept");
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the drawing is already cancelled on the
    // next line, although the dialog has not come back yet.
    QApplication::sendEvent(intip(w).view, &esc);
    EXPECT_FALSE(intip(w)._tunda_gambar);
    EXPECT_FALSE(intip(w).view->pemilih);
    EXPECT_EQ(status(w), "Ready");
    EXPECT_EQ(dibuka.size(), 1u);  // the reopen waits for the event loop
    QApplication::processEvents();
    ASSERT_EQ(dibuka, (std::vector<std::string>{"water", "water"}));
    // A cancelled drawing hands the draft back unchanged.
    EXPECT_EQ(draft[1], draft[0]);
    // The tab record was taken by the reopened dialog; the journal of the step stays.
    EXPECT_FALSE(intip(w)._tab_kembali);
    EXPECT_EQ(intip(w)._jurnal, (std::vector<std::string>{"kept"}));
    // Opening afresh empties it.
    intip(w).open_step("water");
    EXPECT_TRUE(intip(w)._jurnal.empty());
}

TEST(Masukan, ANewSurchargeReopensLoadsOnItsEditor) {
    Json p = contoh();
    MainWindow w(&p);
    std::vector<std::optional<int>> editor;
    // The editor hook is shared beyond this window. This one only records the number it is asked
    // for and returns no element, so no editor dialog opens.
    atur_editor_elemen([&](WorkflowDialog&, const std::string& kind, Json, bool, std::optional<int> nomor) {
        EXPECT_EQ(kind, "surcharges");
        editor.push_back(nomor);
        return std::optional<Json>();
    });
    Json rows = Json::array();
    int panggil = 0;
    intip(w)._jalankan_dialog = [&](QDialog& q) {
        auto& d = dynamic_cast<WorkflowDialog&>(q);
        if (panggil++ == 0) {
            // The second argument builds the new element when the drawing starts. The click then
            // supplies only the position, so q must still be 10.0 in the reopened draft.
            d.mulai("baru:surcharges:concentrated", [] { return Json{{"type", "concentrated"}, {"q", 10.0}}; });
            return d.result();
        }
        // Copied out here because the dialog and its draft do not outlive this call by any promise
        // of the test.
        rows = d.draft["loads"]["surcharges"];
        // The page's list of surcharges, shown as exec would show it.
        new DaftarElemen(d, "surcharges", [&d]() -> Json& { return d.draft["loads"]["surcharges"]; }, {}, &d);
        // The list asks for its editor through the event loop, so the events must run while d
        // still exists. No exec runs here to do it.
        QApplication::processEvents();
        return static_cast<int>(QDialog::Rejected);
    };
    bebas(w);
    intip(w).open_step("loads");
    intip(w)._klik_gambar(6.0, 1.0);  // a concentrated load ends on its first click
    EXPECT_FALSE(intip(w)._tunda_gambar);
    QApplication::processEvents();
    // Resets the hook before the first ASSERT: its lambda refers to the local editor vector, and
    // an early return would leave it installed for later tests.
    atur_editor_elemen({});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["x1"], 6.0);
    EXPECT_EQ(rows[0]["q"], 10.0);
    // The editor number counts from 1, while the row it belongs to is rows[0].
    EXPECT_EQ(editor, (std::vector<std::optional<int>>{1}));
    EXPECT_FALSE(intip(w)._edit_tunda);
}

TEST(Masukan, ACutIsJournalledInTheSharedNumberForm) {
    // The polygon spans x = 3 to 12 and y = -1 to -2.5. The line from (2, -1.5) to (12.5, -2)
    // enters its left edge at about y = -1.55 and leaves the right one at about -1.98, so it
    // splits the polygon from side to side.
    Json p = contoh();
    p["regions"] = Json::array({Json{{"material", p["assign"][1]},
                                   {"points", Json::array({Json::array({3.0, -1.0}), Json::array({12.0, -1.0}),
                                                          Json::array({12.0, -2.5}), Json::array({3.0, -2.5})})}}});
    MainWindow w(&p);
    gambar(w, "potong", "geometry");
    // Sets the points directly, past clicking and snapping, so the journal text below depends only
    // on how numbers are written: -2 becomes -2.0.
    intip(w)._titik_gambar = {{2.0, -1.5}, {12.5, -2.0}};
    intip(w)._selesai_gambar(true);
    EXPECT_EQ(intip(w)._jurnal, (std::vector<std::string>{"cut \"2.0,-1.5;12.5,-2.0\""}));
    EXPECT_EQ(status(w), "Polygon cut: interface 2 added with the soil of the cut polygon; change its soil in the list "
                         "or in Assign.");
    // A line that cuts nothing journals nothing.
    intip(w)._jurnal.clear();
    gambar(w, "potong", "geometry");
    // Both ends lie left of x = 3 and above the polygon, so there is nothing to cut.
    intip(w)._titik_gambar = {{-8.0, 5.0}, {-4.0, 5.0}};
    intip(w)._selesai_gambar(true);
    EXPECT_TRUE(intip(w)._jurnal.empty());
    EXPECT_EQ(status(w), "The line does not cut across a soil polygon; draw it from one edge to the other.");
}

TEST(Masukan, EscAtWindowLevelStopsTheRunAndReachesTheBase) {
    MainWindow w;
    // Cleared by hand first, so a true value afterwards can only come from the key. The key goes
    // to the window itself and not to the canvas, and no drawing is pending.
    intip(w)._stop = false;
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(intip(w)._stop.load());
}

TEST(Masukan, ThreeDIsLeftWhenADrawingStarts) {
    Json p = contoh();
    MainWindow w(&p);
    // Page 1 of the stack is the 3D view and page 0 the canvas. A drawing needs the canvas, so
    // starting one has to switch back.
    intip(w).toggle_3d(true);
    ASSERT_EQ(intip(w).tumpuk->currentIndex(), 1);
    gambar(w, "air");
    EXPECT_EQ(intip(w).tumpuk->currentIndex(), 0);
}

// ---- picking

TEST(Masukan, TargetsEndOnTheirCountAndAnEditNever) {
    Json p = contoh();
    MainWindow w(&p);
    bebas(w);
    // An anchor is complete with two points and a circle with three. The last click ends the
    // drawing by itself, without Enter or a right-click.
    gambar(w, "baru:anchors", "reinforcement", Json::object());
    intip(w)._klik_gambar(0.0, 10.0);
    EXPECT_TRUE(intip(w)._tunda_gambar);
    intip(w)._klik_gambar(4.0, 7.0);
    EXPECT_FALSE(intip(w)._tunda_gambar);

    gambar(w, "lingkaran", "analysis");
    intip(w)._klik_gambar(0.0, 0.0);
    intip(w)._klik_gambar(20.0, 8.0);
    EXPECT_TRUE(intip(w)._tunda_gambar);
    intip(w)._klik_gambar(10.0, -5.0);
    EXPECT_FALSE(intip(w)._tunda_gambar);

    // An edit of a two-point element: clicks only move points.
    p["reinforcement"]["anchors"] = Json::array(
        {Json{{"x", 0.0}, {"y", 5.0}, {"length", 5.0}, {"angle", 20.0}, {"direction", "right"}, {"free_length", 2.0}}});
    MainWindow e(&p);
    bebas(e);
    // An edit is marked by an empty step key. Its present points go into _titik_awal, which has to
    // be set before _mulai_gambar so that the drawing starts with them.
    intip(e)._tunda_gambar = TundaGambar{"", kavreno::project::convert(e.proyek_terbuka(), "SI"), Json(), Json("elemen:anchors:0"), {}};
    intip(e)._titik_awal = std::vector<std::pair<double, double>>{{0.0, 5.0}, {4.0, 3.0}};
    intip(e)._mulai_gambar();
    ASSERT_TRUE(intip(e)._spek_koord);
    EXPECT_EQ(intip(e)._spek_koord->n_baris, 2);
    // Both rows are already filled, so the click clears the list and becomes its first point. The
    // next click fills row 2 and still does not end the edit, unlike the new anchor above.
    intip(e)._klik_gambar(1.0, 1.0);  // no row selected: starts over
    EXPECT_EQ(intip(e)._titik_gambar, (std::vector<std::pair<double, double>>{{1.0, 1.0}}));
    intip(e)._klik_gambar(2.0, 2.0);
    intip(e)._sorot_titik = 0;
    intip(e)._klik_gambar(3.0, 3.0);  // row 0 selected: moves point 0
    EXPECT_EQ(intip(e)._titik_gambar, (std::vector<std::pair<double, double>>{{3.0, 3.0}, {2.0, 2.0}}));
    EXPECT_TRUE(intip(e)._tunda_gambar);
}

TEST(Masukan, APolygonClosesOnItsFirstCornerWithinTwelvePixels) {
    Json p = contoh();
    MainWindow w(&p);
    Json regions;
    // Catches the polygons when Geometry reopens, and returns 0, the value of QDialog::Rejected,
    // so the step closes again at once.
    intip(w)._jalankan_dialog = [&](QDialog& q) {
        regions = dynamic_cast<WorkflowDialog&>(q).draft["regions"];
        return 0;
    };
    skala(w, 10.0);
    bebas(w);
    gambar(w, "baru:regions", "geometry", Json{{"material", "x"}});
    // The closing test on its own: Manhattan pixels between the first and the last point.
    intip(w)._titik_gambar = {{0.0, 0.0}, {1.3, 0.0}};
    // At 10 px per metre, 1.3 m is 13 px and too far, while 1.2 m is 12 px and just closes. The
    // point (0.6, -0.6) is 6 + 6 = 12 px away and closes too. The function looks at distance only:
    // it says yes with two points, so the minimum number of corners is kept by the click handling.
    EXPECT_FALSE(intip(w)._dekat_titik_awal());
    intip(w)._titik_gambar = {{0.0, 0.0}, {1.2, 0.0}};
    EXPECT_TRUE(intip(w)._dekat_titik_awal());
    intip(w)._titik_gambar = {{0.0, 0.0}, {0.6, -0.6}};
    EXPECT_TRUE(intip(w)._dekat_titik_awal());
    intip(w)._titik_gambar.clear();

    // With only A and B a click near A is a third corner.
    intip(w)._klik_gambar(0.0, 0.0);
    intip(w)._klik_gambar(10.0, 0.0);
    // 12 px from A, close enough to close, yet a polygon needs three corners before it can, so
    // this click is stored as the third.
    intip(w)._klik_gambar(0.6, -0.6);
    ASSERT_TRUE(intip(w)._tunda_gambar);
    EXPECT_EQ(intip(w)._titik_gambar.size(), 3u);
    intip(w)._titik_gambar.pop_back();
    intip(w)._klik_gambar(10.0, -10.0);
    intip(w)._klik_gambar(1.3, 0.0);  // 13 px right: a corner
    ASSERT_TRUE(intip(w)._tunda_gambar);
    intip(w)._titik_gambar.pop_back();
    // The pop_back calls changed the points behind the table's back; this brings the coordinate
    // panel into line before the real click.
    intip(w).panel_koord->set_titik(intip(w)._titik_gambar);
    // Through the canvas itself: a left press 6 px right and 6 px down of A closes.
    const QPoint a = layar(w, 0.0, 0.0);
    // The click goes to the viewport, where a graphics view receives its mouse events. Pixel y
    // grows downwards, so (6, 6) is about (0.6, -0.6) in metres, exactly at the 12 px limit.
    QTest::mouseClick(intip(w).view->viewport(), Qt::LeftButton, Qt::NoModifier, a + QPoint(6, 6));
    EXPECT_FALSE(intip(w)._tunda_gambar);
    QApplication::processEvents();
    // The reopened Geometry page turns the free-interface section into layers and polygons
    // first, which may start a polygon's outline at another corner: find the drawn one and
    // compare its outline from A on.
    const Json* drawn = nullptr;
    for (const Json& r : regions)
        if (r.value("material", Json()) == "x") drawn = &r;
    ASSERT_NE(drawn, nullptr);
    std::vector<Json> pts((*drawn)["points"].begin(), (*drawn)["points"].end());
    const auto a0 = std::find(pts.begin(), pts.end(), Json::array({0.0, 0.0}));
    ASSERT_NE(a0, pts.end());
    // Brings A to the front without changing the order around the outline, so the comparison still
    // fails on a reversed outline or an extra corner. The closing click must not have added one.
    std::rotate(pts.begin(), a0, pts.end());
    EXPECT_EQ(Json(pts), Json::array({Json::array({0.0, 0.0}), Json::array({10.0, 0.0}), Json::array({10.0, -10.0})}));
}

TEST(Masukan, AClickInsertsAfterTheSelectedRow) {
    Json p = contoh();
    MainWindow w(&p);
    bebas(w);
    gambar(w, "poligon", "analysis");
    intip(w)._titik_gambar = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    // With row 1 selected the new point becomes index 2, and the selection follows it. Further
    // clicks therefore go on from the inserted point rather than piling up behind row 1.
    intip(w)._sorot_titik = 1;
    intip(w)._klik_gambar(1.5, -1.0);
    ASSERT_EQ(intip(w)._titik_gambar.size(), 5u);
    EXPECT_EQ(intip(w)._titik_gambar[2], (std::pair<double, double>{1.5, -1.0}));
    EXPECT_EQ(intip(w)._sorot_titik, 2);
    // A stale selection appends and selects the new last point.
    intip(w)._sorot_titik = 9;
    // Index 9 lies past the five points, so it cannot name a place to insert. The point becomes
    // the sixth, index 5.
    intip(w)._klik_gambar(4.0, 0.0);
    EXPECT_EQ(intip(w)._sorot_titik, 5);
    EXPECT_EQ(intip(w)._titik_gambar.back(), (std::pair<double, double>{4.0, 0.0}));
}

TEST(Masukan, TheMoveLineShowsCoordinatesSnapAndCount) {
    Json p = contoh();
    MainWindow w(&p);
    skala(w, 20.0);
    intip(w)._ctrl_ditekan = [] { return false; };
    gambar(w, "air");
    intip(w)._titik_gambar = {{-8.0, 1.0}, {-5.0, 1.0}};
    // The axes snap separately. At 20 px per metre, y = 3.02 is 0.4 px from the grid line at 3 and
    // takes it, while x = 12.4 is 8 px from 12 and stays.
    intip(w)._gerak_gambar(12.4, 3.02);
    EXPECT_EQ(status(w), "x = 12.40 m \u00b7 y = 3.00 m \u00b7 snap: grid \u00b7 2 point(s) \u2014 right-click or Enter "
                         "to finish, Esc to cancel");
    intip(w)._ctrl_ditekan = [] { return true; };
    // The same coordinates come out, since 3.02 also rounds to 3.0 on the 0.1 m lattice. Only the
    // snap name disappears from the line.
    intip(w)._gerak_gambar(12.4, 3.02);
    EXPECT_EQ(status(w), "x = 12.40 m \u00b7 y = 3.00 m \u00b7 2 point(s) \u2014 right-click or Enter to finish, Esc "
                         "to cancel");
    // Assign mode: a move changes nothing.
    gambar(w, "assign", "assign");
    const std::string vor = status(w);
    intip(w)._gerak_gambar(1.0, 1.0);
    EXPECT_EQ(status(w), vor);
    // Starting the assign drawing also removed the previews that the water drawing had left.
    EXPECT_TRUE(intip(w)._pratinjau.empty());
}

// ---- snapping

TEST(Masukan, SnappingControlLatticeAndGrid) {
    Json p = contoh();
    MainWindow w(&p);
    skala(w, 20.0);
    gambar(w, "air");
    intip(w)._ctrl_ditekan = [] { return true; };
    // 2.25 lies exactly between two tenths and goes to the even one, 2.2. Rounding halves upwards
    // would give 2.3 and fail here.
    EXPECT_EQ(intip(w)._snap_gambar(12.3456, 2.25), (std::pair<double, double>{12.3, 2.2}));
    EXPECT_EQ(intip(w)._snap_jenis, "free");
    EXPECT_EQ(intip(w)._snap_gambar(2.35, 0.0).first, 2.4);
    // The grid reaches min(10, 0.2 x 1 m x 20 px) = 4 px: 3 px yes, 5 px no.
    intip(w)._ctrl_ditekan = [] { return false; };
    // x is 3 px from the line at 100 and snaps; y is 8 px from 50 and stays at 50.4. One snapped
    // axis is enough for the kind to be "grid". The place is far from the ground, so no corner or
    // edge competes.
    EXPECT_EQ(intip(w)._snap_gambar(100.15, 50.4), (std::pair<double, double>{100.0, 50.4}));
    EXPECT_EQ(intip(w)._snap_jenis, "grid");
    EXPECT_EQ(intip(w)._snap_gambar(100.25, 50.25), (std::pair<double, double>{100.2, 50.2}));
    EXPECT_EQ(intip(w)._snap_jenis, "free");
    // A corner of the ground within 10 px.
    EXPECT_EQ(intip(w)._snap_gambar(10.2, 0.2), (std::pair<double, double>{10.0, 0.0}));
    EXPECT_EQ(intip(w)._snap_jenis, "point");
    // Snapping off in the settings: free unless Control is held.
    w.proyek_terbuka()["drawing"] = Json{{"snap", false}};
    intip(w)._snap_gambar(10.2, 0.2);
    EXPECT_EQ(intip(w)._snap_jenis, "free");
    intip(w)._ctrl_ditekan = [] { return true; };
    intip(w)._snap_gambar(10.2, 0.2);
    EXPECT_EQ(intip(w)._snap_jenis, "point");
}

TEST(Masukan, TheLatticeOfUsUnitsIsATenthOfAFoot) {
    Json p = contoh();
    p["options"]["units"] = "US";
    MainWindow w(&p);
    gambar(w, "air");
    intip(w)._ctrl_ditekan = [] { return true; };
    const double f = kavreno::project::factor("US", "length");
    EXPECT_EQ(intip(w)._faktor_panjang(), 3.280839895013123);
    // 2.25 m is 7.38 ft, which rounds to 7.4 ft. The result is handed back in metres, about 2.256,
    // so canvas points stay in metres whatever units are displayed.
    EXPECT_EQ(intip(w)._snap_gambar(2.25, 0.0).first, 7.4 / f);
}

TEST(Masukan, TheCircleSticksToTheGroundWithinNineteenPixels) {
    Json p = contoh();
    for (bool snap : {true, false}) {
        p["drawing"] = Json{{"snap", snap}};
        MainWindow w(&p);
        skala(w, 10.0);
        intip(w)._ctrl_ditekan = [] { return false; };
        gambar(w, "lingkaran", "analysis");
        // A flat ground at y = 10 replaces that of the example, so the distance to it is a plain
        // vertical count of pixels. The snap index is dropped with it, so that it cannot go on
        // answering for the old ground.
        intip(w)._perm_gambar = kavreno::engine::Polyline{{-50, 10}, {50, 10}};
        intip(w)._snap_idx.reset();
        const QPoint g = layar(w, 0.0, 10.0);
        // Starts from a whole pixel on the ground line and goes 19 px up before turning back to
        // metres, about y = 11.9. One pixel more must already be out of reach. The pull holds with
        // snapping on and off alike.
        const auto [x19, y19] = intip(w).view->_dunia(QPointF(g - QPoint(0, 19)));
        EXPECT_EQ(intip(w)._snap_gambar(x19, y19).second, 10.0) << snap;
        EXPECT_EQ(intip(w)._snap_jenis, "on ground");
        const auto [x20, y20] = intip(w).view->_dunia(QPointF(g - QPoint(0, 20)));
        intip(w)._snap_gambar(x20, y20);
        EXPECT_NE(intip(w)._snap_jenis, "on ground") << snap;
        // The third point of a circle is not pulled to the ground.
        intip(w)._titik_gambar = {{-10, 10}, {10, 10}};
        intip(w)._snap_gambar(x19, y19);
        EXPECT_NE(intip(w)._snap_jenis, "on ground");
    }
}

// ---- previews

TEST(Masukan, PreviewItemsPensAndLayers) {
    Json p = contoh();
    MainWindow w(&p);
    skala(w, 20.0);
    intip(w)._ctrl_ditekan = [] { return false; };
    gambar(w, "air");
    intip(w)._titik_gambar = {{-8.0, 1.0}};
    intip(w)._sorot_titik = 0;
    // One point and the cursor give three items: the line, the point's marker and the snap marker.
    intip(w)._gerak_gambar(10.1, 0.1);  // snaps to the ground's corner
    auto it = pratinjau(w);
    ASSERT_EQ(it.size(), 3u);
    EXPECT_EQ(it[0]->pen().color(), QColor("#E2711D"));
    EXPECT_EQ(it[0]->pen().style(), Qt::DashLine);
    // A cosmetic pen keeps its width on screen at any zoom.
    EXPECT_TRUE(it[0]->pen().isCosmetic());
    EXPECT_EQ(it[0]->zValue(), 20);
    EXPECT_EQ(it[1]->brush().color(), QColor("#E2711D"));  // the highlighted point is filled
    EXPECT_EQ(it[1]->zValue(), 21);
    EXPECT_EQ(it[2]->pen().color(), QColor("#0A7D3B"));
    EXPECT_EQ(it[2]->zValue(), 30);
    // The marker ignores the view's scale, so its path from -5 to 5 is in pixels and stays 10 px
    // wide. Its position is the snapped corner, not the raw cursor at (10.1, 0.1).
    EXPECT_TRUE(it[2]->flags().testFlag(QGraphicsItem::ItemIgnoresTransformations));
    EXPECT_EQ(it[2]->path().boundingRect(), QRectF(-5, -5, 10, 10));
    EXPECT_EQ(it[2]->pos(), P(10.0, 0.0));
    // Twice in a row leaves one set.
    const int n = static_cast<int>(intip(w).scene->items().size());
    intip(w)._gerak_gambar(10.1, 0.1);
    // An unchanged item count shows that the old previews leave the scene before new ones are
    // added; otherwise they would pile up with each mouse move.
    EXPECT_EQ(static_cast<int>(intip(w).scene->items().size()), n);
}

TEST(Masukan, TheCirclePreviewThroughTwoPointsAndTheCursor) {
    Json p = contoh();
    MainWindow w(&p);
    gambar(w, "lingkaran", "analysis");
    intip(w)._perm_gambar = kavreno::engine::Polyline{{-50, 10}, {50, 10}};
    intip(w)._titik_gambar = {{0, 10}, {20, 10}};
    // Draws the ordinary preview first and counts it, so the items that the circle adds can be
    // found from index dasar on.
    intip(w)._gambar_pratinjau(std::pair<double, double>{10, 30});
    const std::size_t dasar = intip(w)._pratinjau.size();
    intip(w)._pratinjau_lingkaran({10, 30});
    // Centre and radius follow from the points: from (10, 17.5) to (10, 30) is 12.5, and to (0,
    // 10) it is the root of 100 + 56.25, again 12.5.
    EXPECT_EQ(status(w), "Circle: centre (10.00; 17.50) m, R = 12.50 m \u2014 click to set it, Esc to cancel");
    auto it = pratinjau(w);
    ASSERT_EQ(it.size(), dasar + 3);
    const QPainterPath busur = it[dasar]->path();
    // The arc is the part of the lower half circle that lies under the ground, with the half
    // divided into 96 steps. Point k is at 17.5 - 12.5 sin(pi k / 96), which is at most 10 where
    // the sine is at least 0.6. That holds from k = 19.7 to 76.3, so k = 20 to 76 remain, 57
    // points.
    ASSERT_EQ(busur.elementCount(), 57);  // k = 20 to 76
    const double t20 = std::numbers::pi + std::numbers::pi * 20 / 96;
    EXPECT_EQ(QPointF(busur.elementAt(0)), P(10 + 12.5 * std::cos(t20), 17.5 + 12.5 * std::sin(t20)));
    EXPECT_EQ(it[dasar]->pen().widthF(), 2.0);
    EXPECT_EQ(it[dasar + 1]->pen().style(), Qt::DashLine);
    EXPECT_EQ(it[dasar + 2]->zValue(), 21);
    // Collinear: nothing more, the status stays.
    intip(w).status_message->setText("x");
    // The third point lies on the line through the first two, so no circle exists.
    intip(w)._gambar_pratinjau(std::pair<double, double>{30, 10});
    const std::size_t n = intip(w)._pratinjau.size();
    intip(w)._pratinjau_lingkaran({30, 10});
    EXPECT_EQ(intip(w)._pratinjau.size(), n);
    EXPECT_EQ(status(w), "x");
}

// ---- hover and editing

namespace {

// Two polygons of the same soil that lie well apart: a triangle near the surface and a rectangle
// deeper down. A pointer inside one cannot hit the other.
Json dua_region() {
    Json p = contoh();
    const Json mat = p["assign"][1];
    p["regions"] = Json::array(
        {Json{{"material", mat},
             {"points", Json::array({Json::array({0.0, -1.0}), Json::array({8.0, -1.0}), Json::array({8.0, -2.5})})}},
         Json{{"material", mat},
             {"points", Json::array({Json::array({20.0, -6.0}), Json::array({30.0, -6.0}), Json::array({30.0, -10.0}),
                                    Json::array({20.0, -10.0})})}}});
    return p;
}

}  // namespace

TEST(Masukan, HoverNamesTheObjectAndClearsOnEmptyCanvas) {
    Json p = dua_region();
    MainWindow w(&p);
    skala(w, 10.0);
    intip(w)._hover_objek(P(25.0, -8.0));
    EXPECT_EQ(status(w), "Interface 2 \u2014 double-click to edit its coordinates");
    // The target counts from 0 and the name shown counts from 1, so region:1 is Interface 2.
    EXPECT_EQ(intip(w)._sorot_target, "region:1");
    ASSERT_NE(intip(w)._sorot_item, nullptr);
    EXPECT_EQ(intip(w)._sorot_item->zValue(), 35);
    ASSERT_NE(intip(w)._sorot_isi, nullptr);
    EXPECT_EQ(intip(w)._sorot_isi->zValue(), 3.5);
    EXPECT_EQ(intip(w).view->viewport()->cursor().shape(), Qt::PointingHandCursor);
    // Kept to compare the pointer itself: the same address after the next move means the highlight
    // was not taken down and rebuilt.
    QGraphicsItem* gleich = intip(w)._sorot_item;
    intip(w)._hover_objek(P(26.0, -8.0));
    EXPECT_EQ(intip(w)._sorot_item, gleich);  // the same object keeps its highlight
    intip(w)._hover_objek(P(-200.0, 100.0));
    EXPECT_EQ(status(w), "Ready");
    EXPECT_EQ(intip(w)._sorot_item, nullptr);
    EXPECT_EQ(intip(w)._sorot_isi, nullptr);
    intip(w).status_message->setText("other");
    // Nothing is highlighted any more, so moving over empty canvas must leave a message from
    // elsewhere alone.
    intip(w)._hover_objek(P(-201.0, 100.0));
    EXPECT_EQ(status(w), "other");
    // Not while a drawing is pending.
    gambar(w, "air");
    intip(w)._hover_objek(P(25.0, -8.0));
    EXPECT_FALSE(intip(w)._sorot_target);
}

// The pointer moved from a soil region straight off the canvas (onto the sidebar): the
// view's leave event takes the highlight, the object's status line and the coordinates.
TEST(Masukan, LeavingTheCanvasClearsTheHoverAndTheCoordinates) {
    Json p = dua_region();
    MainWindow w(&p);
    skala(w, 10.0);
    QWidget* vp = intip(w).view->viewport();
    const QPoint di = layar(w, 25.0, -8.0);
    // A real move event with no button pressed, so the view's own mouse handling is tested along
    // with the hover.
    QMouseEvent gerak(QEvent::MouseMove, QPointF(di), QPointF(vp->mapToGlobal(di)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(vp, &gerak);
    ASSERT_EQ(status(w), "Interface 2 \u2014 double-click to edit its coordinates");
    ASSERT_NE(intip(w)._sorot_item, nullptr);
    // Tests only the start of the text, because the position was rounded to whole pixels and the
    // decimals may differ.
    ASSERT_EQ(intip(w).status_coord->text().toStdString().rfind("x = 25.", 0), 0u);

    QEvent keluar(QEvent::Leave);
    QApplication::sendEvent(intip(w).view, &keluar);
    EXPECT_EQ(status(w), "Ready");
    EXPECT_EQ(intip(w).status_coord->text().toStdString(), "x = \u2014, y = \u2014");
    EXPECT_EQ(intip(w)._sorot_item, nullptr);
    EXPECT_EQ(intip(w)._sorot_isi, nullptr);
    EXPECT_FALSE(intip(w)._sorot_target);
    // Null pointers alone would not prove that the tinted area left the scene, so the scene is
    // searched for its z value.
    for (QGraphicsItem* it : intip(w).scene->items()) EXPECT_NE(it->zValue(), 3.5);  // no tinted area left

    // A message written after the highlight is not the highlight's to take.
    QApplication::sendEvent(vp, &gerak);
    intip(w).status_message->setText("Saved a.kvrno");
    QApplication::sendEvent(intip(w).view, &keluar);
    EXPECT_EQ(status(w), "Saved a.kvrno");
    EXPECT_EQ(intip(w)._sorot_item, nullptr);
}

TEST(Masukan, HoverReachesEightPixelsAndTakesTheLaterLineOnATie) {
    Json p = contoh();
    p["water"]["type"] = "drawdown";
    p["water"]["points"] = Json::array({Json::array({-10.0, -5.0}), Json::array({50.0, -5.0})});
    p["water"]["original"] = Json::array({Json::array({-10.0, -7.0}), Json::array({50.0, -7.0})});
    MainWindow w(&p);
    skala(w, 10.0);
    // At 10 px per metre the 0.8 m to the line at -5 are 8 px, the last distance that still
    // counts.
    intip(w)._hover_objek(P(40.0, -4.2));  // 8 px above the water table
    EXPECT_EQ(intip(w)._sorot_target, "air");
    intip(w)._hover_objek(P(40.0, -4.1));  // 9 px: nothing near
    EXPECT_FALSE(intip(w)._sorot_target);
    // At 10 px per metre a point midway between the lines would be 10 px from each, out of reach.
    // At 4 px per metre it is 4 px from both, a true tie.
    skala(w, 4.0);
    intip(w)._hover_objek(P(40.0, -6.0));  // 4 px from both lines
    EXPECT_EQ(intip(w)._sorot_target, "air_awal");
    EXPECT_EQ(status(w), "Original GWT \u2014 double-click to edit its coordinates");
}

TEST(Masukan, AnEditAppliesAsOneUndoStep) {
    Json p = dua_region();
    MainWindow w(&p);
    skala(w, 10.0);
    const std::size_t undo = intip(w).undo_stack.size();
    intip(w)._klik_ganda_kanvas(P(25.0, -8.0));
    ASSERT_TRUE(intip(w)._tunda_gambar);
    EXPECT_TRUE(intip(w)._tunda_gambar->kunci.empty());
    EXPECT_EQ(status(w), "Interface 2: click on the canvas or edit the table \u00b7 OK or Enter applies, Esc cancels");
    EXPECT_TRUE(intip(w).panel_koord->isVisibleTo(intip(w).view));
    EXPECT_EQ(intip(w)._titik_gambar.size(), 4u);
    // The project may not change under the pending edit: undo is refused meanwhile.
    EXPECT_TRUE(intip(w).sibuk());
    // Hands over the points as the coordinate table does after an edit. Two corners move from x =
    // 30 to 32, yet the whole edit must add a single undo step.
    intip(w)._koord_diubah({{20, -6}, {32, -6}, {32, -10}, {20, -10}});
    intip(w)._selesai_gambar(true);
    EXPECT_FALSE(intip(w)._tunda_gambar);
    EXPECT_EQ(status(w), "Coordinates applied \u2014 Undo (Ctrl+Z) restores them");
    EXPECT_EQ(w.proyek_terbuka()["regions"][1]["points"][1], Json::array({32.0, -6.0}));
    EXPECT_EQ(intip(w).undo_stack.size(), undo + 1);
    // Esc drops an edit.
    intip(w)._klik_ganda_kanvas(P(25.0, -8.0));
    // Three points replace the four in the pending edit only. Ending with false drops them, so the
    // project keeps the 32.0 applied before.
    intip(w)._koord_diubah({{20, -6}, {40, -6}, {40, -10}});
    intip(w)._selesai_gambar(false);
    EXPECT_EQ(status(w), "Ready");
    EXPECT_EQ(w.proyek_terbuka()["regions"][1]["points"][1], Json::array({32.0, -6.0}));
    // A double-click on empty canvas does nothing.
    intip(w)._klik_ganda_kanvas(P(-200.0, 100.0));
    EXPECT_FALSE(intip(w)._tunda_gambar);
}

TEST(Masukan, AWaterFindingRefusesTheEdit) {
    Json p = contoh();
    p["water"]["type"] = "gwt";
    p["water"]["points"] = Json::array({Json::array({-10.0, -5.0}), Json::array({50.0, -5.0})});
    MainWindow w(&p);
    // Records message boxes as pairs of title and text instead of showing them. It has to exist
    // before the edit and last until the queued box has come.
    KotakTercatat kotak;
    const Json lama = w.proyek_terbuka();
    intip(w)._edit_objek(kavreno::project::daftar_objek(w.proyek_terbuka()).at(0));
    ASSERT_EQ(intip(w)._tunda_gambar->tujuan, "air");
    // This water table rises from 20 to 25 m above the ground, and a sloping section up there is
    // refused.
    intip(w)._koord_diubah({{-10, 20}, {50, 25}});
    intip(w)._selesai_gambar(true);
    EXPECT_TRUE(kotak.kotak.empty());  // never from inside the handler
    QApplication::processEvents();
    ASSERT_EQ(kotak.kotak.size(), 1u);
    EXPECT_EQ(kotak.kotak[0].first.toStdString(), "Edit coordinates");
    EXPECT_EQ(kotak.kotak[0].second.toStdString(),
              "Water: the sections of the ground water table above the ground must be horizontal.");
    // The refused points must not reach the project, not even in part.
    EXPECT_EQ(w.proyek_terbuka(), lama);
}

TEST(Masukan, PropertiesAppliesAndOpensTheElementEditor) {
    Json p = contoh();
    p["reinforcement"]["anchors"] = Json::array(
        {Json{{"x", 0.0}, {"y", 5.0}, {"length", 5.0}, {"angle", 20.0}, {"direction", "right"}, {"free_length", 2.0}}});
    MainWindow w(&p);
    std::vector<std::string> dibuka;
    intip(w)._jalankan_dialog = [&](QDialog& q) {
        dibuka.push_back(dynamic_cast<WorkflowDialog&>(q).key);
        return static_cast<int>(QDialog::Rejected);
    };
    intip(w)._edit_objek(kavreno::project::daftar_objek(w.proyek_terbuka()).at(0));
    ASSERT_EQ(intip(w)._tunda_gambar->tujuan, "elemen:anchors:0");
    // isVisibleTo asks whether the button would show if its panel did, which works although the
    // test never shows the window.
    EXPECT_TRUE(intip(w).panel_koord->b_properti->isVisibleTo(intip(w).panel_koord));
    intip(w)._koord_properti();
    EXPECT_FALSE(intip(w)._tunda_gambar);
    // The drawing has already ended, but the step opens only from the event loop. Until then
    // _edit_tunda keeps which element to edit.
    EXPECT_TRUE(intip(w)._edit_tunda);
    QApplication::processEvents();
    EXPECT_EQ(dibuka, (std::vector<std::string>{"reinforcement"}));
}

// ---- assignment by clicking

TEST(Masukan, AssignTakesPolygonsBeforeLayersAndTheLaterPolygonFirst) {
    Json p = dua_region();
    p["regions"][0]["name"] = "Lens";
    // Puts a copy of the rectangle on top of it as the third polygon, so one click hits two and
    // the order of the search decides.
    p["regions"].push_back(p["regions"][1]);
    p["materials"][0]["name"] = "Sand";
    const Json sand = p["materials"][0]["id"];
    MainWindow w(&p);
    gambar(w, "assign", "assign", Json{{"mid", sand}});
    EXPECT_FALSE(intip(w)._spek_koord);
    intip(w)._klik_gambar(25.0, -8.0);
    EXPECT_EQ(status(w), "Region 3 \u2192 Sand \u00b7 click more \u00b7 right-click, Enter or Esc to return");
    // The soil goes into the pending draft, and only into the upper of the two equal polygons.
    EXPECT_EQ(intip(w)._tunda_gambar->draft["regions"][2]["material"], sand);
    EXPECT_NE(intip(w)._tunda_gambar->draft["regions"][1]["material"], sand);
    // At x = 5 the triangle's slanted side is at y = -1.94, so -1.5 lies inside it. Its name
    // replaces the number in the message.
    intip(w)._klik_gambar(5.0, -1.5);
    EXPECT_EQ(status(w), "Lens \u2192 Sand \u00b7 click more \u00b7 right-click, Enter or Esc to return");
    // Outside the polygons, so the search falls through to the layers and the soil is written to
    // assign instead of regions.
    intip(w)._klik_gambar(-5.0, -1.0);
    EXPECT_EQ(status(w), "Layer 1 \u2192 Sand \u00b7 click more layers \u00b7 right-click, Enter or Esc to return");
    EXPECT_EQ(intip(w)._tunda_gambar->draft["assign"][0], sand);
    const Json vor = intip(w)._tunda_gambar->draft;
    intip(w)._klik_gambar(-5.0, 20.0);
    EXPECT_EQ(status(w), "No layer here \u2014 click inside a soil layer.");
    EXPECT_EQ(intip(w)._tunda_gambar->draft, vor);
    // A click here assigns at once; it is never collected as a point of a drawing.
    EXPECT_TRUE(intip(w)._titik_gambar.empty());
}

TEST(Masukan, AssignTestsUsClicksInFeet) {
    Json p = contoh();
    p["options"]["units"] = "US";
    MainWindow w(&p);
    // A ground at 9.9 ft over a layer boundary at 9.8 ft: a click at 3 m (9.84 ft) lies
    // in the top layer only when it is tested in feet.
    Json draft = kavreno::project::convert(w.proyek_terbuka(), "US");
    // Tested in metres, the 3 would lie far below the boundary at 9.8 and fall into the second
    // layer.
    draft["geometry"]["interfaces"] = Json::array(
        {Json{{"points", Json::array({Json::array({-30.0, 9.9}), Json::array({150.0, 9.9})})}},
         Json{{"points", Json::array({Json::array({-30.0, 9.8}), Json::array({150.0, 9.8})})}}});
    // Polygons are tried before layers, so the list is emptied to let the click reach the layers.
    draft["regions"] = Json::array();
    draft["_baru"] = Json{{"mid", "m"}};
    // Filled by hand instead of through gambar, which would put a draft in SI here.
    intip(w)._tunda_gambar = TundaGambar{"assign", draft, w.proyek_terbuka(), Json("assign"), {}};
    intip(w)._mulai_gambar();
    intip(w)._klik_gambar(0.0, 3.0);
    EXPECT_EQ(intip(w)._tunda_gambar->draft["assign"][0], "m");
}

TEST(Masukan, HoveringAnElementLightsItsSymbolWithoutAHalo) {
    Json p = contoh();
    p["reinforcement"]["anchors"] = Json::array(
        {Json{{"x", 20.0}, {"y", 5.0}, {"length", 6.0}, {"root", 3.0}, {"angle", 20.0}, {"direction", "left"},
              {"force", 100.0}}});
    MainWindow w(&p);
    skala(w, 10.0);
    intip(w)._hover_objek(P(20.0, 5.0));
    ASSERT_EQ(intip(w)._sorot_target, "elemen:anchors:0");
    ASSERT_NE(intip(w)._sorot_item, nullptr);
    // A halo would hang on the highlight as a child item. An element lights its own symbol
    // instead, through the _hover flag tested below.
    EXPECT_TRUE(intip(w)._sorot_item->childItems().isEmpty());
    ASSERT_NE(intip(w)._sorot_elemen, nullptr);
    EXPECT_TRUE(static_cast<ElemenItem*>(intip(w)._sorot_elemen)->_hover);
    EXPECT_EQ(intip(w).view->viewport()->cursor().shape(), Qt::PointingHandCursor);
    intip(w)._hover_objek(P(-200.0, 100.0));
    EXPECT_EQ(intip(w)._sorot_elemen, nullptr);
}
