// The batch dialog on two tiny projects, one of them broken: the waiting rows, the number
// texts, Stop and Close during a run, the journal line, the list file and the summary.
#include "bantu.hpp"

#include "project/hitung/batch.hpp"
#include "project/hitung/hitung.hpp"
#include "project/core/berkas_proyek.hpp"
#include "project/hitung/result_tables.hpp"
#include "project/pengguna/riwayat.hpp"
#include "ui/bound/penanya.hpp"
#include "ui/results/batch_dialog.hpp"
#include "ui/window/main_window.hpp"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace kavreno::test {
namespace {

using ui::BatchDialog;
using ui::MainWindow;

// Gives each test its own temporary folder with one project that opens and one broken file, plus a
// main window as the dialog's parent. The dialogs are locals of the test bodies, so they go before
// the window, and w, declared after dir, is destroyed before the folder is.
class BatchWindow : public ::testing::Test {
protected:
    // Both files are complete on disk when this returns, since the unnamed stream is closed at the
    // end of its statement. The broken text opens a brace and never closes it, so it cannot be
    // read as a project.
    void SetUp() override {
        project::save_project(contoh().first, baik());
        std::ofstream(rusak()) << "{ not a project";
    }
    std::string baik() const { return dir.filePath("good.kvrno").toStdString(); }
    std::string rusak() const { return dir.filePath("broken.kvrno").toStdString(); }
    // Reads the cells as shown. Blank cells must hold an item too: item() gives null where none
    // was set, and its text is read here without a check.
    QStringList baris(const BatchDialog& d, int r) const {
        QStringList out;
        for (int c = 0; c < d.t->columnCount(); ++c) out << d.t->item(r, c)->text();
        return out;
    }
    QTemporaryDir dir;
    MainWindow w;
};

// Follows one list from empty to analysed. The buttons show the state at each stop: Run needs
// paths, Stop needs a run under way, and the CSV button needs result rows.
TEST_F(BatchWindow, NewListedAndRun) {
    project::riwayat::AKTIF = true;
    BatchDialog d(&w);
    EXPECT_EQ(d.t->columnCount(), 8);
    EXPECT_EQ(d.t->horizontalHeaderItem(7)->text(), "Time (s)");
    EXPECT_FALSE(d.b_run->isEnabled());
    EXPECT_FALSE(d.b_stop->isEnabled());
    EXPECT_FALSE(d.b_csv->isEnabled());
    EXPECT_EQ(d.b_run->objectName(), "PrimaryButton");

    // Answers the file question in place of a real dialog, which would wait for a user. The good
    // path is returned twice, so duplicates are tried within one pick as well as across two.
    ui::Penanya jawab;
    jawab.pilih_berkas_banyak = [&](QWidget*, const QString& t, const QString&, const QString& f) {
        EXPECT_EQ(t, "Add projects");
        EXPECT_EQ(f, "Kavreno project (*.kvrno)");
        return QStringList{QString::fromStdString(baik()), QString::fromStdString(rusak()), QString::fromStdString(baik())};
    };
    ui::GantiPenanya ganti(jawab);
    // Two calls offer six paths in all, and two remain: a path already listed is not added again.
    d._tambah();
    d._tambah();  // nothing new
    ASSERT_EQ(d.paths.size(), 2u);
    EXPECT_EQ(baris(d, 0), (QStringList{"good.kvrno", "Waiting", "", "", "", "", "", ""}));
    EXPECT_EQ(d.t->item(0, 0)->toolTip(), QString::fromStdString(baik()));
    EXPECT_TRUE(d.b_run->isEnabled());
    EXPECT_FALSE(d.b_csv->isEnabled());

    // The call returns when the run is over, so the rows and buttons can be checked straight after
    // it.
    d._jalan();
    // The run is recorded as one batch command with both paths quoted, in list order. The entries
    // are searched, so the command need not be at a fixed place.
    bool dicatat = false;
    for (const Json& e : project::riwayat::baca(200).entri)
        dicatat = dicatat || e["cmd"] == "batch \"" + baik() + "\" \"" + rusak() + "\"";
    EXPECT_TRUE(dicatat);
    ASSERT_EQ(d.rows.size(), 2u);
    const QStringList a = baris(d, 0);
    EXPECT_EQ(a[1], "Analysed");
    // Compared with the row's own number at three decimals, so this checks the formatting and not
    // a fixed result.
    EXPECT_EQ(a[4], QString::fromStdString(project::_angka(d.rows[0]["F"], 3)));
    EXPECT_TRUE(a[6] == "Yes" || a[6] == "No");
    // A file that cannot be opened does not end the run: it gets a row of its own whose status
    // gives the reason.
    EXPECT_TRUE(baris(d, 1)[1].startsWith("Cannot open: ")) << baris(d, 1)[1].toStdString();
    EXPECT_TRUE(d.b_run->isEnabled());
    EXPECT_FALSE(d.b_stop->isEnabled());
    EXPECT_TRUE(d.b_csv->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Sets paths and rows by hand and lets _isi build the table, so the texts are checked without an
// analysis. 1.2 becomes "1.200", 12.34 seconds become "12.3", and 0.0 seconds leave the cell
// blank.
TEST_F(BatchWindow, NumberTextsOfARow) {
    BatchDialog d(&w);
    d.paths = {"a/x.kvrno", "b/y.kvrno", "c/z.kvrno"};
    d.rows = {Json{{"path", "a/x.kvrno"}, {"file", "x.kvrno"}, {"status", "Analysed"}, {"method", "Bishop"},
                  {"mode", "Standard"}, {"F", 1.2}, {"verification", "ok"}, {"ok", false}, {"seconds", 12.34}},
              Json{{"path", "b/y.kvrno"}, {"file", "y.kvrno"}, {"status", "Cancelled"}, {"method", ""}, {"mode", ""},
                  {"verification", ""}, {"seconds", 0.0}},
              Json{{"path", "gone.kvrno"}, {"file", "gone.kvrno"}, {"status", "Analysed"}}};
    // Results are matched to the list by path, not by position: the third result belongs to
    // gone.kvrno, so c/z.kvrno still reads "Waiting" although that result says "Analysed".
    d._isi();
    EXPECT_EQ(baris(d, 0), (QStringList{"x.kvrno", "Analysed", "Bishop", "Standard", "1.200", "ok", "No", "12.3"}));
    EXPECT_EQ(baris(d, 1), (QStringList{"y.kvrno", "Cancelled", "", "", "", "", "", ""}));
    EXPECT_EQ(baris(d, 2)[1], "Waiting");
    EXPECT_EQ(d.t->rowCount(), 3);
    EXPECT_TRUE(d.b_csv->isEnabled());
}

TEST_F(BatchWindow, ARowWhoseAnalysisWarnedSaysSoAndShowsTheWarnings) {
    const std::string angkur = std::string(KAVRENO_DATA_UJI) + "/anchor-infinite.kvrno";
    // The expected warnings come from analysing the same file directly, so their wording is not
    // repeated here. The list must not be empty, because its first entry is read below.
    const std::vector<std::string> peringatan =
        project::run(project::load_project(angkur))["warnings"].get<std::vector<std::string>>();
    ASSERT_FALSE(peringatan.empty());
    BatchDialog d(&w);
    d.paths = {angkur, baik()};
    d._isi();
    d._jalan();
    ASSERT_EQ(d.rows.size(), 2u);
    const QStringList a = baris(d, 0);
    // A fixed value, so a change in how this file is analysed shows up here.
    EXPECT_EQ(a[4], "1.533");
    EXPECT_TRUE(a[1].startsWith(QString::fromStdString("Analysed \u00b7 warning: " + peringatan[0]))) << a[1].toStdString();
    // Every warning whole where the row is hovered.
    const QString tip = d.t->item(0, 1)->toolTip();
    for (const std::string& p : peringatan) EXPECT_TRUE(tip.contains(QString::fromStdString(p))) << tip.toStdString();
    // A row without warnings reads as before.
    EXPECT_EQ(baris(d, 1)[1], "Analysed");
    EXPECT_EQ(d.t->item(1, 1)->toolTip(), "Analysed");
}

// A row carries every warning of its file, what opening rebuilt first; the exported summary
// writes a factor of safety that is not a number as "nan" and four decimals of one that is.
TEST_F(BatchWindow, RowsCarryTheRebuiltSectionAndTheSummaryWritesNan) {
    const std::string bangun = std::string(KAVRENO_DATA_UJI) + "/ground-disagrees.kvrno";
    const std::string kosong = dir.filePath("blank.kvrno").toStdString();
    project::save_project(project::new_project(), kosong);
    // The sentence is built by the program's own function from the file name and the rebuilt
    // parts. Finding it right after "warning: " shows that it comes before the other warnings.
    const std::string dibangun = project::kalimat_dibangun("ground-disagrees.kvrno", {"the ground surface"});
    BatchDialog d(&w);
    d.paths = {bangun, kosong};
    d._isi();
    d._jalan();
    ASSERT_EQ(d.rows.size(), 2u);
    const QString status = baris(d, 0)[1];
    EXPECT_TRUE(status.startsWith(QString::fromStdString("Analysed \u00b7 warning: " + dibangun))) << status.toStdString();
    EXPECT_TRUE(d.t->item(0, 1)->toolTip().contains(QString::fromStdString(dibangun)));
    EXPECT_TRUE(baris(d, 1)[1].startsWith("Not converged \u00b7 warning: ")) << baris(d, 1)[1].toStdString();
    const QString csv = dir.filePath("summary.csv");
    ui::Penanya jawab;
    jawab.pilih_berkas_simpan = [&](QWidget*, const QString&, const QString&, const QString&) { return csv; };
    ui::GantiPenanya ganti(jawab);
    d._csv();
    const std::string isi = baca_berkas(csv.toStdString());
    // The leading line break ties the match to the start of a row, and the comma after 1.7968 in
    // the next check rules out a fifth decimal.
    EXPECT_NE(isi.find("\nblank.kvrno,Not converged,Bishop,Circular,Standard,nan,no result,no,"), std::string::npos) << isi;
    EXPECT_NE(isi.find("\nground-disagrees.kvrno,Analysed,Spencer,Polygonal,Standard,1.7968,"), std::string::npos) << isi;
}

TEST_F(BatchWindow, StopCancelsTheFilesStillToCome) {
    BatchDialog d(&w);
    // The second file is broken and the third does not exist, so opening either would give another
    // status. "Cancelled" on both shows that they were not tried.
    d.paths = {baik(), rusak(), baik() + "x"};
    d._isi();
    // Stop is pressed while the first file is analysed: its click is handled between files.
    QTimer::singleShot(0, d.b_stop, [&] { d.b_stop->click(); });
    d._jalan();
    ASSERT_EQ(d.rows.size(), 3u);
    // Stop does not cut short the file in progress: its result is kept.
    EXPECT_EQ(d.rows[0]["status"], "Analysed");
    EXPECT_EQ(d.rows[1]["status"], "Cancelled");
    EXPECT_EQ(d.rows[2]["status"], "Cancelled");
    EXPECT_EQ(baris(d, 2)[1], "Cancelled");
    EXPECT_TRUE(d.b_run->isEnabled());
}

// A close request during a run is held back: the dialog stays visible until the run has ended and
// then closes as rejected. It must be shown first, or the visibility checks would mean nothing.
TEST_F(BatchWindow, CloseDuringARunStopsItFirst) {
    BatchDialog d(&w);
    d.show();
    d.paths = {baik(), baik() + "x", rusak()};
    d._isi();
    // Starts as true so that the test fails if the timer never fires during the run.
    bool sembunyi_saat_jalan = true;
    QTimer::singleShot(0, &d, [&] {
        d.reject();  // Esc and Close come here
        sembunyi_saat_jalan = !d.isVisible();
    });
    d._jalan();
    EXPECT_FALSE(sembunyi_saat_jalan);
    EXPECT_EQ(d.rows.back()["status"], "Cancelled");
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST_F(BatchWindow, ListFileAndSummary) {
    BatchDialog d(&w);
    d.paths = {"a b.kvrno", "c.kvrno"};
    d.rows = {Json{{"path", "c.kvrno"}, {"file", "c.kvrno"}, {"status", "Cancelled"}, {"method", ""}, {"surface", ""},
                  {"mode", ""}, {"F", Json()}, {"verification", ""}, {"ok", Json()}, {"seconds", 0.0}}};
    const QString liste = dir.filePath("liste");
    const QString csv = dir.filePath("summary");
    QStringList warn;
    ui::Penanya jawab;
    // One answer serves both save questions and tells them apart by title. Neither name has an
    // extension: the list is written with ".txt" added, the summary under the name as typed.
    jawab.pilih_berkas_simpan = [&](QWidget*, const QString& t, const QString&, const QString&) {
        return t == "Save List" ? liste : csv;
    };
    jawab.pilih_berkas_buka = [&](QWidget*, const QString&, const QString&, const QString&) { return liste + ".txt"; };
    jawab.peringatan = [&](QWidget*, const QString& t, const QString& x) { warn << t + ": " + x; };
    ui::GantiPenanya ganti(jawab);
    d._simpan_daftar();
    EXPECT_EQ(baca_berkas((liste + ".txt").toStdString()), "a b.kvrno\nc.kvrno\n");
    d._csv();
    // The summary starts with the three bytes of the UTF-8 byte order mark, followed by the same
    // text csv_text gives.
    EXPECT_EQ(baca_berkas(csv.toStdString()), "\xEF\xBB\xBF" + project::csv_text(d.rows));
    d._kosong();
    EXPECT_TRUE(d.rows.empty());
    d._daftar();
    EXPECT_EQ(d.paths, (std::vector<std::string>{"a b.kvrno", "c.kvrno"}));
    // A hex escape takes in each hex digit that follows, so \x01b is the single byte 0x1B. The
    // list thus holds a control character and is refused.
    std::ofstream((liste + ".txt").toStdString()) << "a\x01b\n";
    d._daftar();
    // Comparing the whole list also shows that the earlier saves and the first load gave no
    // warning. The refused file leaves the two paths as they were.
    EXPECT_EQ(warn, QStringList{"Open List: " + QString::fromUtf8(project::BAD_LIST.data())});
    EXPECT_EQ(d.paths.size(), 2u);
    d.t->selectRow(0);
    d._hapus();
    EXPECT_EQ(d.paths, std::vector<std::string>{"c.kvrno"});
}

}  // namespace
}  // namespace kavreno::test
