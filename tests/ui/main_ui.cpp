// The window tests' entry: one application object with the program's whole look and
// input rules installed, as the start-up installs them.
#include "ui/look/tema.hpp"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests at build time runs without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef KAVRENO_UJI_HOME
    // Per-user files (settings, recent files, history, logs) go to a folder of this test
    // process, never to the user's: the tests of one program run in parallel processes, and
    // a shared history or settings file would let one test read another's lines.
    QDir().mkpath(QStringLiteral(KAVRENO_UJI_HOME));
    const QTemporaryDir sendiri(QStringLiteral(KAVRENO_UJI_HOME "/p-XXXXXX"));
    const QString home = sendiri.isValid() ? sendiri.path() : QStringLiteral(KAVRENO_UJI_HOME);
    const QString run = home + QStringLiteral("/run");
    QDir().mkpath(run);
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", run.toLocal8Bit());
    // The test history (KAVRENO_UJI_RIWAYAT) and temporary files live in the temporary
    // folder: one of this process too, or every window test program on the machine would
    // append to the same history file.
    const QString tmp = home + QStringLiteral("/tmp");
    QDir().mkpath(tmp);
    qputenv("TMPDIR", tmp.toLocal8Bit());
#endif
    QApplication app(argc, argv);
    kavreno::ui::pasang_tampilan(&app);
    return RUN_ALL_TESTS();
}
