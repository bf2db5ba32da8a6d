// The step dialog's frame over a stand-in host: construction, sizes, the draft with its
// preview, OK and Cancel, and the Draw button hand-over.
#include "tuan_uji.hpp"

#include "project/suntingan_ditolak.hpp"

#include "dasar/errors.hpp"
#include "project/halaman/gambar_objek.hpp"
#include "project/core/units.hpp"
#include "ui/window/main_window.hpp"
#include "ui/window/tuan_jendela.hpp"
#include "ui/uji_jendela.hpp"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

// Stands in for the screen's work area in the sizing tests. Expected sizes and positions below are
// worked out from 1280 x 680, so changing it changes those numbers too.
const QRect AREA(0, 0, 1280, 680);

// A bound form over the options, added by the test as a page would.
BoundForm* form_gamma(WorkflowDialog& d) {
    // The form gets an accessor rather than a reference to the options, so a lookup goes through
    // the draft as it is at that moment. The lambda holds the dialog by reference, so the dialog
    // has to outlive the form. The 0.0 is the lower limit that the refusal message quotes as "at
    // least 0".
    return d.form([&d]() -> Json& { return d.draft["options"]; },
                  Json::array({field("gamma_w", "Unit weight of water", "unit_weight", 0.0, nullptr)}));
}

// Spins the event loop for at least the given time, so that work the dialog puts off until after
// show() gets to run; a plain sleep would leave its timers unserved.
void tunggu(int ms) {
    QTest::qWait(ms);
    QApplication::processEvents();
}

}  // namespace

// The draft is a converted deep copy, while _initial keeps the project in its stored units.
// Writing to the draft must therefore leave the host's project equal to p, and an unknown step key
// throws instead of opening an empty dialog.
TEST(WorkflowDialog, DraftIsTheProjectInDisplayUnitsAndNeverTheProject) {
    Json p = kavreno::project::example_project("slope");
    p["options"]["units"] = "US";
    TuanUji h(p);
    auto d = h.buka("project");
    EXPECT_EQ(d->system, "US");
    EXPECT_EQ(d->draft, kavreno::project::convert(p, "US"));
    EXPECT_EQ(d->_initial, p);
    EXPECT_FALSE(d->_disunting);
    EXPECT_EQ(d->windowTitle(), "Project Information");
    EXPECT_EQ(d->windowModality(), Qt::WindowModal);
    d->draft["info"]["name"] = "x";
    EXPECT_EQ(h.proyek, p);
    EXPECT_THROW(h.buka("nope"), kavreno::KeyError);
}

// A draft handed back in is already in display units, so converting it again would scale its
// lengths twice; here x1 must stay 3.0. It counts as edited from the start, since the changes were
// made in an earlier dialog and OK must not take them for an untouched page.
TEST(WorkflowDialog, ReopenedDraftIsTakenUnconvertedAndCountsAsEdited) {
    Json p = kavreno::project::new_project();
    p["options"]["units"] = "US";
    TuanUji h(p);
    Json draft = kavreno::project::convert(p, "US");
    draft["annotations"] = Json::array({Json{{"type", "line"}, {"x1", 3.0}, {"y1", 0.0}, {"x2", 1.0}, {"y2", 0.0}}});
    const Json awal = kavreno::project::new_project();
    auto d = h.buka("annotations", &draft, &awal);
    EXPECT_EQ(d->draft, draft);
    EXPECT_EQ(d->_initial, awal);
    EXPECT_TRUE(d->_disunting);
}

// Walks every entry of TITLES. The five steps in sendiri are left out of the count whatever the
// search finds, so the total of 7 covers the remaining steps and has to be updated when a step is
// added.
TEST(WorkflowDialog, SectionHeaderOnSevenStepsAndResultsClosesOnly) {
    TuanUji h;
    int dengan = 0;
    for (const auto& [k, t] : TITLES) {
        auto d = h.buka(std::string(k));
        // These pages draw their own header band.
        const bool sendiri = k == "project" || k == "options" || k == "layers" || k == "materials" || k == "assign";
        const bool ada = d->panel->findChild<QFrame*>("StepBand") != nullptr && !sendiri;
        const bool harap = !sendiri;
        EXPECT_EQ(ada, harap) << k;
        dengan += ada;
        const auto tombol = d->buttons->buttons();
        if (k == "results") {
            // Fatal on purpose: the next line indexes the list and must not run on an empty one.
            ASSERT_EQ(tombol.size(), 1);
            EXPECT_EQ(d->buttons->buttonRole(tombol[0]), QDialogButtonBox::RejectRole);
        } else {
            EXPECT_EQ(tombol.size(), 2) << k;
        }
    }
    EXPECT_EQ(dengan, 7);
}

TEST(WorkflowDialog, InitialSizes) {
    TuanUji h;
    auto proj = h.buka("project");
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog. The project
    // step has this before it is even shown, unlike the analysis step, which gets it only some
    // time after show().
    EXPECT_EQ(proj->minimumSize(), proj->maximumSize());
    auto an = h.buka("annotations");
    EXPECT_EQ(an->size(), QSize(760, 420));
    EXPECT_EQ(h.buka("loads")->size(), QSize(980, 620));
}

// Arguments are the host's frame, the dialog's outer size and the work area. Centring gives (1280
// - 876) / 2 = 202 and (680 - 656) / 2 = 12.
TEST(WorkflowDialog, LockedPlacementCentresThenClamps) {
    EXPECT_EQ(letak_kunci(AREA, QSize(876, 656), AREA), QPoint(202, 12));
    const QRect kecil(100, 100, 600, 400);
    // Before clamping: 100 - 139 and 100 - 128.
    EXPECT_EQ(letak_kunci(kecil, QSize(877, 656), QRect(-1000, -1000, 4000, 4000)), QPoint(-39, -28));
    // The centred corner (-39, -28) lies outside the area and is pulled back to its top left. In
    // the last case 1400 is wider than 1280, so both edges cannot fit: x becomes 0 rather than
    // -120, while y is still centred at (680 - 600) / 2 = 40.
    EXPECT_EQ(letak_kunci(kecil, QSize(877, 656), AREA), QPoint(0, 0));
    // Too wide for the area: the left edge wins.
    EXPECT_EQ(letak_kunci(AREA, QSize(1400, 600), AREA), QPoint(0, 40));
}

// Follows the order in time: full size before show(), height cut to the work area on show(),
// button widths shortly after, and the lock with its final position last. The waits must stay in
// this order, because each check depends on the stage reached.
TEST(WorkflowDialog, AnalysisShowsInsideTheWorkAreaAndLocksLater) {
    TuanUji h;
    h.frame = AREA;
    auto d = h.buka("analysis", nullptr, nullptr, AREA);
    // Replaces the real window frame, which depends on the platform, with one that adds 16 x 31.
    // The locked 860 x 625 then has the outer size 876 x 656, which the position check relies on.
    d->bingkai_sendiri = [&d] { return QRect(d->pos(), d->size() + QSize(16, 31)); };
    EXPECT_EQ(d->size(), QSize(860, 730));
    d->show();
    EXPECT_EQ(d->size(), QSize(860, 625));
    // Right after show() the dialog must still be resizable; a lock at this point would come
    // before the delayed steps have run.
    EXPECT_NE(d->minimumSize(), d->maximumSize());
    tunggu(20);
    for (QAbstractButton* b : d->buttons->buttons()) EXPECT_EQ(b->width(), 75);
    tunggu(150);
    EXPECT_EQ(d->minimumSize(), QSize(860, 625));
    EXPECT_EQ(d->maximumSize(), QSize(860, 625));
    // A frame of 876 x 656 on a host frame covering the area.
    EXPECT_EQ(d->pos(), QPoint(202, 12));
    d->hide();
}

TEST(WorkflowDialog, SmallStepsOnlyGetTheHeightLimitAndButtonWidth) {
    TuanUji h;
    auto d = h.buka("annotations", nullptr, nullptr, QRect(0, 0, 1280, 400));
    d->show();
    // The 400 high work area leaves 368 for the dialog, so its usual 420 is cut down. The width of
    // 760 fits and stays.
    EXPECT_EQ(d->height(), 368);
    // As long as the final wait in the analysis test, so a lock would have shown up by now.
    tunggu(150);
    EXPECT_NE(d->minimumSize(), d->maximumSize());
    EXPECT_EQ(d->width(), 760);
    d->hide();
}

// OK on an untouched dialog still closes as accepted, but the host receives no apply call and so
// has nothing to undo.
TEST(WorkflowDialog, OkUneditedAppliesNothing) {
    TuanUji h(kavreno::project::example_project("slope"));
    auto d = h.buka("options");
    d->accept();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_TRUE(d->_done);
    EXPECT_TRUE(h.diterapkan.empty());
}

// An edit that ends where it began leaves the edited flag set, so OK has to compare values and not
// trust the flag alone. A project marked _blank is the exception: accepting it is itself a change,
// because the mark must become false.
TEST(WorkflowDialog, ValueTypedBackAppliesNothingExceptOnAnUntouchedNewProject) {
    for (const bool blank : {false, true}) {
        Json p = kavreno::project::example_project("slope");
        p["options"]["units"] = "US";
        // Stored in project units while the form shows the US conversion. Typing the shown text
        // back must yield exactly this double; a conversion there and back could leave a tiny
        // difference that looks like an edit.
        p["options"]["gamma_w"] = 9.81;
        if (blank) p["_blank"] = true;
        TuanUji h(p);
        auto d = h.buka("options");
        BoundForm* f = form_gamma(*d);
        auto* le = f->findChild<QLineEdit*>("input_gamma_w");
        ASSERT_NE(le, nullptr);
        const QString alt = le->text();
        le->setText("70");
        EXPECT_TRUE(d->_disunting);
        EXPECT_FALSE(h.digambar.empty());
        // False marks a preview drawn from the draft; true marks a redraw of the host's own
        // project, as Cancel asks for.
        EXPECT_FALSE(h.gambar_sendiri.back());
        le->setText(alt);
        d->accept();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        if (!blank) {
            EXPECT_TRUE(h.diterapkan.empty());
        } else {
            ASSERT_EQ(h.diterapkan.size(), 1u);
            EXPECT_EQ(h.diterapkan[0]["_blank"], false);
            // The number itself came back bit for bit.
            EXPECT_EQ(h.diterapkan[0]["options"]["gamma_w"].get<double>(), 9.81);
        }
    }
}

TEST(WorkflowDialog, InvalidInputRefusesNamingTheFieldAndItsRange) {
    TuanUji h;
    auto d = h.buka("options");
    BoundForm* f = form_gamma(*d);
    auto* gamma = f->findChild<QLineEdit*>("input_gamma_w");
    gamma->setText("-4");
    d->accept();
    EXPECT_EQ(d->error->text().toStdString(), "Unit weight of water: Enter at least 0. Current value: -4");
    // The dialog is never shown, so no widget has real keyboard focus. focusWidget() still reports
    // the child that last asked for it, which is the field the message names.
    EXPECT_EQ(d->focusWidget(), gamma);
    EXPECT_FALSE(d->_done);
    EXPECT_TRUE(h.diterapkan.empty());
}

// The apply step holds what it would install against the project file's table, as every
// edit is held: each kind's refusal in its words, nothing applied, the dialog left open.
TEST(WorkflowDialog, AValueOfAKindTheFileRefusesIsNotApplied) {
    for (const kavreno::test::SuntinganDitolak& k : kavreno::test::suntingan_ditolak()) {
        SCOPED_TRACE(k.jenis);
        TuanUji h(kavreno::project::example_project("slope"));
        const Json sebelum = h.proyek;
        auto d = h.buka("project");
        // tempat yields a reference to the place in the draft named by the path, so the bad value
        // goes in without passing the form's own input checks.
        kavreno::test::tempat(d->draft, k.jalur) = k.nilai;
        // Writing straight to the draft bypasses the form that would set this flag. Without it,
        // accept() could take the dialog for untouched and close before the value is checked.
        d->_disunting = true;
        d->accept();
        EXPECT_EQ(d->error->text().toStdString(), k.kalimat);
        EXPECT_FALSE(d->_done);
        EXPECT_TRUE(h.diterapkan.empty());
        EXPECT_EQ(h.proyek, sebelum);
    }
}

// Every draft carries both faults at once, so a step that refuses shows which finding it answers
// for, and a step that accepts shows that it ignores both.
TEST(WorkflowDialog, FindingsRefuseOnlyTheirSteps) {
    // A soil with no unit weight is a "Materials: " finding; a water table without
    // points a "Water: " finding.
    struct Kasus {
        // The flags say whose finding must block OK on this step. With both false the faulty draft
        // is still applied, so a user can work on loads before the materials are complete.
        const char* key;
        bool materials;
        bool water;
    };
    const Kasus kasus[] = {{"materials", true, false}, {"assign", true, false},   {"layers", true, false},
                           {"geometry", false, false}, {"loads", false, false},   {"analysis", false, false},
                           {"water", false, true},     {"options", false, false}, {"annotations", false, false}};
    for (const Kasus& k : kasus) {
        TuanUji h(kavreno::project::example_project("slope"));
        auto d = h.buka(k.key);
        d->draft["materials"][0]["gamma"] = 0.0;
        d->draft["water"]["type"] = "gwt";
        d->draft["water"]["points"] = Json::array();
        // On the Water page the type is its form's: chosen there, as the user would.
        if (auto* typ = d->findChild<QComboBox*>("input_type"); typ && std::string(k.key) == "water")
            typ->setCurrentIndex(1);
        // The draft was changed behind the dialog's back; this call reports the edit, as a page
        // does, so that accept() has something to apply.
        d->changed();
        d->accept();
        const std::string e = d->error->text().toStdString();
        if (k.materials || k.water) {
            // rfind with position 0 can match only at the start, so this tests the prefix without
            // searching the rest of the text.
            EXPECT_EQ(e.rfind(k.materials ? "Materials: " : "Water: ", 0), 0u) << k.key << ": " << e;
            EXPECT_TRUE(h.diterapkan.empty()) << k.key;
            EXPECT_FALSE(d->_done);
        } else {
            EXPECT_EQ(e, "") << k.key;
            EXPECT_EQ(h.diterapkan.size(), 1u) << k.key;
        }
    }
}

// Once the dialog is closed, a late signal from a form must not redraw the host or run the sync
// hooks, or the cancelled draft would appear again over the restored project.
TEST(WorkflowDialog, CancelRedrawsTheHostsOwnProjectAndLateNotificationsDoNothing) {
    TuanUji h(kavreno::project::example_project("slope"));
    const Json alt = h.proyek;
    auto d = h.buka("options");
    BoundForm* f = form_gamma(*d);
    f->findChild<QLineEdit*>("input_gamma_w")->setText("12");
    d->reject();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    ASSERT_FALSE(h.gambar_sendiri.empty());
    EXPECT_TRUE(h.gambar_sendiri.back());
    EXPECT_EQ(h.proyek, alt);
    const std::size_t n = h.digambar.size();
    f->findChild<QLineEdit*>("input_gamma_w")->setText("13");
    // A hook that leaves a visible trace: if changed() still ran the hooks after closing, the
    // draft would gain the key "late".
    d->_sync.push_back([&d] { d->draft["late"] = true; });
    // Copied after the late setText, so the comparison judges changed() alone and not what the
    // form itself may have written.
    const Json draft = d->draft;
    d->changed();
    EXPECT_EQ(h.digambar.size(), n);
    EXPECT_EQ(d->draft, draft);
    EXPECT_TRUE(h.diterapkan.empty());
}

TEST(WorkflowDialog, FormAndTableGoToTheEndOfTheBody) {
    TuanUji h;
    auto d = h.buka("annotations");
    // The count before adding is the index the next item gets, so the form must land at n and the
    // table at n + 1.
    const int n = d->body->count();
    BoundForm* f = form_gamma(*d);
    EXPECT_EQ(d->body->itemAt(n)->widget(), f);
    EXPECT_EQ(d->body->stretch(n), 0);
    InputTable* t = d->table({col("x", "x", "length")}, [&d]() -> Json& { return d->draft["annotations"]; },
                             [] { return Json{{"x", 0.0}}; });
    EXPECT_EQ(d->body->itemAt(n + 1)->widget(), t);
    // With stretch 1 against the form's 0, the table takes the spare height and the form keeps its
    // own.
    EXPECT_EQ(d->body->stretch(n + 1), 1);
    // The box comes back without a parent and is not placed in the body. The caller has to put it
    // in a layout or delete it, as done below.
    auto [box, lay] = d->_gb("Box");
    EXPECT_EQ(box->title(), "Box");
    EXPECT_EQ(lay->contentsMargins(), QMargins(9, 9, 9, 9));
    EXPECT_EQ(lay->spacing(), 6);
    EXPECT_EQ(box->parentWidget(), nullptr);
    delete box;
}

TEST(WorkflowDialog, DrawButtonPlacementAndTooltip) {
    TuanUji h;
    auto d = h.buka("annotations");
    QPushButton* b = d->tombol_gambar("Trace", "potong");
    EXPECT_EQ(b->text(), "  Trace");
    EXPECT_EQ(b->toolTip().toStdString(), TIP_GAMBAR);
    // Its own left-aligned row at the end of the body.
    EXPECT_EQ(d->body->itemAt(d->body->count() - 1)->widget(), b->parentWidget());
    // addLayout hands the row to the body, so it needs no delete. When a row is given, the button
    // goes straight into it and gets no wrapping widget of its own.
    auto* h_row = new QHBoxLayout;
    d->body->addLayout(h_row);
    QPushButton* c = d->tombol_gambar("Other", "air", h_row, "Own tip");
    EXPECT_EQ(c->toolTip(), "Own tip");
    EXPECT_EQ(h_row->itemAt(h_row->count() - 1)->widget(), c);
}

// Pressing Draw runs the sync hooks, asks the factory for a new row, stores the whole draft with
// the host and ends the dialog with the result GAMBAR. The host can later reopen the same step
// from that record.
TEST(WorkflowDialog, DrawHandsTheSyncedDraftOverAndExecReturnsTwo) {
    TuanUji h;
    auto d = h.buka("annotations");
    // Stands for a page that writes its widgets into the draft only on request. If the hand-over
    // skipped the hooks, such input would be lost while drawing.
    d->_sync.push_back([&d] { d->draft["info"]["notes"] = "synced"; });
    int dibuat = 0;
    QPushButton* b = d->tombol_gambar("Trace", "baru:annotations", nullptr, {}, [&dibuat] {
        ++dibuat;
        return Json{{"type", "line"}, {"n", dibuat}};
    });
    // exec() blocks, so the click is queued beforehand and fires once the dialog's own event loop
    // runs. Naming the button as context drops the click if the button is gone by then.
    QTimer::singleShot(0, b, [b] { b->click(); });
    EXPECT_EQ(d->exec(), GAMBAR);
    ASSERT_TRUE(h.tunda);
    EXPECT_EQ(h.tunda->kunci, "annotations");
    EXPECT_EQ(h.tunda->tujuan, "baru:annotations");
    EXPECT_EQ(h.tunda->awal, h.proyek);
    EXPECT_EQ(h.tunda->draft["info"]["notes"], "synced");
    // The value 1 shows that the factory ran once, at the press and not when the button was made.
    EXPECT_EQ(h.tunda->draft[std::string(kavreno::project::KUNCI_BARU)]["n"], 1);
    ASSERT_TRUE(h.tab);
    EXPECT_EQ(h.tab->first, "annotations");
    // The annotations step has no tab positions to save, yet a record with an empty list is still
    // stored.
    EXPECT_TRUE(h.tab->second.empty());
    EXPECT_TRUE(d->_done);

    // The reopened dialog continues the draft; a second press makes a fresh row.
    const Json draft = h.tunda->draft;
    // Copies are needed because the second press overwrites the host's record that these values
    // came from.
    const Json awal = h.tunda->awal;
    auto e = h.buka("annotations", &draft, &awal);
    EXPECT_FALSE(h.tab);
    QPushButton* b2 = e->tombol_gambar("Trace", "baru:annotations", nullptr, {}, [&dibuat] {
        ++dibuat;
        return Json{{"n", dibuat}};
    });
    b2->click();
    // The reopened draft still carries the row numbered 1. The second press must replace it, or
    // the same row would be used twice.
    EXPECT_EQ(h.tunda->draft[std::string(kavreno::project::KUNCI_BARU)]["n"], 2);
    EXPECT_EQ(e->result(), GAMBAR);
}

// Restoring needs both the same step key and a reopened draft. The first case has a draft but the
// wrong key, the second the right key but no draft; opening clears the record in both, so it
// cannot surface in a later dialog.
TEST(WorkflowDialog, SavedTabsAreUsedOnceBySameStepReopenedOnly) {
    TuanUji h;
    const Json draft = kavreno::project::convert(h.proyek, "SI");
    // Another step, or a fresh opening, drops them unused.
    h.tab = TabKembali{"water", {1}};
    h.buka("annotations", &draft);
    EXPECT_FALSE(h.tab);
    h.tab = TabKembali{"annotations", {1}};
    h.buka("annotations");
    EXPECT_FALSE(h.tab);
}

TEST(WorkflowDialog, DrawWithoutFactoryLeavesNoPendingRow) {
    TuanUji h;
    auto d = h.buka("project");
    QPushButton* b = d->tombol_gambar("Cut", "potong");
    b->click();
    ASSERT_TRUE(h.tunda);
    // Without a factory the key must be absent altogether, not present with null, since contains()
    // would be true for null.
    EXPECT_FALSE(h.tunda->draft.contains(std::string(kavreno::project::KUNCI_BARU)));
    EXPECT_EQ(d->result(), GAMBAR);
}

// Indices are matched to tab widgets with the outer one first and its nested ones after. From {1,
// 2, 5} the outer takes 1, the inner 2, and the 5 finds no widget and is ignored.
TEST(WorkflowDialog, TabsPairByPositionInTheRecursiveOrder) {
    QWidget w;
    auto* lay = new QVBoxLayout(&w);
    auto* luar = new QTabWidget;
    auto* dalam = new QTabWidget;
    for (int i = 0; i < 3; ++i) dalam->addTab(new QWidget, QString::number(i));
    luar->addTab(dalam, "a");
    luar->addTab(new QWidget, "b");
    lay->addWidget(luar);
    std::optional<TabKembali> k = TabKembali{"water", {1, 2, 5}};
    // The key matches, but false says this is a fresh opening, so the record is cleared and the
    // tabs stay where they are.
    pulihkan_tab(&w, k, "water", false);
    EXPECT_FALSE(k);
    EXPECT_EQ(luar->currentIndex(), 0);
    k = TabKembali{"water", {1, 2, 5}};
    pulihkan_tab(&w, k, "loads", true);
    EXPECT_EQ(luar->currentIndex(), 0);
    k = TabKembali{"water", {1, 2, 5}};
    pulihkan_tab(&w, k, "water", true);
    EXPECT_FALSE(k);
    EXPECT_EQ(luar->currentIndex(), 1);
    EXPECT_EQ(dalam->currentIndex(), 2);
    // Fewer indices than tab widgets: only the pairs that exist.
    k = TabKembali{"water", {0}};
    pulihkan_tab(&w, k, "water", true);
    EXPECT_EQ(luar->currentIndex(), 0);
    // The list {0} reaches only the outer widget, so the inner one keeps the 2 from the restore
    // before.
    EXPECT_EQ(dalam->currentIndex(), 2);
}

TEST(WorkflowDialog, MaterialsTakesItsSizeHintLaterAndIsNeverLocked) {
    TuanUji h;
    auto d = h.buka("materials", nullptr, nullptr, AREA);
    d->show();
    const QSize gross(1100, 640);
    // Deliberately larger than the page needs, and set after show(), so that only the delayed
    // resize to the size hint can bring it down again.
    d->resize(gross);
    tunggu(150);
    EXPECT_LT(d->width(), gross.width());
    EXPECT_LT(d->height(), gross.height());
    EXPECT_NE(d->minimumSize(), d->maximumSize());
    d->hide();
}

TEST(WorkflowDialog, MainWindowHostInstallsTheAcceptedDraftAsOneUndoStep) {
    MainWindow w;
    TuanJendela host(w);
    const Json alt = w.proyek_terbuka();
    {
        WorkflowDialog d(host, "project");
        EXPECT_EQ(d.parentWidget(), &w);
        d.findChild<QLineEdit*>("input_name")->setText("Dam");
        d.accept();
    }
    EXPECT_EQ(w.proyek_terbuka()["info"]["name"], "Dam");
    ASSERT_EQ(intip(w).undo_stack.size(), 1u);
    // The undo entry holds the project as it was before the dialog, so one undo takes back the
    // whole step however many fields were edited.
    EXPECT_EQ(*intip(w).undo_stack[0], alt);
    EXPECT_TRUE(w.windowTitle().contains("Dam"));
    // Applying a project equal to the current one must add no undo entry, or undo would have a
    // step with no visible effect.
    terapkan_langkah(w, w.proyek_terbuka());
    EXPECT_EQ(intip(w).undo_stack.size(), 1u);
    // The draw button's hand-over lands in the window's own records.
    WorkflowDialog e(host, "annotations");
    e.tombol_gambar("Cut", "potong")->click();
    ASSERT_TRUE(intip(w)._tunda_gambar);
    EXPECT_EQ(intip(w)._tunda_gambar->kunci, "annotations");
    ASSERT_TRUE(intip(w)._tab_kembali);
    intip(w)._tunda_gambar.reset();
}

TEST(WorkflowDialog, TheWindowHostHandsOutPendingInputOnce) {
    MainWindow w;
    TuanJendela host(w);
    // An editor request is taken only by the page of its own list.
    const int baris = 2;
    intip(w)._edit_tunda = std::make_pair(std::string("anchors"), baris);
    // Asking for another list returns nothing and must also leave the request in place, so the
    // page it is meant for can still collect it.
    EXPECT_FALSE(host.ambil_edit_tunda("surcharges"));
    ASSERT_TRUE(intip(w)._edit_tunda);
    // The result is an optional, so this comparison holds only when a row was really handed out.
    // Taking it clears the record, and the repeated call below comes back empty.
    EXPECT_EQ(host.ambil_edit_tunda("anchors"), baris);
    EXPECT_FALSE(intip(w)._edit_tunda);
    EXPECT_FALSE(host.ambil_edit_tunda("anchors"));
    // The saved tabs are handed out once.
    const TabKembali tab{"water", {1, 0}};
    host.atur_tab_kembali(tab);
    EXPECT_EQ(host.ambil_tab_kembali(), tab);
    EXPECT_FALSE(intip(w)._tab_kembali);
    EXPECT_FALSE(host.ambil_tab_kembali());
}
