#include "ui/look/klik.hpp"
#include "ui/look/masukan.hpp"
#include "ui/look/tema.hpp"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace kavreno::ui;

namespace {

// A shown, active window with two line edits.
struct Jendela {
    QWidget w;
    QLineEdit* a;
    QLineEdit* b;
    Jendela(const QString& ta, const QString& tb) {
        auto* v = new QVBoxLayout(&w);
        a = new QLineEdit(ta);
        b = new QLineEdit(tb);
        v->addWidget(a);
        v->addWidget(b);
        w.show();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
};

void klik(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, w->height() / 2));
    QCoreApplication::processEvents();
}

}  // namespace

TEST(FirstClick, InstallersRunOnce) {
    F* f = FILTER_KLIK();
    ASSERT_NE(f, nullptr);
    pasang_klik_pilih_semua(qApp);
    EXPECT_EQ(FILTER_KLIK(), f);
    QObject* fc = qApp->property("_kavreno_first_click").value<QObject*>();
    ASSERT_NE(fc, nullptr);
    install(qApp);
    EXPECT_EQ(qApp->property("_kavreno_first_click").value<QObject*>(), fc);
}

TEST(FirstClick, ClickIntoAFieldReplacesItsValue) {
    Jendela j("0", "12.5");
    j.a->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    klik(j.b);
    ASSERT_TRUE(j.b->hasFocus());
    EXPECT_EQ(j.b->selectedText(), "12.5");
    QTest::keyClicks(j.b, "3");
    EXPECT_EQ(j.b->text(), "3");
    klik(j.b);  // the mark is gone: the second click places the caret
    EXPECT_FALSE(j.b->hasSelectedText());
}

TEST(FirstClick, TabThenClickThenType) {
    Jendela j("7", "0");
    j.a->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    QTest::keyClick(j.a, Qt::Key_Tab);
    QCoreApplication::processEvents();
    ASSERT_TRUE(j.b->hasFocus());
    EXPECT_TRUE(j.b->property(MARK).toBool());
    klik(j.b);
    QTest::keyClicks(j.b, "5");
    EXPECT_EQ(j.b->text(), "5");
}

TEST(FirstClick, KeyBeforeClickPlacesTheCaret) {
    Jendela j("7", "40");
    j.a->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    QTest::keyClick(j.a, Qt::Key_Tab);
    QTest::keyClick(j.b, Qt::Key_End);
    QCoreApplication::processEvents();
    EXPECT_FALSE(j.b->property(MARK).toBool());
    klik(j.b);
    EXPECT_FALSE(j.b->hasSelectedText());
}

TEST(FirstClick, SpinBoxComboAndReadOnly) {
    QWidget w;
    auto* v = new QVBoxLayout(&w);
    auto* first = new QLineEdit("1");
    auto* sb = new QSpinBox;
    auto* ro = new QLineEdit("9");
    ro->setReadOnly(true);
    auto* cb = new QComboBox;
    cb->setEditable(true);
    auto* fixed = new QComboBox;
    for (QWidget* x : {static_cast<QWidget*>(first), static_cast<QWidget*>(sb), static_cast<QWidget*>(ro),
                       static_cast<QWidget*>(cb), static_cast<QWidget*>(fixed)})
        v->addWidget(x);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    sb->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(text_box(sb)->property(MARK).toBool());
    ro->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(ro->property(MARK).toBool());
    cb->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(cb->lineEdit()->property(MARK).toBool());
    EXPECT_EQ(text_box(fixed), nullptr);
    EXPECT_EQ(text_box(&w), nullptr);
}

TEST(FirstClick, CellEditorsAreNotMarked) {
    // A table inside a window: its cell editor is left alone. A table that is itself the
    // window: the walk stops there, so its editor is marked like any other field.
    for (bool sendiri : {false, true}) {
        QWidget w;
        auto* t = new QTableWidget(2, 2, sendiri ? nullptr : &w);
        t->setItem(0, 0, new QTableWidgetItem("3.5"));
        QWidget* win = sendiri ? static_cast<QWidget*>(t) : &w;
        win->show();
        QApplication::setActiveWindow(win);
        ASSERT_TRUE(QTest::qWaitForWindowActive(win));
        t->setCurrentCell(0, 0);
        t->editItem(t->item(0, 0));
        QCoreApplication::processEvents();
        auto* ed = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(ed, nullptr);
        EXPECT_EQ(in_item_view(ed), !sendiri);
        EXPECT_EQ(ed->property(MARK).toBool(), sendiri);
        if (sendiri) delete t;
    }
}

// Focus from the program or the keyboard queues a selection of the whole text; a key
// that reaches the field before it runs (the key that opened a cell editor, or one typed
// ahead) is the user's text, and the next key adds to it instead of replacing it.
TEST(FirstClick, AQueuedSelectionGivesWayToAKeyTypedBeforeIt) {
    const struct {
        bool angka;
        Qt::FocusReason alasan;
    } kasus[] = {{false, Qt::OtherFocusReason}, {false, Qt::TabFocusReason}, {true, Qt::TabFocusReason},
                 {true, Qt::ShortcutFocusReason}};
    for (const auto& k : kasus) {
        QWidget w;
        auto* v = new QVBoxLayout(&w);
        auto* lain = new QLineEdit;
        QLineEdit* box = k.angka ? new NumericLineEdit(QString(), nullptr, 0.0) : new QLineEdit;
        v->addWidget(lain);
        v->addWidget(box);
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        box->setText("10");
        box->setFocus(k.alasan);
        box->selectAll();  // as a view selects the text of the editor it opens
        QTest::keyClick(box, Qt::Key_1);
        QTest::qWait(30);
        EXPECT_FALSE(box->hasSelectedText()) << k.angka << " " << k.alasan;
        QTest::keyClick(box, Qt::Key_2);
        EXPECT_EQ(box->text(), "12") << k.angka << " " << k.alasan;
        // With no key in between, the focus still selects the whole text.
        lain->setFocus(Qt::OtherFocusReason);
        box->setFocus(k.alasan);
        QTest::qWait(30);
        EXPECT_EQ(box->selectedText(), "12") << k.angka << " " << k.alasan;
    }
}

TEST(Interaction, AltShowsUnderlinesForGood) {
    QPushButton b("&Apply");
    b.show();
    EXPECT_EQ(b.style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, &b), 0);
    QTest::keyClick(&b, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(b.style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, &b), 1);
    QStyle* s = QApplication::style();
    MnemonicStyle* m = MNEMONIC_STYLE();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->styleHint(QStyle::SH_UnderlineShortcut), 1);
    _install_mnemonic_style();  // a second call changes nothing
    EXPECT_EQ(QApplication::style(), s);
    EXPECT_EQ(MNEMONIC_STYLE(), m);
}

TEST(Interaction, WheelOverUnfocusedSpinBoxMovesNothing) {
    QScrollArea area;
    auto* inner = new QWidget;
    auto* v = new QVBoxLayout(inner);
    auto* focus = new QLineEdit;
    auto* sb = new QSpinBox;
    sb->setValue(5);
    v->addWidget(focus);
    v->addWidget(sb);
    v->addSpacing(2000);
    area.setWidget(inner);
    area.resize(300, 200);
    area.show();
    QApplication::setActiveWindow(&area);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    area.verticalScrollBar()->setValue(0);
    focus->setFocus();
    auto roda = [&] {
        const QPointF p(sb->width() / 2.0, sb->height() / 2.0);
        QWheelEvent e(p, sb->mapToGlobal(p), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(sb, &e);
    };
    roda();
    EXPECT_EQ(sb->value(), 5);
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
    sb->setFocus();
    roda();
    EXPECT_NE(sb->value(), 5);  // a focused spin box takes the wheel as usual
}
