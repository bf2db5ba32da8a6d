// Renders every step dialog over the main window to PNG files for review by eye, with
// each dialog's size and place written beside it: the screen is taken as it is (run it
// under a virtual display of 1280 x 680 without a window manager to see the size rules).
#include "tunggu.hpp"

#include "project/core/kotak.hpp"
#include "project/core/proyek.hpp"
#include "project/core/tahap.hpp"
#include "ui/steps/halaman_perkuatan.hpp"
#include "ui/steps/workflow_dialog.hpp"
#include "ui/window/aplikasi.hpp"
#include "ui/window/main_window.hpp"
#include "ui/window/tuan_jendela.hpp"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <string>

using namespace kavreno::ui;
using kavreno::project::Json;

int main(int argc, char** argv) {
    QApplication* app = create_app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    {
        Json p = kavreno::project::example_project("slope");
        p["info"]["name"] = "Dam section A";
        p["annotations"] = Json::array(
            {Json{{"type", "text"}, {"x1", 2.0}, {"y1", 12.0}, {"x2", 1.0}, {"y2", 0.0}, {"text", "Crest"}},
             Json{{"type", "dimension"}, {"x1", 0.0}, {"y1", -1.0}, {"x2", 20.0}, {"y2", -1.0}, {"text", ""}}});
        MainWindow w(&p);
        w.setGeometry(w.screen()->availableGeometry());
        w.show();
        tunggu();
        TuanJendela host(w);
        const QRect area = w.screen()->availableGeometry();
        std::printf("work area %d x %d at (%d, %d)\n", area.width(), area.height(), area.x(), area.y());
        for (const auto& [k, t] : TITLES) {
            WorkflowDialog d(host, std::string(k));
            d.show();
            tunggu(15);
            const QRect f = d.frameGeometry();
            std::printf("%-14s size %d x %d, frame %d x %d at (%d, %d), fixed %s\n", std::string(k).c_str(),
                        d.width(), d.height(), f.width(), f.height(), f.x(), f.y(),
                        d.minimumSize() == d.maximumSize() ? "yes" : "no");
            const QString path = QDir(out).filePath(QStringLiteral("step_%1.png").arg(QString::fromUtf8(k.data())));
            if (!d.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            if (k == "annotations" || k == "project") {
                // The main window with the dialog over it, as the user sees them.
                const QString all = QDir(out).filePath(QStringLiteral("step_%1_screen.png").arg(QString::fromUtf8(k.data())));
                w.screen()->grabWindow(0).save(all);
            }
            d.reject();
            tunggu(2);
        }
        // Project Information on a title of 20,000,000 characters and notes of 1,000,000, as
        // one word and as words of five letters: each field shows its start read-only with the
        // sentence under it (step_project_long_word.png, step_project_long_words.png).
        for (const bool kata : {false, true}) {
            auto teks = [kata](std::size_t n) {
                std::string t(n, 'x');
                if (kata)
                    for (std::size_t i = 4; i < n; i += 5) t[i] = ' ';
                return t;
            };
            Json draft = w.proyek_terbuka();
            draft["info"]["name"] = teks(20000000);
            draft["info"]["notes"] = teks(1000000);
            draft["info"]["engineer"] = "E. Ng";
            WorkflowDialog d(host, "project", &draft, &w.proyek_terbuka());
            d.show();
            tunggu(15);
            const QString path = QDir(out).filePath(QStringLiteral("step_project_long_%1.png").arg(QLatin1String(kata ? "words" : "word")));
            if (!d.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            d.reject();
            tunggu(2);
        }
        // The reinforcement page with elements of every kind, one picture per tab.
        {
            Json draft = w.proyek_terbuka();
            Json& r = draft["reinforcement"];
            r["anchors"] = Json::array({Json{{"x", 14.0}, {"y", 2.1}, {"length", 10.0}, {"root", 5.0}, {"angle", 15.0},
                                           {"spacing", 2.0}, {"force", 150.0}, {"direction", "auto"}}});
            r["nails"] = Json::array({Json{{"x", 17.0}, {"y", 3.7}, {"length", 9.0}, {"angle", 15.0}, {"spacing", 1.5},
                                         {"strength", 120.0}, {"pullout", 40.0}},
                                     Json{{"x", 20.0}, {"y", 5.3}, {"length", 9.0}, {"angle", 15.0}, {"spacing", 1.5},
                                         {"strength", 120.0}, {"pullout", 40.0}}});
            r["geotextiles"] = Json::array({Json{{"x1", 26.0}, {"y1", 6.5}, {"x2", 40.0}, {"y2", 6.5}, {"strength", 40.0},
                                               {"pullout", 20.0}}});
            r["piles"] = Json::array({Json{{"x", 24.0}, {"length", 14.0}, {"spacing", 2.0}, {"shear", 90.0},
                                         {"y", nullptr}, {"distribution", "constant"}}});
            WorkflowDialog d(host, "reinforcement", &draft, &w.proyek_terbuka());
            d.show();
            tunggu(15);
            auto* tabs = d.findChild<QTabWidget*>();
            for (int i = 0; tabs && i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                tunggu(4);
                const QString path = QDir(out).filePath(QStringLiteral("step_reinforcement_tab%1.png").arg(i + 1));
                if (!d.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            }
            Json kopi{{"n", 3.0}, {"dx", 0.0}, {"dy", -1.5}, {"terrain", false}};
            QDialog* k = dialog_salinan(d, kopi);
            k->show();
            tunggu(4);
            k->grab().save(QDir(out).filePath(QStringLiteral("step_reinforcement_copies.png")));
            delete k;
            d.reject();
            tunggu(2);
        }
    }
    // A new project's Soil Layers step after the first thickness was double-clicked and
    // 12 typed a key at a time, then Enter: the cell, the bottoms and the summary show 12.
    {
        const Json p = kavreno::project::new_project();
        MainWindow w(&p);
        w.setGeometry(w.screen()->availableGeometry());
        w.show();
        tunggu();
        TuanJendela host(w);
        WorkflowDialog d(host, "layers");
        d.show();
        d.activateWindow();
        tunggu(15);
        if (auto* t = d.findChild<QTableWidget*>(QStringLiteral("LayerTable"))) {
            const QPoint at = t->visualRect(t->model()->index(0, 1)).center();
            QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, at);
            tunggu(50);
            for (const Qt::Key k : {Qt::Key_1, Qt::Key_2, Qt::Key_Return}) {
                if (QWidget* f = QApplication::focusWidget()) QTest::keyClick(f, k);
                tunggu(10);
            }
            std::printf("layers typed 12: cell %s\n", qPrintable(t->item(0, 1)->text()));
        }
        const QString path = QDir(out).filePath(QStringLiteral("step_layers_typed12.png"));
        if (!d.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        d.reject();
        tunggu(2);
    }
    // A new project's Soil Layers step with a 2.5 m layer: as it opens (where the keyboard
    // is printed), then after the Bottom z cell was made current, the "5" of 2.5
    // double-clicked, a pause and 3 typed (step_layers_opens.png, step_layers_dclick3.png).
    {
        Json p = kavreno::project::new_project();
        p["geometry"]["base"]["layers"][0] = 2.5;
        MainWindow w(&p);
        w.setGeometry(w.screen()->availableGeometry());
        w.show();
        tunggu();
        TuanJendela host(w);
        WorkflowDialog d(host, "layers");
        d.show();
        d.activateWindow();
        tunggu(15);
        QWidget* f = QApplication::focusWidget();
        std::printf("layers opens: keyboard on %s '%s'\n", f ? f->metaObject()->className() : "nothing",
                    f ? qPrintable(f->objectName()) : "");
        d.grab().save(QDir(out).filePath(QStringLiteral("step_layers_opens.png")));
        if (auto* t = d.findChild<QTableWidget*>(QStringLiteral("LayerTable"))) {
            // Where the "5" lies in the cell's editor: opened, measured, closed unchanged.
            t->edit(t->model()->index(0, 1));
            tunggu(3);
            QPoint at = t->visualRect(t->model()->index(0, 1)).center();
            for (QLineEdit* ed : t->viewport()->findChildren<QLineEdit*>())
                if (ed->isVisible()) {
                    const int akhir = static_cast<int>(ed->text().size());
                    int x = 0;
                    while (x < ed->width() && ed->cursorPositionAt(QPoint(x, ed->height() / 2)) < akhir) ++x;
                    at = ed->mapTo(t->viewport(), QPoint(x, ed->height() / 2));
                    QTest::keyClick(ed, Qt::Key_Escape);
                }
            tunggu(3);
            t->setCurrentCell(0, 3);
            tunggu(3);
            if (QWidget* g = QApplication::focusWidget()) QTest::keyClick(g, Qt::Key_Escape);
            tunggu(30);
            QWidget* vp = t->viewport();
            QTest::mousePress(vp, Qt::LeftButton, {}, at);
            QTest::qWait(20);
            QTest::mouseRelease(vp, Qt::LeftButton, {}, at);
            QTest::qWait(60);
            QWidget* di = vp->childAt(at);
            QWidget* sasaran = di ? di : vp;
            QTest::mouseDClick(sasaran, Qt::LeftButton, {}, sasaran->mapFrom(vp, at));
            QTest::qWait(20);
            QTest::mouseRelease(vp, Qt::LeftButton, {}, at);
            QTest::qWait(1000);
            if (QWidget* g = QApplication::focusWidget()) QTest::keyClick(g, Qt::Key_3);
            tunggu(10);
            d.grab().save(QDir(out).filePath(QStringLiteral("step_layers_dclick3.png")));
            if (QWidget* g = QApplication::focusWidget()) QTest::keyClick(g, Qt::Key_Return);
            tunggu(10);
            std::printf("layers double click, 3: thickness %s, bottom %s\n", qPrintable(t->item(0, 1)->text()),
                        qPrintable(t->item(0, 3)->text()));
        }
        d.reject();
        tunggu(2);
    }
    // A new project's Soil Layers with three layers (Add Soil Layer twice): the Bottom z of
    // layer 2 double-clicked, -13 typed and Enter, as a new user does (step_layers_enter.png;
    // where the keyboard is and whether an editor is open, printed).
    {
        const Json p = kavreno::project::new_project();
        MainWindow w(&p);
        w.setGeometry(w.screen()->availableGeometry());
        w.show();
        tunggu();
        TuanJendela host(w);
        WorkflowDialog d(host, "layers");
        d.show();
        d.activateWindow();
        tunggu(15);
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Add Soil Layer")) {
                b->click();
                b->click();
            }
        tunggu(3);
        if (auto* t = d.findChild<QTableWidget*>(QStringLiteral("LayerTable")); t && t->rowCount() == 3) {
            QWidget* vp = t->viewport();
            const QPoint at = t->visualRect(t->model()->index(1, 3)).center();
            QTest::mouseDClick(vp, Qt::LeftButton, {}, at);
            tunggu(10);
            for (const char* k : {"-", "1", "3"})
                if (QWidget* g = QApplication::focusWidget()) {
                    QTest::keyClicks(g, QString::fromLatin1(k));
                    tunggu(2);
                }
            if (QWidget* g = QApplication::focusWidget()) QTest::keyClick(g, Qt::Key_Return);
            tunggu(10);
            d.grab().save(QDir(out).filePath(QStringLiteral("step_layers_enter.png")));
            QWidget* f = QApplication::focusWidget();
            bool editor = false;
            for (QLineEdit* ed : vp->findChildren<QLineEdit*>()) editor = editor || ed->isVisible();
            std::printf("layers after Enter: bottom of layer 2 %s, keyboard on %s, %s\n",
                        qPrintable(t->item(1, 3)->text()), f ? f->metaObject()->className() : "nothing",
                        editor ? "an editor is open" : "no editor open");
        }
        d.reject();
        tunggu(2);
    }
    // The Soil Layers and Interfaces steps in both unit systems, every tab of the
    // Interfaces step, on a section with a polygon, a rigid body and a second stage's fill.
    for (const char* sys : {"SI", "US"}) {
        Json p = kavreno::project::example_project("slope");
        kavreno::project::ke_kotak(p);
        p["options"]["units"] = sys;
        p["rigid_bodies"] = Json::array({Json{{"name", "Wall"}, {"gamma", 24.0},
                                            {"points", Json::array({Json::array({30.0, 8.0}), Json::array({32.0, 8.0}),
                                                                   Json::array({32.0, 12.0}), Json::array({30.0, 12.0})})}}});
        kavreno::project::pastikan_tahap(p);
        kavreno::project::tambah_tahap(p);
        p["earthwork"]["items"] = Json::array({Json{{"type", "embankment"}, {"material", p["materials"][0]["id"]},
                                                  {"points", Json::array({Json::array({28.0, 8.0}), Json::array({34.0, 9.5}),
                                                                         Json::array({50.0, 9.5})})}}});
        kavreno::project::sinkron_tahap(p);
        MainWindow w(&p);
        w.setGeometry(w.screen()->availableGeometry());
        w.show();
        tunggu();
        TuanJendela host(w);
        for (const char* k : {"layers", "geometry"}) {
            WorkflowDialog d(host, k);
            d.show();
            tunggu(15);
            QTabWidget* tabs = d.findChild<QTabWidget*>();
            const int n = tabs ? tabs->count() : 1;
            for (int i = 0; i < n; ++i) {
                if (tabs) tabs->setCurrentIndex(i);
                // The earthwork tab with its first row chosen, so that its points show.
                if (tabs && i == 2)
                    if (auto* g = tabs->widget(i)->findChild<QTableWidget*>(QStringLiteral("InputTable"))) g->selectRow(0);
                tunggu(3);
                const QString nama = QStringLiteral("step_%1_%2%3.png")
                                         .arg(QString::fromUtf8(k), QString::fromUtf8(sys),
                                              tabs ? QStringLiteral("_tab%1").arg(i + 1) : QString());
                if (!d.grab().save(QDir(out).filePath(nama))) std::fprintf(stderr, "cannot write %s\n", qPrintable(nama));
            }
            d.reject();
            tunggu(2);
        }
    }
    delete app;
    return 0;
}
