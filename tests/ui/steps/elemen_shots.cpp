// Renders the element editor of every kind, in a few choice states, and a sheet of all the
// element illustrations, to PNG files for review by eye (run under a virtual display).
#include "contoh_elemen.hpp"
#include "tuan_uji.hpp"

#include "project/core/proyek.hpp"
#include "ui/look/gaya.hpp"
#include "ui/look/tema.hpp"
#include "ui/perkuatan_ui/dialog_elemen.hpp"
#include "ui/elemen/elemen.hpp"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

using namespace kavreno::ui;
using kavreno::project::Json;

// Photographs editors without their modal loop: each dialog is shown over one shared reinforcement
// page, the event queue is drained and the widget is grabbed. The nail block then sends key
// events, because its two pictures depend on how the field reacts while it is edited. The sheet of
// illustrations uses no dialog and draws the SVG guides straight into an image. Pictures go to the
// directory given as first argument, or to the current one.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    pasang_tampilan(&app);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    TuanUji h(kavreno::project::example_project("slope"));
    auto panel = h.buka("reinforcement");
    // The samples are JSON text, parsed here for each dialog, so no editor shares a record with
    // another. The last two arguments open it as existing element number 1, not as a new one.
    for (const auto& [kind, rec] : kavreno::test::CONTOH_ELEMEN) {
        DialogElemen d(*panel, kind, Json::parse(rec), false, 1);
        d.show();
        // Showing a dialog posts layout and paint events, and handling those can post more, so
        // several rounds run before the grab.
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        const QString path = QDir(out).filePath(QStringLiteral("editor_%1.png").arg(QString::fromUtf8(kind)));
        if (!d.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::printf("%-12s %d x %d\n", kind, d.width(), d.height());
        d.reject();
    }
    // A new nail with its length refused (-3, Add), then mended (2*4, Tab) a key at a time:
    // the field and the error line before and after (editor_nails_refused.png, _mended.png).
    {
        // Index 1 has to stay the nails sample: the kind is written out here, while the record is
        // taken by position.
        DialogElemen d(*panel, "nails", Json::parse(kavreno::test::CONTOH_ELEMEN[1].second), true);
        d.show();
        d.activateWindow();
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        if (auto* ed = d.findChild<QLineEdit*>(QStringLiteral("input_length"))) {
            auto isi = [&](const char* teks) {
                ed->setFocus(Qt::TabFocusReason);
                QTest::qWait(60);
                ed->selectAll();
                for (const char* c = teks; *c; ++c) {
                    // The focus widget is looked up again for every key; the field itself is the
                    // fallback when the application has no focus widget, since keyClick needs a
                    // target.
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : ed, *c);
                    QTest::qWait(40);
                }
            };
            isi("-3");
            d.b_ok->click();
            QTest::qWait(100);
            d.grab().save(QDir(out).filePath(QStringLiteral("editor_nails_refused.png")));
            std::printf("nail refused: line '%s'\n", qPrintable(d.error->text()));
            isi("2*4");
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : ed, Qt::Key_Tab);
            QTest::qWait(100);
            d.grab().save(QDir(out).filePath(QStringLiteral("editor_nails_mended.png")));
            std::printf("nail mended: field '%s' %s, line '%s'\n", qPrintable(ed->text()),
                        ed->property("invalid").toBool() ? "red" : "not red", qPrintable(d.error->text()));
        }
        d.reject();
    }
    // Every illustration on one sheet, three across.
    const auto& nama = SEMUA_ILUSTRASI();
    // Rows are rounded up: 10 pictures give (10 + 2) / 3 = 4 rows, 544 pixels high, and 9 give 3.
    const int kol = 3, w = 476, hh = 136;
    QImage lembar(kol * w, static_cast<int>((nama.size() + kol - 1) / kol) * hh, QImage::Format_ARGB32);
    lembar.fill(Qt::white);
    QPainter p(&lembar);
    for (std::size_t i = 0; i < nama.size(); ++i) {
        QSvgRenderer r(QDir(QString::fromStdString(RES()) + QStringLiteral("/guides")).filePath(QString::fromStdString(nama[i]) + ".svg"));
        // Fills row by row: picture 4 lands in column 1 of row 1, at x 476 and y 136.
        r.render(&p, QRectF(static_cast<int>(i % kol) * w, static_cast<int>(i / kol) * hh, w, hh));
    }
    // Painting must be finished before the image is written out.
    p.end();
    lembar.save(QDir(out).filePath(QStringLiteral("guides_elements.png")));
    return 0;
}
