// Editors of long texts through the main window: the caret of a long text stands still (and
// an ordinary one blinks), a text beyond what an editor holds is shown by its start,
// read-only, with the sentence saying how to change it, and every character stays in the
// project and its file, typed ones included.
#include "kotak_uji.hpp"
#include "project/core/berkas_proyek.hpp"
#include "project/core/proyek.hpp"
#include "ui/bound/teks_putus.hpp"
#include "ui/bound/teks_sunting.hpp"
#include "ui/cmdline/command_panel.hpp"
#include "ui/cmdline/command_window.hpp"
#include "ui/look/kedip.hpp"
#include "ui/steps/editor_tanah.hpp"
#include "ui/window/main_window.hpp"
#include "ui/skrip_langkah.hpp"
#include "ui/uji_jendela.hpp"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleHints>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

// A text of n characters: one word of "x", or words "xxxx " when `kata`.
std::string teks(std::size_t n, bool kata) {
    std::string s(n, 'x');
    if (kata)
        for (std::size_t i = 4; i < n; i += 5) s[i] = ' ';
    return s;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

// Whether a stored value is exactly the text, told by lengths and the first difference
// rather than by printing texts of megabytes.
testing::AssertionResult sama(const Json& v, const std::string& harap) {
    if (!v.is_string()) return testing::AssertionFailure() << "not a text: " << v.type_name();
    const std::string& s = v.get_ref<const std::string&>();
    if (s == harap) return testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < s.size() && i < harap.size() && s[i] == harap[i]) ++i;
    return testing::AssertionFailure() << s.size() << " bytes instead of " << harap.size() << ", first apart at " << i;
}

// The platform's flash time, which an ordinary caret blinks by.
int asal_kedip() {
    static const int asal = KURSOR_DIAM() ? KURSOR_DIAM()->asal() : QGuiApplication::styleHints()->cursorFlashTime();
    return asal;
}

// The caret's blink timers of an editor: timers of it or of its parts that fire every half
// flash time of the platform.
int timer_kedip(QWidget* ed) {
    const int selang = asal_kedip() / 2;
    QList<QObject*> bagian = ed->findChildren<QObject*>();
    bagian.prepend(ed);
    int n = 0;
    for (QObject* o : bagian)
        for (const auto& t : QAbstractEventDispatcher::instance()->registeredTimers(o))
            if (t.interval == selang) ++n;
    return n;
}

int flash() { return QGuiApplication::styleHints()->cursorFlashTime(); }

// The dialog shown and active, the editor given the focus as a click would.
void fokus(QWidget& dialog, QWidget* ed) {
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ed->setFocus(Qt::MouseFocusReason);
    uji::proses();
    ASSERT_EQ(QApplication::focusWidget(), ed);
}

// The shown sentence under an editor of a dialog, or none.
QString kalimat_di(QWidget& dialog) {
    for (QLabel* l : dialog.findChildren<QLabel*>())
        if (l->property(CATATAN_PANJANG).toBool() && l->isVisible()) return l->text();
    return {};
}

// The soil editor opened from the Materials step on the first soil, `aksi` acting on it.
void edit_tanah(MainWindow& w, const std::function<void(EditorTanah&)>& aksi) {
    atur_jalankan_editor_tanah([&](EditorTanah& e) {
        aksi(e);
        return e.result();
    });
    uji::SkripLangkah s(w);
    s.aksi.push_back([](WorkflowDialog& d) {
        d.t_soil->setCurrentCell(0, 0);
        QPushButton* b = uji::tombol_teks(d, QStringLiteral("Edit Soil"));
        ASSERT_NE(b, nullptr);
        b->click();
        d.accept();
    });
    intip(w).open_step("materials");
    uji::proses();
    atur_jalankan_editor_tanah({});
}

}  // namespace

// Every field of Project Information, each with an ordinary, a long and a long text of words:
// a blink timer and the platform's flash time for the ordinary text, neither for the long ones.
TEST(TeksPanjang, TheCaretOfALongTextStandsStillAndAnOrdinaryOneBlinks) {
    const int asal = asal_kedip();
    ASSERT_GE(asal, 2);  // the platform blinks
    const std::size_t panjang = static_cast<std::size_t>(HURUF_KEDIP) + 1;
    struct Kasus {
        std::string teks;
        bool diam;
    };
    const std::vector<Kasus> kasus{{"Slope A", false}, {teks(panjang, false), true}, {teks(panjang, true), true},
                                   {teks(static_cast<std::size_t>(HURUF_KEDIP), false), false}};
    for (const char* kunci : {"name", "company", "notes", "engineer", "date"}) {
        for (const Kasus& k : kasus) {
            SCOPED_TRACE(std::string(kunci) + " of " + std::to_string(k.teks.size()));
            // Another field with an ordinary text, which the focus moves to afterwards.
            const QString lain_kunci = kunci == std::string("company") ? QStringLiteral("engineer") : QStringLiteral("company");
            Json p = kavreno::project::example_project("slope");
            p["info"][lain_kunci.toStdString()] = "Merunda";
            p["info"][kunci] = k.teks;
            MainWindow w(&p);
            uji::SkripLangkah s(w);
            s.aksi.push_back([&](WorkflowDialog& d) {
                QWidget* ed = d.findChild<QWidget*>(QStringLiteral("input_") + kunci);
                QWidget* lain = d.findChild<QWidget*>(QStringLiteral("input_") + lain_kunci);
                ASSERT_TRUE(ed && lain);
                fokus(d, ed);
                EXPECT_EQ(timer_kedip(ed), k.diam ? 0 : 1);
                EXPECT_EQ(flash(), k.diam ? 0 : asal);
                EXPECT_TRUE(KURSOR_DIAM() && KURSOR_DIAM()->diam() == k.diam);
                // An ordinary look: editable, and no sentence under any field.
                EXPECT_EQ(kalimat_di(d), QString());
                lain->setFocus(Qt::TabFocusReason);
                uji::proses();
                EXPECT_EQ(timer_kedip(lain), 1);
                EXPECT_EQ(timer_kedip(ed), 0);
                EXPECT_EQ(flash(), asal);
                d.reject();
            });
            intip(w).open_step("project");
            EXPECT_EQ(s.dibuka, std::vector<std::string>{"project"});
        }
    }
    EXPECT_EQ(flash(), asal);
}

// A paste of a long text into an ordinary field stops the blink at once; deleting it starts
// it again: a line edit and the notes of Project Information, and the command line's input.
TEST(TeksPanjang, PastingALongTextStopsTheBlinkAndDeletingItStartsItAgain) {
    const int asal = asal_kedip();
    const QString panjang = q(teks(50000, true));
    Json p = kavreno::project::example_project("slope");
    MainWindow w(&p);
    auto periksa = [&](QWidget* ed, const std::function<void()>& tempel, const std::function<void()>& hapus) {
        EXPECT_EQ(timer_kedip(ed), 1);
        tempel();
        uji::proses();
        EXPECT_EQ(timer_kedip(ed), 0);
        EXPECT_EQ(flash(), 0);
        hapus();
        uji::proses();
        EXPECT_EQ(timer_kedip(ed), 1);
        EXPECT_EQ(flash(), asal);
    };
    uji::SkripLangkah s(w);
    s.aksi.push_back([&](WorkflowDialog& d) {
        auto* judul = d.findChild<QLineEdit*>(QStringLiteral("input_name"));
        auto* notes = d.findChild<QPlainTextEdit*>(QStringLiteral("input_notes"));
        ASSERT_TRUE(judul && notes);
        fokus(d, judul);
        periksa(judul, [&] { judul->insert(panjang); }, [&] { judul->clear(); });
        fokus(d, notes);
        periksa(notes, [&] { notes->insertPlainText(panjang); }, [&] { notes->clear(); });
        d.reject();
    });
    intip(w).open_step("project");
    ASSERT_EQ(s.dibuka.size(), 1u);

    intip(w).toggle_command_line(true);
    auto* cw = static_cast<cmdline::CommandWindow*>(intip(w).cmd_window);
    ASSERT_NE(cw, nullptr);
    QLineEdit* input = cw->panel->input;
    fokus(*cw, input);
    periksa(input, [&] { input->insert(panjang); }, [&] { input->clear(); });
    cw->close();
}

// A field holds more characters than Qt's line edit takes by default (32767): a long paste
// lands whole, and what is typed at the end of a long text lands with every character before
// it. Project Information's title, company and notes, and the name of a soil in its editor.
TEST(TeksPanjang, AnEditableLongFieldIsReadBackWholeWithWhatIsTyped) {
    const std::string judul = teks(40000, false), notes = teks(40000, true), tempel = teks(50000, true) + "\u00e9";
    Json p = kavreno::project::example_project("slope");
    p["info"]["name"] = judul;
    p["info"]["company"] = "";
    p["info"]["notes"] = notes;
    MainWindow w(&p);
    // A paste from the clipboard, with the keys a user presses.
    auto tempelkan = [&](QWidget* ed) {
        QGuiApplication::clipboard()->setText(q(tempel));
        QTest::keyClick(ed, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
    };
    {
        uji::SkripLangkah s(w);
        s.aksi.push_back([&](WorkflowDialog& d) {
            auto* le = d.findChild<QLineEdit*>(QStringLiteral("input_name"));
            auto* firma = d.findChild<QLineEdit*>(QStringLiteral("input_company"));
            auto* te = d.findChild<QPlainTextEdit*>(QStringLiteral("input_notes"));
            ASSERT_TRUE(le && firma && te);
            EXPECT_FALSE(le->isReadOnly());
            EXPECT_FALSE(te->isReadOnly());
            EXPECT_TRUE(le->text() == q(judul));
            fokus(d, le);
            le->end(false);
            QTest::keyClicks(le, "ab");
            fokus(d, firma);
            tempelkan(firma);
            fokus(d, te);
            te->moveCursor(QTextCursor::End);
            QTest::keyClicks(te, "cd");
            EXPECT_EQ(kalimat_di(d), QString());
            d.accept();
        });
        intip(w).open_step("project");
    }
    EXPECT_TRUE(sama(w.proyek_terbuka()["info"]["name"], judul + "ab"));
    EXPECT_TRUE(sama(w.proyek_terbuka()["info"]["company"], tempel));
    EXPECT_TRUE(sama(w.proyek_terbuka()["info"]["notes"], notes + "cd"));

    edit_tanah(w, [&](EditorTanah& e) {
        auto* le = e.findChild<QLineEdit*>(QStringLiteral("input_name"));
        ASSERT_NE(le, nullptr);
        fokus(e, le);
        tempelkan(le);
        e.accept();
    });
    EXPECT_TRUE(sama(w.proyek_terbuka()["materials"][0]["name"], tempel));
}

// A text of more characters than an editor holds: the field shows its start as the views
// do, read-only, the sentence under it says how to change it, typing changes nothing, and
// OK keeps the stored text whole, in the project and in the saved file, while the other
// fields are edited as usual. Five million letters, and one character past the limit in
// words, in the title, the notes and a soil's name.
TEST(TeksPanjang, ATextBeyondAnEditorShowsItsStartReadOnlyAndStaysWhole) {
    struct Kasus {
        const char* kunci;
        std::string teks;
    };
    const std::vector<Kasus> kasus{{"name", teks(5000000, false)},
                                   {"notes", teks(HURUF_SUNTING + 1, true)},
                                   {"company", teks(HURUF_SUNTING + 1, false)}};
    KotakTercatat kotak;  // a refused save is recorded, never waits for a user
    for (const Kasus& k : kasus) {
        SCOPED_TRACE(k.kunci);
        Json p = kavreno::project::example_project("slope");
        p["info"][k.kunci] = k.teks;
        MainWindow w(&p);
        const QString utuh = q(k.teks);
        {
            uji::SkripLangkah s(w);
            s.aksi.push_back([&](WorkflowDialog& d) {
                QWidget* ed = d.findChild<QWidget*>(QStringLiteral("input_") + k.kunci);
                ASSERT_NE(ed, nullptr);
                fokus(d, ed);
                EXPECT_EQ(kalimat_di(d), QStringLiteral("This text of ") + QString::number(k.teks.size()) +
                                             QStringLiteral(" characters is too long to edit here and is kept "
                                                            "whole. To change it, type in the command line: set "
                                                            "info.") +
                                             k.kunci + QStringLiteral(" <new text>"));
                QTest::keyClicks(ed, "zz");
                if (auto* le = qobject_cast<QLineEdit*>(ed)) {
                    EXPECT_TRUE(le->isReadOnly());
                    EXPECT_EQ(le->text(), potong_tampil(utuh));
                    EXPECT_EQ(le->cursorPosition(), 0);
                } else {
                    auto* te = qobject_cast<QPlainTextEdit*>(ed);
                    ASSERT_NE(te, nullptr);
                    EXPECT_TRUE(te->isReadOnly());
                    EXPECT_EQ(te->toPlainText(), potong_tampil(utuh));
                }
                EXPECT_EQ(timer_kedip(ed), 0);
                auto* lain = d.findChild<QLineEdit*>(QStringLiteral("input_engineer"));
                EXPECT_FALSE(lain->isReadOnly());
                lain->setText(QStringLiteral("E. Ng"));
                d.accept();
            });
            intip(w).open_step("project");
        }
        EXPECT_TRUE(sama(w.proyek_terbuka()["info"][k.kunci], k.teks));
        EXPECT_EQ(w.proyek_terbuka()["info"]["engineer"], "E. Ng");
        QTemporaryDir dir;
        uji::PenanyaUji penanya("", dir.path().toStdString());
        ASSERT_TRUE(intip(w).save_file(true));
        ASSERT_TRUE(intip(w).current_file.has_value());
        EXPECT_TRUE(sama(kavreno::project::load_project(*intip(w).current_file)["info"][k.kunci], k.teks));
    }
    EXPECT_TRUE(kotak.kotak.empty());

    // A form's text field: the soil's name.
    const std::string nama = teks(HURUF_SUNTING + 1, true);
    Json p = kavreno::project::example_project("slope");
    p["materials"][0]["name"] = nama;
    MainWindow w(&p);
    edit_tanah(w, [&](EditorTanah& e) {
        auto* le = e.findChild<QLineEdit*>(QStringLiteral("input_name"));
        ASSERT_NE(le, nullptr);
        fokus(e, le);
        EXPECT_TRUE(le->isReadOnly());
        EXPECT_EQ(le->text(), potong_tampil(q(nama)));
        EXPECT_EQ(kalimat_di(e), QStringLiteral("This text of 100001 characters is too long to edit here and is kept "
                                                "whole. To change it, use the edit or set command of the command line."));
        QTest::keyClicks(le, "zz");
        e.accept();
    });
    EXPECT_TRUE(sama(w.proyek_terbuka()["materials"][0]["name"], nama));
}
