// The window tests' entry: one application object with the program's whole look and
// input rules installed, as the start-up installs them. A worker of the search pool is this
// same program started again with the marker argument: it goes to the worker loop first,
// never into the tests (which would start workers of their own).
#include "engine/paralel.hpp"
#include "ui/look/tema.hpp"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (kavreno::engine::paralel::apakah_pekerja(argc, argv)) return kavreno::engine::paralel::worker_main(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Offscreen also when started by hand; the home folders of a test process come from the
    // launcher that every registered test runs through (tests/rumah_uji.sh).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kavreno::ui::pasang_tampilan(&app);
    return RUN_ALL_TESTS();
}
