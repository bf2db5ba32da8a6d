#include "dasar/errors.hpp"
#include "ui/bound/bound_form.hpp"
#include "ui/bound/penanya.hpp"
#include "ui/bound/widgets.hpp"
#include "ui/look/artwork.hpp"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <memory>

using namespace kavreno::ui;

TEST(Widgets, SummaryTable) {
    std::unique_ptr<QTableWidget> t(summary_table({"A", "B"}, {{"1", "2", "extra"}, {"3"}}));
    EXPECT_EQ(t->rowCount(), 2);
    EXPECT_EQ(t->columnCount(), 2);
    EXPECT_EQ(t->item(0, 1)->text(), "2");
    EXPECT_EQ(t->item(1, 1), nullptr);
    EXPECT_EQ(t->verticalHeader()->defaultSectionSize(), 25);
    EXPECT_EQ(t->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(t->minimumHeight(), 130);
    std::unique_ptr<QTableWidget> e(summary_table({"A"}, {}));
    EXPECT_TRUE(e->property("kosong").toBool());
}

TEST(Widgets, DataPlotNoteAndHint) {
    DataPlot p("σ", "τ");
    EXPECT_FALSE(p.note->isHidden());
    EXPECT_EQ(p.note->text(), "No analysis results");
    EXPECT_EQ(p.plot->plottableCount(), 0);
    p.set_points({{0, 1}, {2, 3}});
    EXPECT_TRUE(p.note->isHidden());
    ASSERT_GE(p.plot->plottableCount(), 1);
    EXPECT_EQ(p.plot->plottable(0)->name(), "τ");
    EXPECT_FALSE(p.plot->legend->visible());
    p.set_points({});
    EXPECT_FALSE(p.note->isHidden());
    EXPECT_EQ(p.plot->plottableCount(), 0);
    DataPlot h("x", "y", {}, "None yet", nullptr, QSize(280, 300));
    EXPECT_EQ(h.sizeHint(), QSize(280, 300));
    EXPECT_FALSE(h.hasHeightForWidth());
    EXPECT_EQ(h.note->text(), "None yet");
}

TEST(Widgets, TableHeightArithmetic) {
    EXPECT_EQ(tinggi_pas(26, baris_pas(3, 1, 14), 28, 1, 0), 114);
    EXPECT_EQ(tinggi_pas(26, baris_pas(0, 1, 14), 28, 1, 0), 58);
    EXPECT_EQ(tinggi_pas(26, baris_pas(20, 1, 14), 28, 1, 0), 422);
    EXPECT_EQ(tinggi_pas(26, baris_pas(9, 5, 5), 28, 1, 0), 170);
}

TEST(Widgets, FitTableFollowsRowsAndOutlivesNothing) {
    auto* t = new QTableWidget(3, 2);
    fit_table_h(t);
    QApplication::processEvents();
    const int h3 = t->height() ? t->maximumHeight() : t->maximumHeight();
    EXPECT_EQ(t->minimumHeight(), h3);
    EXPECT_EQ(t->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_TRUE(t->property("_autofit_wired").toBool());
    t->insertRow(0);
    QApplication::processEvents();
    EXPECT_EQ(t->maximumHeight(), h3 + 28);
    // A fit still queued when its table is destroyed does nothing.
    fit_table_h(t);
    delete t;
    QApplication::processEvents();
    // Every column fixed: the width follows the columns.
    QTableWidget f(1, 2);
    f.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    f.verticalHeader()->hide();
    f.setColumnWidth(0, 80);
    f.setColumnWidth(1, 90);
    fit_table_h(&f);
    QApplication::processEvents();
    EXPECT_EQ(f.maximumWidth(), 170 + 2 * f.frameWidth());
    EXPECT_EQ(f.minimumWidth(), f.maximumWidth());
}

TEST(Widgets, CaptionGroupAndPlainTip) {
    std::unique_ptr<QLabel> c(caption("<b>x</b>"));
    EXPECT_EQ(c->objectName(), "Caption");
    EXPECT_EQ(c->textFormat(), Qt::PlainText);
    EXPECT_TRUE(c->wordWrap());
    auto [box, lay] = group("Soil");
    std::unique_ptr<QGroupBox> b(box);
    EXPECT_EQ(box->title(), "Soil");
    EXPECT_EQ(lay->spacing(), 8);
    EXPECT_EQ(lay->contentsMargins(), QMargins(10, 10, 10, 10));
    EXPECT_EQ(plain_tip("Case <b>A</b>"), Qt::convertFromPlainText("Case <b>A</b>", Qt::WhiteSpaceNormal));
    EXPECT_NE(plain_tip("Case <b>A</b>"), "Case <b>A</b>");
    EXPECT_EQ(plain_tip("a < b"), "a < b");
    EXPECT_EQ(plain_tip(""), "");
}

TEST(Widgets, SetUsedKeepsTheOwnTooltip) {
    QLineEdit le;
    QLabel lab("L");
    le.setToolTip("own");
    set_used(&le, QString("Not read by this method."), &lab);
    EXPECT_FALSE(le.isEnabled());
    EXPECT_FALSE(lab.isEnabled());
    EXPECT_EQ(le.toolTip(), "Not read by this method.");
    le.setToolTip("changed meanwhile");
    set_used(&le, std::nullopt, &lab);
    EXPECT_TRUE(le.isEnabled());
    EXPECT_EQ(le.toolTip(), "own");
    EXPECT_EQ(lab.toolTip(), "");
    set_used(&le, QString());
    EXPECT_FALSE(le.isEnabled());
    EXPECT_EQ(le.toolTip(), "");
    QComboBox cb;
    cb.addItems({"One", "Two"});
    cb.setToolTip("mine");
    set_used(&cb, std::nullopt);
    EXPECT_EQ(cb.toolTip(), "One");
    // apply_use: a key without a reason is enabled again.
    Json rec = Json{{"a", 1.0}, {"b", 2.0}};
    BoundForm form([&rec]() -> Json& { return rec; },
                   Json::array({Json{{"key", "a"}, {"label", "A"}}, Json{{"key", "b"}, {"label", "B"}}}));
    apply_use(&form, {{"a", "Unused."}});
    EXPECT_FALSE(form.widget("a")->isEnabled());
    EXPECT_TRUE(form.widget("b")->isEnabled());
    apply_use(&form, {});
    EXPECT_TRUE(form.widget("a")->isEnabled());
    EXPECT_EQ(rec.at("a").get<double>(), 1.0);
}

TEST(Widgets, ExportNamesAndTargets) {
    EXPECT_EQ(export_name(QString("/p/Slope A.kvrno"), "-results", "results.csv"), "/p/Slope A-results.csv");
    EXPECT_EQ(export_name(QString("Slope A.kvrno"), "-results", ".csv"), "Slope A-results.csv");
    EXPECT_EQ(export_name(QString(""), "-results", "results.csv"), "results.csv");
    EXPECT_EQ(export_name(QString("/p/a.b/proj"), "-r", "x"), "/p/a.b/proj-r");
    QObject tanpa;
    EXPECT_EQ(export_name(&tanpa, "-r", "r.pdf"), "r.pdf");
    tanpa.setProperty("current_file", "/q/s.kvrno");
    EXPECT_EQ(export_name(&tanpa, "-r", "r.pdf"), "/q/s-r.pdf");
    EXPECT_EQ(lengkapi_ekstensi("data.txt", ".csv"), "data.txt.csv");
    EXPECT_EQ(lengkapi_ekstensi("Section 1.5", ".csv"), "Section 1.5.csv");
    EXPECT_EQ(lengkapi_ekstensi("report.PDF", ".pdf"), "report.PDF");
    // Only a name whose only dot is its first character has no extension.
    EXPECT_EQ(lengkapi_ekstensi("/p/..html", ".html"), "/p/..html");
    EXPECT_EQ(lengkapi_ekstensi("/p/.html", ".html"), "/p/.html.html");

    QTemporaryDir dir;
    std::vector<QString> asked;
    QMessageBox::StandardButton jawab = QMessageBox::No;
    Penanya p;
    p.tanya = [&](QWidget*, const QString&, const QString& text, QMessageBox::StandardButtons, QMessageBox::StandardButton) {
        asked.push_back(text);
        return jawab;
    };
    GantiPenanya g(p);
    const QString report = dir.filePath("report");
    EXPECT_EQ(export_target(nullptr, report, ".pdf", "Export"), report + ".pdf");
    EXPECT_TRUE(asked.empty());
    QFile f(report + ".pdf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(export_target(nullptr, report, ".pdf", "Export"), std::nullopt);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "report.pdf already exists. Replace it?");
    jawab = QMessageBox::Yes;
    EXPECT_EQ(export_target(nullptr, report, ".pdf", "Export"), report + ".pdf");
    EXPECT_EQ(export_target(nullptr, report + ".pdf", ".pdf", "Export"), report + ".pdf");
    EXPECT_EQ(asked.size(), 2u);
    buka_berkas(report + ".pdf");  // offscreen: opens nothing, raises nothing
}

TEST(Widgets, GuideSlot) {
    GuideSlot g("I-05", "Uplift with Tip movement");
    EXPECT_EQ(g.title(), "Visual guide");
    EXPECT_EQ(g.art->artwork_name(), "loading-uplift-movement");
    EXPECT_EQ(g.toolTip(), "Uplift with Tip movement");
    EXPECT_TRUE(g.context->isHidden());
    g.set_context("plain");
    EXPECT_EQ(g.art->artwork_name(), "loading-compression-load");
    EXPECT_EQ(g.maximumHeight(), 210);
    GuideSlot s("I-06", "");
    EXPECT_EQ(s.maximumHeight(), 285);
    EXPECT_EQ(s.art->artwork_name(), "soil-movement");
    s.set_context("Uplift");
    EXPECT_EQ(s.art->artwork_name(), "soil-movement");
    EXPECT_THROW(GuideSlot("I-99", ""), kavreno::KeyError);
    for (const auto& [code, name] : GuideSlot::DEFAULTS()) EXPECT_NO_THROW(GuideSlot(code, "")) << code.toStdString();
}
