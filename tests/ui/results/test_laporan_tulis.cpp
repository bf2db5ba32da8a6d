// The report writer with the window's model picture: the picture's size and legend, the
// picture switch, the suffix refusal after composing, the HTML file and its title.
#include "bantu.hpp"

#include "laporan/laporan.hpp"
#include "laporan/laporan_xlsx.hpp"
#include "laporan/laporan_zip.hpp"
#include "app/session.hpp"
#include "app/laporan_tulis.hpp"
#include "dasar/errors.hpp"
#include "ui/drawing/legenda.hpp"
#include "ui/results/gambar_laporan.hpp"

#include <QImage>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <limits>
#include <map>
#include <regex>

#include <gtest/gtest.h>

namespace kavreno::test {
namespace {

QImage gambar(const std::string& png) {
    QImage img;
    img.loadFromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG");
    return img;
}

TEST(ReportPicture, FittedIntoTheBoxWithTheLegendBelow) {
    auto [p, h] = contoh();
    p["drawing"]["legend"] = true;
    for (const auto& [lebar, tinggi] : std::vector<std::pair<int, int>>{{1800, 900}, {600, 900}, {1800, 200}}) {
        const QImage img = gambar(ui::gambar_png(p, h, lebar, tinggi));
        ASSERT_FALSE(img.isNull());
        // The drawing fills (0, 0, w, h), the legend strip below it at scale 1.
        const auto t = ui::tata_gambar(p, h, lebar, tinggi);
        ASSERT_TRUE(t.has_value());
        const int strip = ui::tinggi_legenda(p, 1.0);
        EXPECT_EQ(t->strip, strip);
        EXPECT_GT(strip, 0);
        EXPECT_EQ(img.width(), t->w);
        EXPECT_EQ(img.height(), t->h + strip);
        const int hh = img.height() - strip;
        EXPECT_LE(img.width(), lebar);
        EXPECT_LE(hh, tinggi);
        // One side meets its box side, or falls one pixel short through the truncation.
        EXPECT_TRUE(img.width() >= lebar - 1 || hh >= tinggi - 1) << lebar << "x" << tinggi;
        EXPECT_EQ(img.pixelColor(1, 1), QColor(Qt::white));
    }
    Json tanpa = p;
    tanpa["drawing"]["legend"] = false;
    EXPECT_EQ(ui::tinggi_legenda(tanpa, 1.0), 0);
    const QImage a = gambar(ui::gambar_png(p, h)), b = gambar(ui::gambar_png(tanpa, h));
    EXPECT_EQ(b.height(), a.height() - ui::tata_gambar(p, h)->strip);
}

// Within a run of pictures a picture drawn again unchanged keeps the bytes it had when it
// was encoded on its own; a changed one is encoded anew, and so is one after the run.
TEST(ReportPicture, ARunEncodesAnUnchangedPictureOnce) {
    ui::daftar_gambar_laporan();
    auto [p, h] = contoh();
    Json lain = p;
    lain["drawing"]["legend"] = !(p["drawing"].contains("legend") && p["drawing"]["legend"] == true);
    const std::string sendiri = ui::gambar_png(p, h), sendiri_lain = ui::gambar_png(lain, h);
    const std::string tanpa_hasil = ui::gambar_png(p, Json());
    ASSERT_NE(sendiri, sendiri_lain);
    ASSERT_NE(sendiri, tanpa_hasil);
    {
        const app::SesiGambar sesi;
        EXPECT_EQ(ui::gambar_png(p, h), sendiri);
        EXPECT_EQ(ui::gambar_png(p, h), sendiri);
        EXPECT_EQ(ui::gambar_png(lain, h), sendiri_lain);
        {
            const app::SesiGambar dalam;  // runs nest
            EXPECT_EQ(ui::gambar_png(p, h), sendiri);
        }
        EXPECT_EQ(ui::gambar_png(p, h), sendiri);
        EXPECT_EQ(ui::gambar_png(p, Json()), tanpa_hasil);
    }
    EXPECT_EQ(ui::gambar_png(lain, h), sendiri_lain);
    EXPECT_EQ(ui::gambar_png(p, h), sendiri);
}

TEST(ReportPicture, TheWriterDrawsThroughIt) {
    auto [p, h] = contoh();
    const app::Laporan on = app::susun_isi(p, h, Json{{"picture", true}});
    const app::Laporan off = app::susun_isi(p, h, Json{{"picture", false}});
    auto gambar_pertama = [](const app::Laporan& l) -> std::string {
        for (const auto& b : l)
            if (b.key == "results" && !b.blocks.empty() && b.blocks[0].jenis == "image") return b.blocks[0].judul;
        return {};
    };
    EXPECT_EQ(gambar_pertama(on), "Slope, critical slip surface and slices");
    EXPECT_EQ(gambar_pertama(off), "");
}

// A picture is drawn on a thread of Qt's global pool, so that the raster engine does not
// hand each long stroke out to that pool in slices; from a pool thread it is drawn there,
// and a fault of the drawing reaches the caller.
TEST(ReportPicture, DrawnOnAPoolThread) {
    QThreadPool* pool = QThreadPool::globalInstance();
    ASSERT_FALSE(pool->contains(QThread::currentThread()));
    const struct {
        bool dari_pool;
        bool gagal;
    } kasus[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const auto& k : kasus) {
        QThread* pemanggil = nullptr;
        QThread* pelukis = nullptr;
        bool tertangkap = false;
        auto panggil = [&] {
            pemanggil = QThread::currentThread();
            try {
                ui::lukis_di_pool([&] {
                    pelukis = QThread::currentThread();
                    if (k.gagal) throw kavreno::UserError("drawing failed");
                });
            } catch (const kavreno::UserError& e) {
                tertangkap = std::string(e.what()) == "drawing failed";
            }
        };
        if (k.dari_pool) {
            QSemaphore selesai;
            pool->start([&] {
                panggil();
                selesai.release();
            });
            selesai.acquire();
        } else {
            panggil();
        }
        ASSERT_NE(pelukis, nullptr);
        EXPECT_TRUE(pool->contains(pelukis));
        EXPECT_EQ(pelukis == pemanggil, k.dari_pool);
        EXPECT_EQ(tertangkap, k.gagal);
    }
}

TEST(ReportWriter, RefusesTheSuffixOnlyAfterComposing) {
    QTemporaryDir dir;
    auto [p, h] = contoh();
    for (const char* n : {"a.txt", "noext", ".pdf"}) {
        try {
            app::ekspor_laporan(p, h, dir.filePath(n).toStdString());
            ADD_FAILURE() << n;
        } catch (const kavreno::UserError& e) {
            EXPECT_STREQ(e.what(), "Choose a .pdf, .docx, .xlsx or .html file name.");
        }
    }
    // A project the composer cannot read reports that first, whatever the name.
    Json rusak = p;
    rusak.erase("materials");
    EXPECT_THROW(
        {
            try {
                app::ekspor_laporan(rusak, h, dir.filePath("a.txt").toStdString());
            } catch (const kavreno::UserError& e) {
                EXPECT_STRNE(e.what(), "Choose a .pdf, .docx, .xlsx or .html file name.");
                throw;
            }
        },
        kavreno::Error);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A workbook of every stage names each sheet by its table's title, as any workbook does:
// the repeated tables of the second stage take the next suffix.
TEST(ReportWriter, SheetsOfEveryStageAreNamedByTheirTitles) {
    app::Session s;
    s.new_("slope");
    ASSERT_TRUE(s.command("stage add").ok);
    const app::Laporan L = app::susun_isi(s.project(), Json(), Json{{"all_stages", true}});
    std::string wb;
    for (const auto& [n, isi] : app::zip_baca(app::xlsx_bytes(L, "T").first))
        if (n == "xl/workbook.xml") wb = isi;
    std::vector<std::string> semua;
    const std::regex nama("<sheet name=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(wb.begin(), wb.end(), nama); it != std::sregex_iterator(); ++it) semua.push_back((*it)[1]);
    std::vector<std::string> judul;
    for (const auto& b : L)
        for (const auto& t : b.blocks)
            if (t.jenis == "table") judul.push_back(t.judul.empty() ? b.title : t.judul);
    ASSERT_EQ(semua.size(), judul.size());
    std::map<std::string, int> kali;
    for (std::size_t i = 0; i < semua.size(); ++i) {
        const int k = ++kali[judul[i]];
        EXPECT_EQ(semua[i], k == 1 ? judul[i] : judul[i] + "_" + std::to_string(k)) << i;
    }
    EXPECT_GE(kali["Results"], 2);
}

TEST(ReportWriter, HtmlByItsSuffixTitledKavrenoReport) {
    QTemporaryDir dir;
    auto [p, h] = contoh();
    p["info"]["name"] = "";
    const std::string path = dir.filePath("r.HTM").toStdString();
    app::ekspor_laporan(p, h, path);
    const std::string html = baca_berkas(path);
    ASSERT_FALSE(html.empty());
    EXPECT_NE(html.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(html.find("cover-title'>Kavreno Report<"), std::string::npos);
    EXPECT_NE(html.find("data:image/png;base64,"), std::string::npos);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A report of a project whose surcharge holds a number that is not finite (which the input
// checks refuse to run) is still written, with its picture, and the call returns: the
// drawing leaves the row out instead of painting it.
TEST(ReportWriter, HtmlOfAProjectWithANumberThatIsNotFinite) {
    QTemporaryDir dir;
    auto [p, h] = contoh();
    for (const double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        Json q = p;
        q["loads"]["surcharges"] = Json::array({Json{{"type", "strip"}, {"kind", "permanent"}, {"x1", 30.0},
                                                    {"x2", 34.0}, {"q", v}, {"q2", 10.0}, {"angle", v}}});
        const std::string path = dir.filePath("r.html").toStdString();
        app::ekspor_laporan(q, Json(), path);
        const std::string html = baca_berkas(path);
        EXPECT_NE(html.find("data:image/png;base64,"), std::string::npos);
        // The picture is the slope's as without the row (its value label is off by default).
        const auto t = ui::tata_gambar(q, Json(), 1800, 900);
        const std::string png = ui::gambar_png(q, Json());
        q["loads"]["surcharges"] = Json::array();
        const auto t0 = ui::tata_gambar(q, Json(), 1800, 900);
        ASSERT_TRUE(t.has_value());
        ASSERT_TRUE(t0.has_value());
        EXPECT_EQ(t->sumber, t0->sumber);
        EXPECT_TRUE(gambar(png) == gambar(ui::gambar_png(q, Json())));
    }
}

}  // namespace
}  // namespace kavreno::test
