// The project information, annotations and options pages and the shared page helpers.
#include "tuan_uji.hpp"

#include "project/halaman/gambar_objek.hpp"
#include "project/core/kotak.hpp"
#include "project/core/units.hpp"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

// Walks every descendant widget in findChildren order and returns the first whose dynamic type is
// InputTable, or null when there is none. The dynamic_cast relies on C++ runtime type information,
// so this search does not depend on Qt meta-object data for that class.
InputTable* tabel(QWidget* d) {
    for (QWidget* w : d->findChildren<QWidget*>())
        if (auto* t = dynamic_cast<InputTable*>(w)) return t;
    return nullptr;
}

std::string ringkas(TuanUji& h) {
    auto d = h.buka("options");
    return d->opt_summary->text().toStdString();
}

// Builds a project with the given verification method but without the settings that go with it.
// The page then has to supply the defaults itself, which MethodologyLines checks in the draft.
Json proyek_opsi(const char* ver) {
    Json p = kavreno::project::new_project();
    p["options"]["verification"] = ver;
    p["options"].erase("lrfd");
    p["options"].erase("cn");
    p["options"].erase("water_factor");
    return p;
}

}  // namespace

TEST(ProjectPage, TextsAreStoredAsTypedWithoutRedraw) {
    Json p = kavreno::project::new_project();
    p["info"]["part"] = "P-7";
    p["info"]["number"] = "42";
    p["info"]["customer"] = "C";
    // A missing key, unlike an empty one, must still give an empty input, and typing into that
    // input must create the key.
    p["info"].erase("company");
    TuanUji h(p);
    auto d = h.buka("project");
    auto* name = d->findChild<QLineEdit*>("input_name");
    auto* company = d->findChild<QLineEdit*>("input_company");
    auto* notes = d->findChild<QPlainTextEdit*>("input_notes");
    auto* date = d->findChild<QLineEdit*>("input_date");
    ASSERT_TRUE(name && company && notes && date && d->findChild<QLineEdit*>("input_engineer"));
    EXPECT_EQ(company->text(), "");
    EXPECT_EQ(date->placeholderText(), "YYYY-MM-DD");
    EXPECT_EQ(notes->height(), 74);
    // One label for each of the five inputs looked up above. The part, number and customer values
    // set earlier have no label here and must simply survive OK.
    EXPECT_EQ(d->findChildren<QLabel*>("FieldLabel").size(), 5);
    name->setText("  Dam  ");
    company->setText("Firm");
    notes->setPlainText("one\ntwo");
    // The placeholder suggests another date format, yet the text must reach the applied project
    // exactly as typed, with no parsing or reordering.
    date->setText("17.12.2026");
    EXPECT_EQ(d->draft["info"]["name"], "  Dam  ");
    EXPECT_EQ(d->draft["info"]["company"], "Firm");
    EXPECT_EQ(d->draft["info"]["notes"], "one\ntwo");
    // Four edits have reached the draft by now, and none of them may have asked for a redraw or
    // left an entry in _sync.
    EXPECT_TRUE(h.digambar.empty());
    EXPECT_TRUE(d->_sync.empty());
    d->accept();
    // ASSERT rather than EXPECT, because the next line indexes element 0 and would read past an
    // empty list.
    ASSERT_EQ(h.diterapkan.size(), 1u);
    const Json& info = h.diterapkan[0]["info"];
    EXPECT_EQ(info["date"], "17.12.2026");
    EXPECT_EQ(info["part"], "P-7");
    EXPECT_EQ(info["number"], "42");
    EXPECT_EQ(info["customer"], "C");
}

TEST(ProjectPage, NotesWrapAtWordsAndALongerWordRunsOn) {
    // Broken anywhere, a word of many letters would be searched to its end again for each
    // of its lines: the editor breaks lines between words only.
    const std::string kata(3000, 'x');
    const std::string kalimat = "Illustrative input; verify the site parameters before the design is approved by the engineer.";
    for (const std::string& teks : {kata, kalimat}) {
        Json p = kavreno::project::new_project();
        p["info"]["notes"] = teks;
        TuanUji h(p);
        auto d = h.buka("project");
        // Line breaks depend on the width of the editor, so the dialog is shown and its events
        // processed before the text layout is examined.
        d->show();
        QApplication::processEvents();
        auto* notes = d->findChild<QPlainTextEdit*>("input_notes");
        ASSERT_NE(notes, nullptr);
        EXPECT_EQ(notes->toPlainText().toStdString(), teks);
        const QTextLayout* tata = notes->document()->firstBlock().layout();
        ASSERT_NE(tata, nullptr);
        // The word of 3000 letters has no break opportunity: it must stay on one line and be
        // reachable through a horizontal scroll range above zero.
        if (teks == kata) {
            EXPECT_EQ(tata->lineCount(), 1);
            EXPECT_GT(notes->horizontalScrollBar()->maximum(), 0);
        } else {
            // Prose still wraps in the editor's width, each line ending between words.
            ASSERT_GT(tata->lineCount(), 1);
            // The last line is left out because it ends with the full stop of the sentence, not
            // with a space.
            for (int i = 0; i + 1 < tata->lineCount(); ++i) {
                const QTextLine l = tata->lineAt(i);
                // A wrapped line keeps its trailing space, so its last character is at textStart +
                // textLength - 1. For a line starting at 0 with length 20, that is index 19. Qt
                // counts UTF-16 units and std::string counts bytes; the two agree here because the
                // sentence is plain ASCII.
                EXPECT_EQ(teks[std::size_t(l.textStart() + l.textLength() - 1)], ' ') << i;
            }
            EXPECT_EQ(notes->horizontalScrollBar()->maximum(), 0);
        }
        d->reject();
    }
}

TEST(ProjectPage, ClearedTitleIsEmptyNotAbsentAndCancelKeepsTheProject) {
    TuanUji h;
    // A copy, not a reference, so that the comparison after reject() would reveal a change made to
    // the project in place.
    const Json alt = h.proyek;
    auto d = h.buka("project");
    auto* name = d->findChild<QLineEdit*>("input_name");
    name->setText("x");
    // QLineEdit signals a text change only when the text differs. Going through "x" first makes
    // this a real change even if the name was empty at the start.
    name->setText("");
    EXPECT_EQ(d->draft["info"]["name"], "");
    d->reject();
    EXPECT_EQ(h.proyek, alt);
}

TEST(AnnotationsPage, NewRowIsATextWithGreySecondPoint) {
    Json p = kavreno::project::new_project();
    // The page has to open with an empty table when the project has no annotation list at all, and
    // create the list on the first added row.
    p.erase("annotations");
    TuanUji h(p);
    auto d = h.buka("annotations");
    auto* t = tabel(d.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->t->rowCount(), 0);
    EXPECT_EQ(t->t->horizontalHeaderItem(3)->text(), QString::fromUtf8("x\u2082 (m)"));
    t->add_row();
    ASSERT_EQ(d->draft["annotations"].size(), 1u);
    // The second point is stored even for a text, with x2 at 1, so the row already has a full set
    // of coordinates if its type becomes a line.
    EXPECT_EQ(d->draft["annotations"][0],
              (Json{{"type", "text"}, {"x1", 0.0}, {"y1", 0.0}, {"x2", 1.0}, {"y2", 0.0}, {"text", ""}}));
    EXPECT_FALSE(h.digambar.empty());
    // Columns 3 and 4 hold x2 and y2, which a text does not use: they are locked, greyed and
    // explained by a tooltip. Column 1, holding x1, must stay editable.
    for (int c : {3, 4}) {
        QTableWidgetItem* it = t->t->item(0, c);
        ASSERT_NE(it, nullptr);
        EXPECT_FALSE(it->flags() & Qt::ItemIsEditable);
        EXPECT_EQ(it->foreground().color(), QColor("#9AA3AA"));
        EXPECT_EQ(it->toolTip(), QString::fromUtf8("A text is placed at x\u2081, y\u2081."));
    }
    EXPECT_TRUE(t->t->item(0, 1)->flags() & Qt::ItemIsEditable);
    d->accept();
    ASSERT_EQ(h.diterapkan.size(), 1u);
    EXPECT_EQ(h.diterapkan[0]["annotations"].size(), 1u);
}

TEST(AnnotationsPage, USHeadersAndValuesInFeetStoredInMetres) {
    Json p = kavreno::project::new_project();
    p["options"]["units"] = "US";
    // 0.3048 m is exactly one foot, so the x1 cell must read "1".
    p["annotations"] = Json::array({Json{{"type", "line"}, {"x1", 0.3048}, {"y1", 0.0}, {"x2", 1.0}, {"y2", 0.0},
                                       {"text", ""}}});
    TuanUji h(p);
    auto d = h.buka("annotations");
    auto* t = tabel(d.get());
    EXPECT_EQ(t->t->horizontalHeaderItem(1)->text(), QString::fromUtf8("x\u2081 (ft)"));
    EXPECT_EQ(t->t->item(0, 1)->text(), "1");
    // Only y1 is edited. Typing 2 feet must store 2 / 3.28084, about 0.6096 m.
    t->t->item(0, 2)->setText("2");
    d->accept();
    ASSERT_EQ(h.diterapkan.size(), 1u);
    // Exact equality is intended: an untouched cell must keep its stored metres rather than be
    // rewritten from the rounded text on display.
    EXPECT_EQ(h.diterapkan[0]["annotations"][0]["x1"].get<double>(), 0.3048);
    // The expected value multiplies by the reciprocal instead of dividing, since the two can
    // differ in the last bit and this comparison has no tolerance.
    EXPECT_EQ(h.diterapkan[0]["annotations"][0]["y1"].get<double>(), 2.0 * (1.0 / 3.280839895013123));
}

TEST(AnnotationsPage, DrawButtonHandsOverThePendingRowOfTheChosenKind) {
    struct Kasus {
        const char* kind;
        const char* text;
        // Number of points the canvas has to collect for this kind: two for an arrow or line, one
        // for a text.
        std::optional<int> n;
    };
    // Arrow and text rows start with the caption "Text", while a line starts with an empty one.
    for (const Kasus& k : {Kasus{"arrow", "Text", 2}, Kasus{"line", "", 2}, Kasus{"text", "Text", 1}}) {
        TuanUji h;
        auto d = h.buka("annotations");
        auto* kind = d->findChild<QComboBox*>("annotation_kind");
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->currentText(), "Text");
        // Selects by the stored kind rather than the visible label, which differs from it in case,
        // as in "text" and "Text".
        kind->setCurrentIndex(kind->findData(QString::fromUtf8(k.kind)));
        QPushButton* b = nullptr;
        for (QPushButton* c : d->findChildren<QPushButton*>())
            if (c->text() == "  Draw on canvas") b = c;
        ASSERT_NE(b, nullptr);
        b->click();
        // Drawing closes the dialog with its own result code. The unfinished draft then travels in
        // h.tunda together with the target "baru:annotations".
        EXPECT_EQ(d->result(), GAMBAR);
        ASSERT_TRUE(h.tunda);
        EXPECT_EQ(h.tunda->tujuan, "baru:annotations");
        // The new row waits under its own key in the draft, apart from the annotations list, until
        // the points have been drawn.
        const Json& baru = h.tunda->draft[std::string(kavreno::project::KUNCI_BARU)];
        EXPECT_EQ(baru, (Json{{"type", k.kind}, {"x1", 0.0}, {"y1", 0.0}, {"x2", 1.0}, {"y2", 0.0}, {"text", k.text}}));
        // The canvas panel reads the kind from the pending row: one point for a text.
        const auto sp = kavreno::project::spek("baru:annotations", &h.tunda->draft);
        ASSERT_TRUE(sp.n);
        EXPECT_EQ(std::get<int>(*sp.n), *k.n);
    }
}

TEST(OptionsPage, NewProjectShowsFourLines) {
    TuanUji h;
    EXPECT_EQ(ringkas(h),
              "<b>Units:</b> SI (kN, m, kPa)<br><b>Unit weight of water:</b> 10 kN/m\u00b3<br>"
              "<b>Verification:</b> Factor of safety<br><b>Required FS:</b> permanent 1.5, transient 1.3, "
              "accidental 1.1, seismic 1.1");
    auto d = h.buka("options");
    EXPECT_EQ(d->panel->minimumSize(), QSize(540, 380));
    EXPECT_EQ(d->opt_summary->objectName(), "ResultCard");
}

TEST(OptionsPage, USUnitWeightOfWater) {
    Json p = kavreno::project::new_project();
    p["options"]["units"] = "US";
    TuanUji h(p);
    const std::string s = ringkas(h);
    // rfind with position 0 can match only at the start of the string, so this is a prefix test.
    // The default 10 kN/m³ appears as 63.6588 pcf, and the remaining lines are not compared.
    EXPECT_EQ(s.rfind("<b>Units:</b> US customary (kip, ft, ksf)<br><b>Unit weight of water:</b> 63.6588 pcf<br>", 0),
              0u)
        << s;
}

TEST(OptionsPage, MethodologyLines) {
    struct Kasus {
        const char* ver;
        // Expected end of the summary. Only the tail is compared because the lines before it do
        // not depend on what each case is testing.
        const char* ujung;
    };
    const Kasus kasus[] = {
        {"lrfd",
         "<b>Service I:</b> ES 1\u20131, LL 0\u20131, \u03c6SS 0.65<br><b>Extreme I:</b> ES 0.75\u20131.5, LL "
         "0\u20131.75, \u03c6SS 0.9"},
        {"en1997",
         "<b>Design approach 1 (combination 2):</b> \u03b3\u03c6\u2032 1.25, \u03b3c\u2032 1.25, \u03b3cu 1.4, "
         "\u03b3G 1/1, \u03b3Q 1.3, \u03b3R 1, \u03b3w 1"},
        {"cn",
         "<b>Required FS (polygonal / circular):</b> permanent 1.35 / 1.3, transient 1.35 / 1.3, accidental 1.15 / "
         "1.15, seismic 1.15 / 1.15"},
    };
    for (const Kasus& k : kasus) {
        TuanUji h(proyek_opsi(k.ver));
        auto d = h.buka("options");
        const std::string s = d->opt_summary->text().toStdString();
        const std::string ujung = k.ujung;
        // Without this guard a summary shorter than the expected ending would make the unsigned
        // subtraction below wrap round, and substr would throw.
        ASSERT_GE(s.size(), ujung.size()) << k.ver;
        EXPECT_EQ(s.substr(s.size() - ujung.size()), ujung) << k.ver;
        // The defaults were filled into the draft as the summary was built.
        if (std::string(k.ver) == "lrfd") { EXPECT_EQ(d->draft["options"]["lrfd"], kavreno::project::LRFD_BAWAAN); }
        if (std::string(k.ver) == "cn") { EXPECT_EQ(d->draft["options"]["cn"], kavreno::project::CN_SITUASI); }
    }
}

TEST(OptionsPage, EditButtonOpensTheOptionsDialogWithThisOwner) {
    TuanUji h;
    auto d = h.buka("options");
    int kali = 0;
    // The opener is set outside the dialog and captures locals of this test by reference, so it
    // must be cleared again before they go out of scope. It receives the dialog whose button was
    // clicked, edits that draft and rebuilds the summary itself.
    atur_pembuka_opsi([&](WorkflowDialog& owner) {
        ++kali;
        EXPECT_EQ(&owner, d.get());
        owner.draft["options"]["gamma_w"] = 9.5;
        owner._ringkas_opsi();
        owner.changed();
    });
    QPushButton* b = d->findChild<QPushButton*>("PrimaryButton");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text(), QString::fromUtf8("  Edit Program Options\u2026"));
    b->click();
    // A second click shows that the opener is called on each click and is not used up by the
    // first.
    b->click();
    atur_pembuka_opsi({});
    EXPECT_EQ(kali, 2);
    EXPECT_NE(d->opt_summary->text().indexOf("9.5 kN/m"), -1);
    d->reject();
    EXPECT_TRUE(h.diterapkan.empty());
}

TEST(PageHelpers, TopRowIsMadeOnceAndKeepsButtonsInOrder) {
    TuanUji h;
    auto d = h.buka("annotations");
    QHBoxLayout* a = d->_baris_atas();
    EXPECT_EQ(a, d->_baris_atas());
    d->_tombol_template("air");
    // The row ends in a stretch, so new buttons go in at count - 1. With one button and the
    // stretch the count is 2, and index 1 puts "Adopt" between them.
    a->insertWidget(a->count() - 1, new QPushButton("Adopt"));
    ASSERT_EQ(a->count(), 3);
    EXPECT_EQ(qobject_cast<QPushButton*>(a->itemAt(0)->widget())->text(), QString::fromUtf8("Templates\u2026"));
    EXPECT_EQ(qobject_cast<QPushButton*>(a->itemAt(1)->widget())->text(), "Adopt");
    EXPECT_NE(a->itemAt(2)->spacerItem(), nullptr);
}

TEST(PageHelpers, GeometryTemplateAssignsSoilsAndReopensTheStep) {
    Json p = kavreno::project::example_project("slope");
    // Two soils that differ only in id are enough to see which one each layer receives.
    Json m0 = p["materials"][0];
    Json m1 = m0;
    m0["id"] = "A";
    m1["id"] = "B";
    p["materials"] = Json::array({m0, m1});
    TuanUji h(p);
    auto d = h.buka("annotations");
    std::optional<Json> gesehen;
    atur_galeri_template([&](QWidget*, const std::string& jenis, const Json& geo, const Json& proj) -> std::optional<Json> {
        EXPECT_EQ(jenis, "geometri");
        EXPECT_EQ(geo, proj["geometry"]);
        Json ifs = Json::array();
        // The interfaces run from top to bottom at 10, 6, 3 and 1 m, all above the bottom at -5,
        // giving four layers for two soils. Once the soils run out, the last one repeats.
        for (double y : {10.0, 6.0, 3.0, 1.0})
            ifs.push_back(Json{{"points", Json::array({Json::array({0.0, y}), Json::array({40.0, y})})}});
        return Json{{"x_min", 0.0}, {"x_max", 40.0}, {"bottom", -5.0}, {"interfaces", ifs}};
    });
    d->_tombol_template("geometri");
    d->buka("geometri");
    atur_galeri_template({});
    EXPECT_EQ(d->result(), QDialog::Accepted);
    ASSERT_EQ(h.diterapkan.size(), 1u);
    EXPECT_TRUE(kavreno::project::ada_dasar(h.diterapkan[0]));
    // Four flat interfaces become base layers of soils A, B, B, B.
    EXPECT_EQ(h.diterapkan[0]["assign"], Json::array({"A", "B", "B", "B"}));
    // The result is applied at once, but the step is reopened only from the event loop. Nothing
    // may have been opened before qWait lets that event run.
    EXPECT_TRUE(h.dibuka.empty());
    QTest::qWait(5);
    QApplication::processEvents();
    EXPECT_EQ(h.dibuka, std::vector<std::string>{"annotations"});
}

TEST(PageHelpers, CancelledGalleryChangesNothing) {
    TuanUji h;
    auto d = h.buka("annotations");
    // An empty optional is how the gallery reports a cancel. The dialog must then stay open with
    // nothing applied.
    atur_galeri_template([](QWidget*, const std::string&, const Json&, const Json&) { return std::optional<Json>(); });
    d->buka("air");
    atur_galeri_template({});
    EXPECT_FALSE(d->_done);
    EXPECT_TRUE(h.diterapkan.empty());
}

TEST(PageHelpers, WaterTemplateMergesIntoTheWaterRecord) {
    Json p = kavreno::project::new_project();
    // The template returned below has no isolines, so their survival shows that its keys are
    // merged into the water record instead of replacing it.
    p["water"]["isolines"] = Json::array({Json{{"u", 5.0}, {"points", Json::array()}}});
    TuanUji h(p);
    auto d = h.buka("annotations");
    atur_galeri_template([](QWidget*, const std::string&, const Json&, const Json&) -> std::optional<Json> {
        return Json{{"type", "gwt"}, {"points", Json::array({Json::array({0.0, 1.0}), Json::array({9.0, 1.0})})}};
    });
    d->buka("air");
    atur_galeri_template({});
    ASSERT_EQ(h.diterapkan.size(), 1u);
    EXPECT_EQ(h.diterapkan[0]["water"]["type"], "gwt");
    EXPECT_EQ(h.diterapkan[0]["water"]["isolines"], p["water"]["isolines"]);
    // The step opens again once the event has been handled, while its host still exists.
    QTest::qWait(5);
    EXPECT_EQ(h.dibuka, std::vector<std::string>{"annotations"});
}

TEST(PageHelpers, SoilComboPreselectsWithoutCallingBack) {
    Json p = kavreno::project::example_project("slope");
    Json m = p["materials"][0];
    m["id"] = "b2";
    m["name"] = "Clay";
    m["color"] = "#102030";
    p["materials"].push_back(m);
    TuanUji h(p);
    auto d = h.buka("annotations");
    std::vector<Json> dipanggil;
    QComboBox* cb = d->_combo_tanah("b2", [&](const Json& id) { dipanggil.push_back(id); });
    EXPECT_EQ(cb->currentText(), "Clay");
    // Selecting the initial soil must not look like a choice by the user, or building a page would
    // already write to its draft.
    EXPECT_TRUE(dipanggil.empty());
    cb->setCurrentIndex(0);
    ASSERT_EQ(dipanggil.size(), 1u);
    EXPECT_EQ(dipanggil[0], p["materials"][0]["id"]);
    // An id that matches no soil falls back to the first entry, again without a call, so the count
    // stays at the one made by the earlier setCurrentIndex.
    QComboBox* lain = d->_combo_tanah("none", [&](const Json& id) { dipanggil.push_back(id); });
    EXPECT_EQ(lain->currentIndex(), 0);
    EXPECT_EQ(dipanggil.size(), 1u);
    const auto ikon = d->_ikon_tanah();
    // Samples the middle of the 14 by 14 icon, clear of any outline at its edge.
    EXPECT_EQ(ikon.at("b2").pixmap(14, 14).toImage().pixelColor(7, 7), QColor("#102030"));
    // Both callbacks hold a reference to dipanggil, so the combos are removed before it goes.
    // Deleting a QObject also detaches it from its parent, so it cannot be deleted twice.
    delete cb;
    delete lain;
}

TEST(PageHelpers, FreeInterfaceDraftIsConvertedOnceAndUneditedOkKeepsTheProject) {
    TuanUji h(kavreno::project::example_project("slope"));
    ASSERT_FALSE(kavreno::project::ada_dasar(h.proyek));
    auto d = h.buka("annotations");
    // Returns true only when it converts the draft. The second call finds base layers already
    // present and returns false.
    EXPECT_TRUE(d->_pastikan_kotak());
    EXPECT_TRUE(kavreno::project::ada_dasar(d->draft));
    ASSERT_TRUE(d->_kanon_kotak);
    EXPECT_FALSE(d->_pastikan_kotak());
    d->accept();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // The draft now differs from the project in form, but the conversion alone does not count as
    // an edit, so OK applies nothing.
    EXPECT_TRUE(h.diterapkan.empty());

    // With an edit, OK applies the converted project.
    auto e = h.buka("annotations");
    e->_pastikan_kotak();
    e->draft["info"]["name"] = "edited";
    e->changed();
    e->accept();
    ASSERT_EQ(h.diterapkan.size(), 1u);
    EXPECT_TRUE(kavreno::project::ada_dasar(h.diterapkan[0]));
}

TEST(PageHelpers, BaseBoxDraftIsLeftAlone) {
    Json p = kavreno::project::example_project("slope");
    // Converted before the page opens, so there is nothing left to do: the call returns false and
    // _kanon_kotak stays unset.
    kavreno::project::ke_kotak(p);
    TuanUji h(p);
    auto d = h.buka("annotations");
    EXPECT_FALSE(d->_pastikan_kotak());
    EXPECT_FALSE(d->_kanon_kotak);
}
