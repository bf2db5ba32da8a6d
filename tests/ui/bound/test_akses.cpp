/*
 * Checks the accessibility pass over real Qt widgets: cleaning label text, choosing an accessible
 * name, choosing a dialog's default button, and moving the keyboard focus to a table. The text and
 * name rules are first tested as plain functions on strings and rectangles, then the same rules
 * run over a dialog that has been laid out. The last test reaches the pass through install, which
 * works on shown windows once the event loop turns. The widgets need a running QApplication, and
 * tests that depend on positions or deferred work must show the window and process events before
 * they look.
 */
#include "ui/bound/akses.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace kavreno::ui::akses;

namespace {

// The dialog is the parent and therefore owns the button, so callers keep a plain pointer. Buttons
// enter the layout in call order.
QPushButton* tombol(QDialog& d, QVBoxLayout* v, const QString& text) {
    auto* b = new QPushButton(text, &d);
    v->addWidget(b);
    return b;
}

}  // namespace

// The two cleaners treat ampersands differently. For "Save && close", _teks_bersih reads the
// doubled sign as one literal ampersand, while _teks_tombol drops both signs and leaves two spaces
// between the words. Case is kept, so "Ok" does not become "OK". A text made only of a colon or of
// empty tags comes out empty.
TEST(Akses, CleanedTexts) {
    const std::vector<std::pair<QString, QString>> cases{
        {"&Unit weight:", "Unit weight"}, {"Save && close", "Save & close"}, {"<b>Depth (m) :</b>", "Depth (m)"},
        {"&Name::", "Name"},              {":", ""},                         {"<i></i>", ""},
        {"Two\nlines  here", "Two lines here"}};
    for (const auto& [in, want] : cases) EXPECT_EQ(_teks_bersih(in), want) << in.toStdString();
    QPushButton ok("&OK"), spasi(" OK "), kecil("Ok"), ganda("Save && close");
    EXPECT_EQ(_teks_tombol(&ok), "OK");
    EXPECT_EQ(_teks_tombol(&spasi), "OK");
    EXPECT_EQ(_teks_tombol(&kecil), "Ok");
    EXPECT_EQ(_teks_tombol(&ganda), "Save  close");
}

// Each case passes the field's rectangle, the candidate labels, the container's title, whether the
// field is an item view, whether the window is a dialog, and the window title. An empty result
// means that no name was found.
TEST(Akses, NameFromLabelsAndTitles) {
    const QRect r(100, 50, 120, 24);  // left 100, top 50, bottom 73
    // QRect's right edge is left + width - 1, so with width 60 a left of kanan - 59 puts the
    // label's last column exactly at kanan.
    auto kiri_di = [&](int kanan) { return CalonLabel{QRect(kanan - 59, 50, 60, 24), "Left", true}; };
    // With height 20 the bottom row lies 19 below the top, so the label ends at 50 - jarak and the
    // field's top is exactly jarak below it.
    auto atas_di = [&](int jarak) { return CalonLabel{QRect(100, 50 - jarak - 19, 80, 20), "Above", true}; };
    // A label on the left may reach up to 6 pixels into the field: a right edge at 106 still names
    // it, one at 107 does not.
    EXPECT_EQ(pilih_nama(r, {kiri_di(r.left() + 6)}, "", false, false, ""), "Left");
    EXPECT_EQ(pilih_nama(r, {kiri_di(r.left() + 7)}, "", false, false, ""), "");
    // The reach upwards ends at 44 pixels between the label's bottom and the field's top.
    EXPECT_EQ(pilih_nama(r, {atas_di(44)}, "", false, false, ""), "Above");
    EXPECT_EQ(pilih_nama(r, {atas_di(45)}, "", false, false, ""), "");
    // The nearer label on the left wins; equal distances keep the earlier one.
    EXPECT_EQ(pilih_nama(r, {CalonLabel{QRect(0, 50, 30, 24), "Far", true}, kiri_di(98)}, "", false, false, ""), "Left");
    // Vertical overlap below 0.4 of the smaller height (8 of 20 and 24) is no label.
    EXPECT_EQ(pilih_nama(r, {CalonLabel{QRect(40, 66, 50, 20), "Low", true}}, "", false, false, ""), "");
    // One pixel higher, the label shares rows 65 to 73 with the field, which is enough.
    EXPECT_EQ(pilih_nama(r, {CalonLabel{QRect(40, 65, 50, 20), "Low", true}}, "", false, false, ""), "Low");
    // A short text above is passed over for the container, then the dialog title.
    CalonLabel x = atas_di(4);
    x.teks = "x";
    EXPECT_EQ(pilih_nama(r, {x}, "Soil", false, false, ""), "Soil");
    // The window title is trimmed, and it counts only when the window is a dialog; the next case
    // passes false and gets no name.
    EXPECT_EQ(pilih_nama(r, {x}, "", false, true, " Options "), "Options");
    EXPECT_EQ(pilih_nama(r, {x}, "", false, false, "Main"), "");
    // A check box above names nothing; one on the left does.
    CalonLabel cb = atas_di(4);
    cb.label = false;
    EXPECT_EQ(pilih_nama(r, {cb}, "", false, false, ""), "");
    EXPECT_EQ(pilih_nama(r, {CalonLabel{QRect(0, 50, 95, 24), "Use", false}}, "", false, false, ""), "Use");
    // A label above must share a column of pixels.
    EXPECT_EQ(pilih_nama(r, {CalonLabel{QRect(0, 20, 101, 20), "Side", true}}, "", false, false, ""), "");
    // An item view takes its container's title before any label.
    EXPECT_EQ(pilih_nama(r, {kiri_di(98)}, "Points", true, true, "D"), "Points");
}

// Runs the pass once over a dialog in which each field has a different source for its name, then
// runs it again to show that named widgets are left alone.
TEST(Akses, NamingPassOverADialog) {
    QDialog d;
    d.setWindowTitle("Soil editor");
    auto* v = new QVBoxLayout(&d);
    auto* form = new QFormLayout;
    auto* uw = new QLineEdit;
    auto* lab = new QLabel("&Unit weight:");
    // addRow with a ready-made label sets no buddy, unlike the overload that takes a string, so
    // this field has to be named from the label's position.
    form->addRow(lab, uw);
    auto* buddy_label = new QLabel("&Cohesion:");
    auto* co = new QLineEdit;
    buddy_label->setBuddy(co);
    form->addRow(buddy_label, co);
    v->addLayout(form);
    auto* box = new QGroupBox("&Points");
    auto* bv = new QHBoxLayout(box);
    bv->addWidget(new QLabel("Table beside"));
    auto* t = new QTableWidget(4, 4);
    t->setHorizontalHeaderLabels({"<b>Soil</b>", "x", "y", ""});
    // The fourth header item has no text, so the cell widget below it falls back to the column's
    // number, counted from 1.
    t->setHorizontalHeaderItem(3, new QTableWidgetItem(QString()));
    auto* c1 = new QComboBox;
    auto* c2 = new QSpinBox;
    t->setCellWidget(2, 0, c1);
    t->setCellWidget(2, 3, c2);
    bv->addWidget(t);
    v->addWidget(box);
    auto* leer = new QLineEdit;
    // The gap is wider than the 44 pixels a label above may be away, which leaves only the
    // dialog's title for this field.
    v->addSpacing(60);
    v->addWidget(leer);
    d.resize(700, 500);
    d.show();
    // Names depend on where the widgets lie, so the layout must have placed them before the pass
    // runs.
    QApplication::processEvents();
    const int n = beri_nama(&d);
    EXPECT_EQ(uw->accessibleName(), "Unit weight");
    EXPECT_EQ(co->accessibleName(), "");  // announced through its buddy label, not renamed
    EXPECT_EQ(t->accessibleName(), "Points");
    // The header's tags are stripped and the row is counted from 1: the widget in row index 2 is
    // announced as row 3.
    EXPECT_EQ(c1->accessibleName(), "Soil, row 3");
    EXPECT_EQ(c2->accessibleName(), "Column 4, row 3");
    // The line edit inside the spin box and the table's viewport are inner parts of a named
    // widget; they get no name and are not counted.
    EXPECT_EQ(c2->findChild<QLineEdit*>()->accessibleName(), "");
    EXPECT_EQ(t->viewport()->accessibleName(), "");
    EXPECT_EQ(leer->accessibleName(), "Soil editor");
    // The five are uw, the table, c1, c2 and leer.
    EXPECT_EQ(n, 5);
    EXPECT_EQ(beri_nama(&d), 0);
    EXPECT_EQ(beri_nama(nullptr), 0);
}

// selaraskan_default returns the text of the button it made the default, or an empty string when
// it made none. Each block builds its own dialog, because the result depends on the buttons and
// fields found in it.
TEST(Akses, DefaultButtons) {
    {
        QDialog d;
        auto* v = new QVBoxLayout(&d);
        QPushButton* side = tombol(d, v, "Help");
        v->addWidget(new QLineEdit);
        auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        v->addWidget(box);
        // The wrong button starts as the default, so the pass has to take that away as well as
        // give it to OK. The old default keeps its autoDefault flag.
        side->setDefault(true);
        EXPECT_EQ(selaraskan_default(&d), "OK");
        EXPECT_TRUE(box->button(QDialogButtonBox::Ok)->isDefault());
        EXPECT_FALSE(side->isDefault());
        EXPECT_TRUE(side->autoDefault());
    }
    for (const auto& [buttons, want] :
         std::vector<std::pair<QDialogButtonBox::StandardButtons, QString>>{
             {QDialogButtonBox::Yes | QDialogButtonBox::No, "&Yes"},
             {QDialogButtonBox::Apply | QDialogButtonBox::Close, "Apply"}}) {
        QDialog d;
        auto* v = new QVBoxLayout(&d);
        v->addWidget(new QLineEdit);
        v->addWidget(new QDialogButtonBox(buttons));
        // The ampersand is removed from the expected text because the returned text carries no
        // mnemonic.
        EXPECT_EQ(selaraskan_default(&d), QString(want).remove('&'));
    }
    {
        // No box: Apply then OK, OK wins; a disabled main button still does.
        QDialog d;
        auto* v = new QVBoxLayout(&d);
        tombol(d, v, "Apply");
        QPushButton* ok = tombol(d, v, "OK");
        ok->setEnabled(false);
        EXPECT_EQ(tombol_utama(&d), ok);
        EXPECT_EQ(selaraskan_default(&d), "OK");
        EXPECT_TRUE(ok->isDefault());
    }
    {
        // A viewer gets Close; with an editable field nothing is the default.
        QDialog d;
        auto* v = new QVBoxLayout(&d);
        auto* view = new QTextEdit;
        view->setReadOnly(true);
        v->addWidget(view);
        auto* ro = new QLineEdit;
        ro->setReadOnly(true);
        v->addWidget(ro);
        auto* box = new QDialogButtonBox(QDialogButtonBox::Close);
        v->addWidget(box);
        EXPECT_EQ(selaraskan_default(&d), "Close");
        EXPECT_TRUE(box->button(QDialogButtonBox::Close)->isDefault());
        // One editable field is enough to reverse the result: Close would now discard input on
        // Enter, so the pass also takes back the default it gave before.
        v->addWidget(new QLineEdit);
        EXPECT_TRUE(_ada_isian(&d));
        EXPECT_EQ(selaraskan_default(&d), "");
        EXPECT_FALSE(box->button(QDialogButtonBox::Close)->isDefault());
    }
    {
        // A main button without autoDefault: nothing is the default, its flags stay.
        QDialog d;
        auto* v = new QVBoxLayout(&d);
        v->addWidget(new QLineEdit);
        QPushButton* side = tombol(d, v, "Browse");
        QPushButton* ok = tombol(d, v, "OK");
        ok->setAutoDefault(false);
        side->setDefault(true);
        EXPECT_EQ(selaraskan_default(&d), "");
        EXPECT_FALSE(side->isDefault());
        EXPECT_FALSE(ok->isDefault());
        EXPECT_FALSE(ok->autoDefault());
        EXPECT_TRUE(side->autoDefault());
    }
    {
        QMessageBox mb;
        mb.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        // Cancel is chosen on purpose, since the pass would prefer OK in an ordinary dialog; a
        // message box must keep its own choice.
        mb.setDefaultButton(QMessageBox::Cancel);
        EXPECT_EQ(selaraskan_default(&mb), "");
        EXPECT_TRUE(qobject_cast<QPushButton*>(mb.button(QMessageBox::Cancel))->isDefault());
        QMainWindow w;
        EXPECT_EQ(selaraskan_default(&w), "");
        QDialog kosong;
        EXPECT_EQ(selaraskan_default(&kosong), "");
    }
}

// The keyboard goes to the table whose current cell is framed only while it is on no
// input: a table hidden, disabled, without a current cell or refusing the focus keeps none.
TEST(Akses, KeyboardToTheFramedTable) {
    // Where the focus sits before the call: on the OK button, in the line edit, or nowhere.
    enum class Fokus { Tombol, Isian, Tidak };
    struct Kasus {
        const char* nama;
        Fokus fokus;
        bool sel, tampak, aktif, bisa_fokus;
        bool pindah;
    };
    // The columns after the focus are: has a current cell, visible, enabled, accepts focus, and
    // the expected move. From the third row on, exactly one condition differs from the first row.
    const Kasus kasus[] = {
        {"on OK", Fokus::Tombol, true, true, true, true, true},
        {"on nothing", Fokus::Tidak, true, true, true, true, true},
        {"on a field", Fokus::Isian, true, true, true, true, false},
        {"no current cell", Fokus::Tombol, false, true, true, true, false},
        {"table hidden", Fokus::Tombol, true, false, true, true, false},
        {"table disabled", Fokus::Tombol, true, true, false, true, false},
        {"table takes no focus", Fokus::Tombol, true, true, true, false, false},
    };
    for (const Kasus& k : kasus) {
        SCOPED_TRACE(k.nama);
        QDialog d;
        auto* v = new QVBoxLayout(&d);
        auto* le = new QLineEdit;
        le->setFocusPolicy(k.fokus == Fokus::Tidak ? Qt::NoFocus : Qt::StrongFocus);
        v->addWidget(le);
        auto* t = new QTableWidget(2, 2);
        v->addWidget(t);
        auto* box = new QDialogButtonBox(QDialogButtonBox::Ok);
        v->addWidget(box);
        if (k.sel) t->setCurrentCell(0, 1);
        t->setVisible(k.tampak);
        t->setEnabled(k.aktif);
        if (!k.bisa_fokus) t->setFocusPolicy(Qt::NoFocus);
        QPushButton* ok = box->button(QDialogButtonBox::Ok);
        if (k.fokus == Fokus::Tidak) ok->setFocusPolicy(Qt::NoFocus);
        d.show();
        if (k.fokus == Fokus::Tombol) ok->setFocus();
        if (k.fokus == Fokus::Isian) le->setFocus();
        // Showing the dialog may hand the focus to the table itself, which would hide whether the
        // call moved it, so it is cleared first.
        if (k.fokus == Fokus::Tidak && d.focusWidget()) d.focusWidget()->clearFocus();
        QWidget* sebelum = d.focusWidget();
        EXPECT_EQ(fokus_ke_tabel(&d), k.pindah);
        // When no move is expected, the focus must still be on the widget that had it before,
        // which may be none.
        EXPECT_EQ(d.focusWidget(), k.pindah ? static_cast<QWidget*>(t) : sebelum);
    }
    // Neither a main window nor a message box is changed.
    QMessageBox mb;
    // The table has a current cell and would qualify in a plain dialog, so only the kind of window
    // rules it out.
    auto* t = new QTableWidget(2, 2, &mb);
    t->setCurrentCell(0, 0);
    EXPECT_EQ(tabel_terbingkai(&mb), nullptr);
    QMainWindow mw;
    auto* t2 = new QTableWidget(2, 2);
    mw.setCentralWidget(t2);
    t2->setCurrentCell(0, 0);
    EXPECT_EQ(tabel_terbingkai(&mw), nullptr);
}

// A null application is accepted, and installing twice still leaves a single helper object under
// qApp, so a window does not get two passes. The helper is not removed here and stays for whatever
// runs later in the same process.
TEST(Akses, InstallRunsOnePassPerShownWindow) {
    install(nullptr);
    install(qApp);
    install(qApp);
    EXPECT_EQ(qApp->findChildren<QObject*>("_kavreno_akses", Qt::FindDirectChildrenOnly).size(), 1);
    QDialog d;
    d.setWindowTitle("Run");
    auto* v = new QVBoxLayout(&d);
    auto* le = new QLineEdit;
    v->addWidget(le);
    QPushButton* side = tombol(d, v, "Help");
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok);
    v->addWidget(box);
    d.show();
    // The pass is deferred until the event loop turns, so neither the name nor the default button
    // can be checked right after show.
    QApplication::processEvents();
    EXPECT_EQ(le->accessibleName(), "Run");
    EXPECT_TRUE(box->button(QDialogButtonBox::Ok)->isDefault());
    EXPECT_FALSE(side->isDefault());
    // A window shown and destroyed before the loop turns gets no pass and no error.
    auto* kurz = new QDialog;
    kurz->show();
    delete kurz;
    QApplication::processEvents();
}
