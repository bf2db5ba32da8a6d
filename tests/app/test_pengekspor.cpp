// The exporters the command language does not carry: without a registered PDF writer a .pdf
// report is refused with a sentence and nothing is written, the other reports are still
// written; a registered writer gets the composed report after the application object is made.
// This program links no Qt.
#include "app/laporan_tulis.hpp"
#include "app/pengekspor.hpp"
#include "app/session.hpp"
#include "perintah_uji.hpp"
#include "project/folder_uji.hpp"

#include <filesystem>

namespace kavreno::test {
namespace {

namespace fs = std::filesystem;
using app::Reply;
using app::Session;
using project::Json;

const std::string TANPA_PDF =
    "A .pdf report is laid out by the Kavreno window, which this program does not include; export a .docx, .xlsx "
    "or .html report instead.";

class Pengekspor : public FolderUji {
protected:
    void TearDown() override {
        app::atur_penulis_pdf(nullptr);
        app::atur_aplikasi(nullptr);
        FolderUji::TearDown();
    }
};

TEST_F(Pengekspor, PdfWithoutAWriterIsRefusedAndLeavesNothing) {
    ASSERT_TRUE(app::penulis_pdf() == nullptr);
    Session s;
    s.new_("slope");
    jalan(s, {"run"});
    for (const std::string nama : {"baru/r.pdf", "baru/R.PDF"}) {
        const Reply r = s.command("export " + jalur(nama) + " with=results");
        EXPECT_FALSE(r.ok) << nama;
        EXPECT_EQ(r.text, TANPA_PDF) << nama;
    }
    // The refusal comes before any folder is made.
    EXPECT_TRUE(isi_folder().empty());
    // Called directly, the report writer refuses it after composing, and writes nothing.
    try {
        app::ekspor_laporan(s.project(), *s.result, jalur("r.pdf"));
        ADD_FAILURE() << "a PDF was written without a writer";
    } catch (const kavreno::UserError& e) {
        EXPECT_EQ(std::string(e.what()), TANPA_PDF);
    }
    EXPECT_TRUE(isi_folder().empty());
    // The reports that need no Qt are still written.
    for (const char* nama : {"r.html", "r.docx", "r.xlsx"}) {
        const Reply r = s.command("export " + jalur(nama));
        EXPECT_TRUE(r.ok) << nama << ": " << r.text;
        EXPECT_EQ(r.text, std::string("Written ") + nama + ".");
    }
    EXPECT_EQ(isi_folder(), (std::vector<std::string>{"r.docx", "r.html", "r.xlsx"}));
    EXPECT_EQ(baca(jalur("r.docx")).substr(0, 2), "PK");
}

// What the registered exporters saw, in call order.
std::vector<std::string> panggilan;
app::Laporan laporan_diterima;

TEST_F(Pengekspor, ARegisteredWriterGetsTheComposedReportAfterTheApplicationObject) {
    panggilan.clear();
    app::atur_aplikasi([] { panggilan.push_back("aplikasi"); });
    app::atur_penulis_pdf([](const app::Laporan& l, const std::string& path, const std::string& title) {
        panggilan.push_back("pdf " + fs::path(path).filename().string() + " " + title);
        laporan_diterima = l;
        tulis_teks(path, "%PDF-fake");
        return 1;
    });
    Session s;
    s.new_("slope");
    jalan(s, {"set info.name Dam", "run"});
    const Reply r = s.command("export " + jalur("a/b/r.PDF") + " without=water,pictures");
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text, "Written r.PDF.");
    EXPECT_EQ(baca(jalur("a/b/r.PDF")), "%PDF-fake");
    EXPECT_EQ(panggilan, (std::vector<std::string>{"aplikasi", "pdf r.PDF Dam"}));
    // The report is the one the other formats get: the same sections, the switched-off ones
    // left out.
    const app::Laporan harap = app::susun_isi(s.project(), *s.result, s._bagian(false, {}, {"water", "pictures"}));
    ASSERT_EQ(laporan_diterima.size(), harap.size());
    for (std::size_t i = 0; i < harap.size(); ++i) EXPECT_EQ(laporan_diterima[i].key, harap[i].key);
    for (const app::Bagian& b : laporan_diterima) {
        EXPECT_NE(b.key, "water");
        EXPECT_NE(b.key, "pictures");
    }
    // The HTML report also makes the application object first (a registered model-picture
    // painter draws in it), but never calls the PDF writer.
    panggilan.clear();
    ASSERT_TRUE(s.command("export " + jalur("r.html")).ok);
    EXPECT_EQ(panggilan, (std::vector<std::string>{"aplikasi"}));
}

}  // namespace
}  // namespace kavreno::test
