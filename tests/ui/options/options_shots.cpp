// Pictures of the Program Options dialog for review by eye: the four pages and each
// verification group, written as PNG files into the folder given (default ".").
#include "project/core/proyek.hpp"
#include "project/core/units.hpp"
#include "ui/look/tema.hpp"
#include "ui/options/opsi_dialog.hpp"

#include <QApplication>
#include <QListWidget>
#include <QRadioButton>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kavreno::ui::pasang_tampilan(&app);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    kavreno::project::Json draft = kavreno::project::new_project();
    std::string system = "SI";
    kavreno::ui::PemilikOpsi owner{[&]() -> kavreno::project::Json& { return draft; },
                                   [&](kavreno::project::Json d) { draft = std::move(d); },
                                   [&] { return system; },
                                   [&](const std::string& s) { system = s; },
                                   [&] { return draft; },
                                   [] {},
                                   [] {}};
    kavreno::ui::OpsiDialog d(owner);
    d.show();
    auto foto = [&](const QString& nama) {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        d.grab().save(dir + "/opsi_" + nama + ".png");
    };
    auto* sisi = d.findChild<QListWidget*>(QStringLiteral("SidebarOpsi"));
    for (const char* v : {"fs", "limit", "en1997", "lrfd", "cn"}) {
        d.findChild<QRadioButton*>(QStringLiteral("verifikasi_") + v)->setChecked(true);
        foto(QStringLiteral("verification_") + v);
    }
    const char* halaman[] = {"verification", "methods", "units", "saved"};
    for (int i = 1; i < 4; ++i) {
        sisi->setCurrentRow(i);
        foto(QString::fromUtf8(halaman[i]));
    }
    return 0;
}
