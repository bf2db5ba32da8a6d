// Renders the soil pages for review by eye: the Soil Parameters page with rigid bodies in
// US units, the Assign page on a second stage with polygons, and the soil material editor
// in effective and total stress, SI and US units.
#include "tunggu.hpp"

#include "project/core/proyek.hpp"
#include "project/core/units.hpp"
#include "ui/steps/editor_tanah.hpp"
#include "ui/window/aplikasi.hpp"
#include "ui/window/main_window.hpp"
#include "ui/window/tuan_jendela.hpp"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <string>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

void simpan(QWidget& w, const QString& out, const QString& nama) {
    const QString path = QDir(out).filePath(nama + QStringLiteral(".png"));
    if (!w.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::printf("%-28s %d x %d\n", qPrintable(nama), w.width(), w.height());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication* app = create_app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    {
        Json p = kavreno::project::example_project("slope");
        p["rigid_bodies"] =
            Json::array({Json{{"name", "Wall"}, {"gamma", 24.0}, {"points", Json::parse("[[0,0],[1,0],[1,3],[0,3]]")}},
                        Json{{"gamma", 22.0}, {"points", Json::parse("[[2,0],[3,0],[3,3]]")}}});
        Json m = p["materials"][0];
        m["total"] = true;
        m["c"] = 40.0;
        m["name"] = "Soft clay <CH>";
        m["sat_from_porosity"] = true;
        p["materials"].push_back(m);
        p["materials"].back()["id"] = kavreno::project::identifier();
        MainWindow w(&p);
        w.setGeometry(w.screen()->availableGeometry());
        w.show();
        tunggu();
        TuanJendela host(w);
        for (const char* sys : {"SI", "US"}) {
            w.proyek_terbuka()["options"]["units"] = sys;
            WorkflowDialog d(host, "materials");
            d.show();
            tunggu(15);
            simpan(d, out, QStringLiteral("soil_page_%1").arg(QLatin1String(sys)));
            for (int i : {0, 2}) {
                Json s = d.draft["materials"][i];
                if (i == 0) s["foliation"] = true;
                EditorTanah e(d, s);
                e.show();
                tunggu(15);
                std::printf("colour button %d x %d\n", e.b_warna->width(), e.b_warna->height());
                simpan(e, out,
                       QStringLiteral("soil_editor_%1_%2")
                           .arg(QLatin1String(i ? "total" : "effective"), QLatin1String(sys)));
                e.reject();
            }
            d.reject();
            tunggu(2);
        }
        w.proyek_terbuka()["options"]["units"] = "SI";
        {
            // A soil whose name is still empty: the name is marked as required.
            WorkflowDialog d(host, "materials");
            Json s = d.draft["materials"][0];
            s["name"] = "";
            EditorTanah e(d, s);
            e.show();
            tunggu(15);
            simpan(e, out, QStringLiteral("soil_editor_noname"));
            e.reject();
            d.reject();
            tunggu(2);
        }
        // A soil named by a text too long to edit there, of one word and of words: its start
        // read-only, and the sentence under it (soil_editor_longname_word.png, _words.png).
        for (const bool kata : {false, true}) {
            WorkflowDialog d(host, "materials");
            Json s = d.draft["materials"][0];
            std::string nama(1000000, 'x');
            if (kata)
                for (std::size_t i = 4; i < nama.size(); i += 5) nama[i] = ' ';
            s["name"] = nama;
            EditorTanah e(d, s);
            e.show();
            tunggu(15);
            simpan(e, out, QStringLiteral("soil_editor_longname_%1").arg(QLatin1String(kata ? "words" : "word")));
            e.reject();
            d.reject();
            tunggu(2);
        }
        // A second stage whose second layer changed, with two interface polygons.
        Json& q = w.proyek_terbuka();
        q["regions"] = Json::array(
            {Json{{"name", "Fill"},
                 {"material", q["materials"][1]["id"]},
                 {"points", Json::parse("[[0,0],[5,0],[0,4]]")}},
             Json{{"name", ""}, {"material", "gone00000000"}, {"points", Json::parse("[[6,0],[9,0],[6,4]]")}}});
        q["stages"] = Json::array({Json{{"name", ""}, {"assign", q["assign"]}}, Json{{"name", "Stage 2"}}});
        q["stage"] = 1;
        if (q["assign"].size() > 1) q["assign"][1] = q["materials"][0]["id"];
        WorkflowDialog d(host, "assign");
        d.show();
        tunggu(15);
        simpan(d, out, QStringLiteral("soil_assign_stage2"));
        d.reject();
        tunggu(2);
    }
    delete app;
    return 0;
}
