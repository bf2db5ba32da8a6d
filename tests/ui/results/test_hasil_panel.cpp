// The results panel: tabs and buttons by the result, the headline and its colours, the
// all-methods table, the number text, the plots' points, the clipboard and the exports.
#include "bantu.hpp"

#include "project/hitung/result_tables.hpp"
#include "ui/bound/penanya.hpp"
#include "ui/kit/plotkit.hpp"
#include "ui/results/hasil_panel.hpp"
#include "ui/window/main_window.hpp"
#include "ui/uji_jendela.hpp"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <qcustomplot.h>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace kavreno::test {
namespace {

using ui::HasilPanel;

// The line curves of a chart (marker curves left out), in drawing order.
std::vector<QCPCurve*> garis(QCustomPlot* pw) {
    std::vector<QCPCurve*> out;
    // Plottables that are not curves fail the cast and are skipped. Positions in the result
    // therefore count line curves alone, which the tests rely on when they pick one by index.
    for (int i = 0; i < pw->plottableCount(); ++i)
        if (auto* c = qobject_cast<QCPCurve*>(pw->plottable(i)); c && c->lineStyle() != QCPCurve::lsNone) out.push_back(c);
    return out;
}

QStringList judul_tab(const HasilPanel& w) {
    QStringList out;
    for (int i = 0; i < w.tabs->count(); ++i) out << w.tabs->tabText(i);
    return out;
}

QStringList teks_tombol(const HasilPanel& w) {
    QStringList out;
    for (auto* b : w.tombol) out << b->text();
    return out;
}

// The example is analysed at the first call and the result is shared by the tests after that. It
// is const, so a test that needs other values changes a copy.
const Json& hasil_spencer() {
    static const Json h = contoh("spencer").second;
    return h;
}
// Being static, the project outlives the tests, so its address can be handed to a main window.
const Json& proyek() {
    static const Json p = contoh("spencer").first;
    return p;
}

// Builds one panel with little to show and one with much. The tabs follow the content of the
// result, while the last three buttons depend on a main window being passed in.
TEST(ResultsPanel, TabsAndButtonsByTheResult) {
    Json h = hasil_spencer();
    h["method"] = "bishop";
    // With the method set to bishop and an empty grid, the tabs for interslice forces and critical
    // circles are left out.
    h["grid"] = Json::array();
    HasilPanel a(h, proyek());
    EXPECT_EQ(judul_tab(a), (QStringList{"Summary", "Slices", "Stresses on the slip surface"}));
    EXPECT_EQ(a.tabs->currentIndex(), 0);
    EXPECT_EQ(teks_tombol(a), (QStringList{"Copy slice table", "Export results (CSV)\u2026", "Export results (Excel)\u2026"}));

    Json g = hasil_spencer();
    g["trials"] = Json::array({Json{{"xc", 1.0}, {"yc", 2.0}, {"R", 3.0}, {"F", 1.4}}});
    // The required free length is null on purpose: an anchor without that value must still get its
    // tab.
    g["anchors"] = Json::array({Json{{"x", 1.0}, {"y", 2.0}, {"force", 100.0}, {"free_length", 5.0}, {"required_free_length", Json()}, {"acting", 1.0}}});
    ui::MainWindow w(&proyek());
    HasilPanel b(g, proyek(), "SI", nullptr, &w);
    EXPECT_EQ(judul_tab(b), (QStringList{"Summary", "Slices", "Stresses on the slip surface", "Interslice forces",
                                         "10 most critical", "Anchors"}));
    // Skips the three buttons already checked on the first panel and looks at those that come with
    // the main window.
    EXPECT_EQ(teks_tombol(b).mid(3), (QStringList{"Copy view", "Add view to report", "Report\u2026"}));
}

// Green needs both a converged analysis and a passed verification. The third case passes the
// verification but did not converge, so it is red and "Not satisfactory".
TEST(ResultsPanel, HeadlineAndVerdictColours) {
    struct Kasus {
        double F;
        bool converged, ok;
        QString judul, warna, akhir;
    };
    // Put into the result as a number, not as null, so the panel has to notice by itself that it
    // cannot be shown and write a dash.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Kasus& k : std::vector<Kasus>{
             {1.5, true, true, "FS = 1.500", "#1E7B3A", "Satisfactory"},
             {1.1, true, false, "FS = 1.100", "#B3261E", "Not satisfactory"},
             {1.5, false, true, "FS = 1.500 (not converged)", "#B3261E", "Not satisfactory"},
             {nan, true, false, "FS = \u2014", "#B3261E", "Not satisfactory"},
             {-0.0, true, false, "FS = -0.000", "#B3261E", "Not satisfactory"},
             {-0.0001, true, false, "FS = -0.000", "#B3261E", "Not satisfactory"}}) {
        // Each case changes three values in a fresh copy, so nothing carries over from one case to
        // the next.
        Json h = hasil_spencer();
        h["F"] = k.F;
        h["converged"] = k.converged;
        h["verification"]["ok"] = k.ok;
        HasilPanel w(h, proyek());
        auto* head = w.findChild<QLabel*>("Headline");
        ASSERT_TRUE(head);
        EXPECT_EQ(head->text(), k.judul);
        // Only the end of the style sheet is compared: other styling may change, but the colour
        // has to stay last.
        EXPECT_TRUE(head->styleSheet().endsWith("color:" + k.warna)) << head->styleSheet().toStdString();
        EXPECT_TRUE(w.findChild<QLabel*>("StatusLine")->text().endsWith(" \u00b7 " + k.akhir));
        auto* t = w.findChild<QTableWidget*>("SummaryTable");
        // The row is found by its label, so rows may be added above it. If the label is missing,
        // -1 stops the test at the assertion before a null item is used.
        int fs = -1;
        for (int i = 0; i < t->rowCount(); ++i)
            if (t->item(i, 0)->text() == "Factor of safety FS") fs = i;
        ASSERT_GE(fs, 0);
        EXPECT_EQ(t->item(fs, 1)->foreground().color(), QColor(k.warna));
        EXPECT_TRUE(t->item(fs, 1)->font().bold());
        // The Value cell is the summary's own text: three decimals, a negative value's sign kept.
        EXPECT_EQ(t->item(fs, 1)->text().toStdString(), project::_angka(k.F, 3)) << k.F;
    }
}

TEST(ResultsPanel, AllMethodsTableAndWarnings) {
    Json h = hasil_spencer();
    // One method with a full result and one that failed. The failed one has no verification and no
    // moments, so the table must cope with missing keys as well as with a null factor of safety.
    h["all_methods"] = Json::array(
        {Json{{"method", "bishop"}, {"name", "Bishop"}, {"F", 1.5}, {"converged", true},
             {"verification", Json{{"ok", true}, {"teks", "required 1.50"}}},
             {"moments", Json{{"Fa", 12.3456}, {"Fp", 20.0}, {"Ma", 1.0}, {"Mp", 2.0}}}},
         Json{{"method", "janbu"}, {"name", "Janbu"}, {"F", Json()}, {"converged", false}, {"error", "Janbu failed."}}});
    h["warnings"] = Json::array({"first", "second"});
    HasilPanel w(h, proyek());
    auto* am = w.findChild<QTableWidget*>("AllMethodsTable");
    ASSERT_TRUE(am);
    EXPECT_EQ(am->item(0, 1)->text(), "1.500");
    // Forces are shown with two decimals: 12.3456 becomes "12.35".
    EXPECT_EQ(am->item(0, 2)->text(), "12.35");
    EXPECT_EQ(am->item(0, 1)->foreground().color(), QColor("#1E7B3A"));
    EXPECT_EQ(am->item(1, 1)->text(), "\u2014");
    EXPECT_EQ(am->item(1, 1)->foreground().color(), QColor("#B3261E"));
    // For a failed method the last column gives the error in place of the verification.
    EXPECT_EQ(am->item(1, am->columnCount() - 1)->text(), "Janbu failed.");
    QStringList peringatan;
    // The exact list is compared, so the warnings keep their order and no other label in the panel
    // may bear this name.
    for (auto* l : w.findChildren<QLabel*>("ErrorText")) peringatan << l->text();
    EXPECT_EQ(peringatan, (QStringList{"\u26a0  first", "\u26a0  second"}));
}

// Whole numbers get decimals too, so 5 with three decimals is "5.000". Without a count three are
// used: 1.23456 gives "1.235". Null and infinity both become a dash.
TEST(ResultsPanel, NumberTextAndMarking) {
    EXPECT_EQ(ui::_f(Json(-0.5), 2), "-0.50");
    EXPECT_EQ(ui::_f(Json(5), 3), "5.000");
    EXPECT_EQ(ui::_f(Json(2.0), 1), "2.0");
    EXPECT_EQ(ui::_f(Json(1.23456)), "1.235");
    EXPECT_EQ(ui::_f(Json()), "\u2014");
    EXPECT_EQ(ui::_f(Json(std::numeric_limits<double>::infinity())), "\u2014");
    ui::_warna(nullptr, true);  // nothing to mark, nothing happens
}

// Forces act between slices and stresses on their bases. With 10 slices the force curve would have
// 11 points, one per boundary, and each of the four stress curves 10.
TEST(ResultsPanel, PlotsHaveOnePointPerBoundaryAndPerSlice) {
    const Json& h = hasil_spencer();
    const std::size_t n = h["slices"].size();
    ASSERT_GT(n, 2u);
    // Run in both unit systems, so that a missing length factor shows in the axis label or in the
    // last point.
    for (const char* sys : {"SI", "US"}) {
        HasilPanel w(h, proyek(), sys);
        auto* gaya = w.findChild<QCustomPlot*>("ForcePlot");
        auto* teg = w.findChild<QCustomPlot*>("StressPlot");
        ASSERT_TRUE(gaya && teg);
        ASSERT_EQ(garis(gaya).size(), 1u);
        QCPCurve* kurva = garis(gaya)[0];
        EXPECT_EQ(std::size_t(kurva->data()->size()), n + 1);
        ASSERT_EQ(garis(teg).size(), 4u);
        for (QCPCurve* c : garis(teg)) EXPECT_EQ(std::size_t(c->data()->size()), n);
        const auto [ul, fl] = project::_u(sys, "length");
        EXPECT_EQ(gaya->xAxis->label(), QString::fromStdString("x [" + ul + "]"));
        // The last boundary is x2 of the last slice, times the length factor.
        EXPECT_EQ((kurva->data()->constEnd() - 1)->key, h["slices"][n - 1]["x2"].get<double>() * fl);
    }
    // A slice without base length divides by 1e-12, never by zero.
    Json z = h;
    z["slices"][0]["l"] = 0.0;
    HasilPanel w(z, proyek());
    // The second line curve is the normal force divided by the base length. The panel uses its
    // default units here, so no factor enters the expected value.
    const double v = garis(w.findChild<QCustomPlot*>("StressPlot"))[1]->data()->constBegin()->value;
    EXPECT_EQ(v, z["slices"][0]["N"].get<double>() / 1e-12);
}

TEST(ResultsPanel, PlotsLeaveRoomAroundTheirExtremePoints) {
    HasilPanel w(hasil_spencer(), proyek());
    for (const char* nama : {"StressPlot", "ForcePlot"}) {
        auto* pw = w.findChild<QCustomPlot*>(nama);
        ASSERT_NE(pw, nullptr) << nama;
        // Start values beyond any finite number, so the first point replaces all four. A chart
        // without points leaves them reversed and fails the assertions below.
        double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
        for (QCPCurve* c : garis(pw))
            for (auto it = c->data()->constBegin(); it != c->data()->constEnd(); ++it) {
                x0 = std::min(x0, it->key);
                x1 = std::max(x1, it->key);
                y0 = std::min(y0, it->value);
                y1 = std::max(y1, it->value);
            }
        ASSERT_LT(x0, x1);
        ASSERT_LT(y0, y1);
        // The markers at the first and last x and at the highest and lowest value are drawn whole,
        // when the panel opens and again after "View All".
        for (int pass = 0; pass < 2; ++pass) {
            // Read anew in each pass: the first sees the ranges the panel opened with, the second
            // those set by the menu action at the end of the first.
            const QCPRange rx = pw->xAxis->range(), ry = pw->yAxis->range();
            EXPECT_LT(rx.lower, x0) << nama << pass;
            EXPECT_GT(rx.upper, x1) << nama << pass;
            EXPECT_LT(ry.lower, y0) << nama << pass;
            EXPECT_GT(ry.upper, y1) << nama << pass;
            QMenu* m = ui::menu_grafik(pw);
            ASSERT_NE(m, nullptr);
            // Relies on "View All" being the first action of the menu. Moving it there would make
            // this trigger something else.
            m->actions().at(0)->trigger();
        }
    }
}

TEST(ResultsPanel, CopyAndCsvExport) {
    const Json& h = hasil_spencer();
    HasilPanel w(h, proyek());
    // The clipboard gets the slice table separated by tabs, which spreadsheets paste into separate
    // columns.
    w._salin();
    const QString clip = QApplication::clipboard()->text();
    EXPECT_EQ(clip, QString::fromStdString(project::csv_teks(h, "slices", "\t", "SI")));
    // One line more than there are slices, each ended by a line break.
    EXPECT_EQ(clip.count('\n'), int(h["slices"].size()) + 1);

    QTemporaryDir dir;
    const QString path = dir.filePath("hasil");  // no extension: written as typed
    QStringList warn;
    ui::Penanya jawab;
    jawab.pilih_berkas_simpan = [&](QWidget*, const QString& t, const QString& s, const QString& f) {
        EXPECT_EQ(t, "Export results");
        EXPECT_EQ(s, "Kavreno results.csv");
        EXPECT_EQ(f, "CSV (*.csv)");
        return path;
    };
    jawab.peringatan = [&](QWidget*, const QString& t, const QString& x) { warn << t + ": " + x; };
    ui::GantiPenanya ganti(jawab);
    w._ekspor();
    const std::string isi = baca_berkas(path.toStdString());
    // The byte order mark comes first, by which Excel recognises the text as UTF-8.
    EXPECT_EQ(isi.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(isi.substr(3), project::csv_semua(h, "SI"));
    // Lines end in a bare line feed. Writing in text mode on Windows would add carriage returns.
    EXPECT_EQ(isi.find('\r'), std::string::npos);
    EXPECT_TRUE(warn.isEmpty());
}

TEST(ResultsPanel, FailedCsvKeepsTheOldFileAndWarns) {
    QTemporaryDir dir;
    // A target that cannot be replaced by a file: the write fails, what was there stays.
    const QString path = dir.filePath("old.csv");
    // Makes a folder at the target path and puts another inside it. A folder that is not empty
    // cannot be replaced by a file, so the write fails without any need for special permissions.
    QDir().mkpath(path + "/inside");
    HasilPanel w(hasil_spencer(), proyek());
    QStringList warn;
    ui::Penanya jawab;
    jawab.pilih_berkas_simpan = [&](QWidget*, const QString&, const QString&, const QString&) { return path; };
    // Keeps the title alone, since the message text is not what this test is about.
    jawab.peringatan = [&](QWidget*, const QString& t, const QString&) { warn << t; };
    ui::GantiPenanya ganti(jawab);
    w._ekspor();
    EXPECT_EQ(warn, QStringList{"Export results"});
    EXPECT_TRUE(QDir(path + "/inside").exists());
}

TEST(ResultsPanel, ExcelExportReportsInTheStatusBar) {
    QTemporaryDir dir;
    ui::MainWindow win(&proyek());
    // The main window is passed in because the success message appears in its status bar.
    HasilPanel w(hasil_spencer(), proyek(), "SI", nullptr, &win);
    ui::Penanya jawab;
    jawab.pilih_berkas_simpan = [&](QWidget*, const QString&, const QString& s, const QString& f) {
        EXPECT_EQ(s, "Kavreno results.xlsx");
        EXPECT_EQ(f, "Excel workbook (*.xlsx)");
        // Returned without an extension: the workbook is written with ".xlsx" added, whereas the
        // CSV export keeps the name as typed.
        return dir.filePath("Kavreno results");
    };
    ui::GantiPenanya ganti(jawab);
    w._ekspor_xlsx();
    EXPECT_EQ(intip(win).status_message->text(), "Results written: Kavreno results.xlsx");
    // An xlsx workbook is a zip archive, and those begin with the letters PK.
    EXPECT_EQ(baca_berkas(dir.filePath("Kavreno results.xlsx").toStdString()).substr(0, 2), "PK");
}

}  // namespace
}  // namespace kavreno::test
