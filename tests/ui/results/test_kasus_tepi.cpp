// One table of edge cases of the report choices, the export's folders and the result tables'
// columns: each row says what the program does in its own words and holds it against what
// the program gives.
#include "bantu.hpp"

#include "app/session.hpp"
#include "project/pengguna/riwayat.hpp"
#include "ui/results/batch_dialog.hpp"
#include "ui/results/hasil_panel.hpp"
#include "ui/results/laporan_dialog.hpp"
#include "ui/window/main_window.hpp"
#include "ui/uji_jendela.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace kavreno::test {
namespace {

using ui::BatchDialog;
using ui::HasilPanel;
using ui::LaporanDialog;
using ui::MainWindow;

// Events processed until `selesai` holds (at most three seconds).
void sampai(const std::function<bool()>& selesai) {
    // Waiting through qWait keeps the event loop running, so the preview's refresh can happen.
    // Running out of time is not reported here: the function just returns, and the comparison that
    // follows shows the difference.
    QElapsedTimer t;
    t.start();
    while (!selesai() && t.elapsed() < 3000) QTest::qWait(10);
}

// Gives names in place of enum numbers, so a failed comparison can be read directly.
std::string nama_mode(QHeaderView::ResizeMode m) {
    switch (m) {
        case QHeaderView::Interactive: return "Interactive";
        case QHeaderView::Stretch: return "Stretch";
        case QHeaderView::Fixed: return "Fixed";
        case QHeaderView::ResizeToContents: return "ResizeToContents";
        default: return "?";
    }
}

// Each column's resize mode, and whether it keeps the header's default width.
std::string kolom(const QTableWidget& t, bool lebar) {
    std::string out;
    const QHeaderView* h = t.horizontalHeader();
    for (int c = 0; c < t.columnCount(); ++c) {
        out += (c ? " " : "") + nama_mode(h->sectionResizeMode(c));
        // A width is added only for Interactive columns, as the others get theirs from the layout.
        // Comparing with the header's default keeps pixel counts, which vary by platform, out of
        // the expected text: an untouched column reads "Interactive=default".
        if (lebar && h->sectionResizeMode(c) == QHeaderView::Interactive)
            out += t.columnWidth(c) == h->defaultSectionSize() ? "=default" : "=" + std::to_string(t.columnWidth(c));
    }
    return out;
}

std::string ya(bool b) { return b ? "yes" : "no"; }

// Each row builds its own project, window or session and boils the outcome down to one line of
// text, so the rows do not depend on one another and one comparison serves them all.
TEST(EdgeCases, ReportChoicesExportFoldersAndResultColumns) {
    project::riwayat::AKTIF = true;
    // The export rows hold this by reference. That works because they are called in the loop at
    // the end of this test, while the folder still exists.
    QTemporaryDir dir;
    const struct {
        const char* kata;  // what the program does, in its own words
        std::function<std::string()> keluaran;
        std::string harap;
    } kasus[] = {
        {"A project whose report entry holds only inputs and slices: after the Report Builder has opened, the "
         "entry also holds picture true and a sections record with all ten section keys true.",
         [] {
             // Starts from an entry with two keys. The expected text also fixes the order: the
             // keys filled in come after those already there.
             Json p = project::new_project();
             p["report"] = Json{{"inputs", true}, {"slices", true}};
             MainWindow w(&p);
             LaporanDialog d(&w);
             sampai([&] { return d.jumlah_pratinjau > 0; });
             return w.proyek_terbuka()["report"].dump();
         },
         R"({"inputs":true,"slices":true,"picture":true,"sections":{"project":true,"settings":true,"geometry":true,)"
         R"("materials":true,"reinforcement":true,"loads":true,"water":true,"analysis":true,"results":true,)"
         R"("pictures":true}})"},
        {"A choice reaches the project at its preview refresh, replaced in place, with no undo step and no entry in "
         "the command history.",
         [] {
             // Counts the history entries that mention a report. The history may already hold
             // some, so the count before is compared with the count after, not with zero.
             const auto dijurnal_ = [] {
                 std::size_t n = 0;
                 for (const Json& e : project::riwayat::baca(200).entri)
                     n += e["cmd"].get<std::string>().find("report") != std::string::npos;
                 return n;
             };
             const std::size_t sebelum = dijurnal_();
             Json p = project::new_project();
             MainWindow w(&p);
             LaporanDialog d(&w);
             sampai([&] { return d.jumlah_pratinjau > 0; });
             // The sections are filled in as true when the dialog opens, so one click turns water
             // to false.
             d.checks.at("water")->click();
             // The choice is stored with the refresh and not at the click, so the second preview
             // has to be awaited before the project is read.
             sampai([&] { return d.jumlah_pratinjau > 1; });
             QApplication::processEvents();
             const bool dijurnal = dijurnal_() != sebelum;
             return "water " + w.proyek_terbuka()["report"]["sections"]["water"].dump() +
                    ", undo steps " + std::to_string(intip(w).undo_stack.size()) + ", history " + ya(dijurnal);
         },
         "water false, undo steps 0, history no"},
        {"Renaming a picture stores the text without its blanks; the main window's state display (window title, "
         "Undo and Redo) is not refreshed by a rename.",
         [] {
             Json p = project::new_project();
             p["pictures"] = Json::array({Json{{"title", "Picture 1"}, {"png", ""}}});
             MainWindow w(&p);
             LaporanDialog d(&w);
             const QString titel = w.windowTitle();
             // Changing the item's text makes the list report a change, just as editing it by hand
             // would, and that stores the new title: "  Crest  " becomes "Crest".
             d.daftar_gambar->item(0)->setText("  Crest  ");
             return w.proyek_terbuka()["pictures"][0]["title"].get<std::string>() + ", title kept " +
                    ya(w.windowTitle() == titel);
         },
         "Crest, title kept yes"},
        {"A file results.json before any analysis creates its missing folders, then fails with \"No results: run "
         "the analysis first (run).\"",
         [&] {
             app::Session s;
             s.new_("slope");
             // Neither a nor b exists yet, so the export has to make two levels of folders. The
             // project has not been analysed, so writing the results then fails.
             const std::string f = dir.filePath("a/b/results.json").toStdString();
             const app::Reply r = s.command("export " + f);
             return r.text + " | folders made " + ya(std::filesystem::is_directory(dir.filePath("a/b").toStdString()));
         },
         "No results: run the analysis first (run). | folders made yes"},
        {"Folders are created before the report options are checked: an unknown report option can leave newly "
         "created, empty folders behind.",
         [&] {
             app::Session s;
             s.new_("slope");
             const std::string f = dir.filePath("c/report.html").toStdString();
             const app::Reply r = s.command("export " + f + " with=foo");
             // Keeps the first sentence of the reply, so whatever follows it may change. Without a
             // full stop, find gives npos, adding one wraps to zero, and the empty text fails the
             // comparison.
             return r.text.substr(0, r.text.find('.') + 1) + " | folders made " +
                    ya(std::filesystem::is_directory(dir.filePath("c").toStdString()));
         },
         "Unknown report option 'foo'. | folders made yes"},
        {"Batch table: header section 1 (\"Status\") has the resize mode Stretch, and the other columns keep the "
         "header's default resize mode.",
         [] {
             MainWindow w;
             BatchDialog d(&w);
             // The long file name here and the long status below would widen columns that fit
             // their contents. The first path has no result, so a waiting row is covered too.
             d.paths = {"/a/slope-section-of-the-northern-embankment-at-chainage-1200-stage-1.kvrno", "/a/b.kvrno"};
             d.rows = {Json{{"path", "/a/b.kvrno"}, {"file", "b.kvrno"},
                            {"status", "Cannot open: No such file or directory: /a/b.kvrno and more words"},
                            {"method", "Morgenstern-Price"}, {"mode", "Standard"}, {"F", 1.25},
                            {"verification", "required 1.50"}, {"ok", false}, {"seconds", 12.34}}};
             // The size is fixed and the dialog shown before the table is filled, so the widths
             // are read from a real layout.
             d.resize(900, 400);
             d.show();
             d._isi();
             QApplication::processEvents();
             return kolom(*d.t, true);
         },
         "Interactive=default Stretch Interactive=default Interactive=default Interactive=default "
         "Interactive=default Interactive=default Interactive=default"},
        {"All methods on the same slip surface: the last column (Verification) resizes to its contents; the other "
         "columns keep the stretching that the summary table sets.",
         [] {
             auto [p, h0] = contoh();
             p["analysis"]["all_methods"] = true;
             // Analysed again after the switch is set, because the table under test is built from
             // what this result holds.
             const Json h = project::run(p);
             HasilPanel panel(h, p);
             const auto* am = panel.findChild<QTableWidget*>(QStringLiteral("AllMethodsTable"));
             // A missing table gives a text of its own, so the row fails with a readable
             // difference and no null pointer is used.
             return am ? kolom(*am, false) : std::string("no table");
         },
         "Stretch Stretch Stretch Stretch Stretch Stretch ResizeToContents"},
    };
    // An expectation and not an assertion, so a failed row does not keep the later ones from
    // running. The row's sentence is printed with the failure.
    for (const auto& k : kasus) EXPECT_EQ(k.keluaran(), k.harap) << k.kata;
}

}  // namespace
}  // namespace kavreno::test
