#include "peringatan/peringatan.hpp"
#include "ui/look/warnai.hpp"

#include <QPlainTextEdit>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <cstdio>

using namespace kavreno::ui;

namespace {

bool merah(QPlainTextEdit& log, int k) {
    const QTextBlock b = log.document()->findBlockByNumber(k);
    return b.begin().fragment().charFormat().foreground().color() == QColor(QString::fromLatin1(WARNA.data(), 7));
}

}  // namespace

TEST(WarningLines, WhichLinesAreRed) {
    for (const char* s : {"! x", "Error-", "ERROR", "   ERROR", "error: disk", "[ERROR] no", "Warning: a",
                          "\tError: indented", "Error", "WARNING!", "warning:x", "\xc2\xa0" "Error:"})
        EXPECT_TRUE(is_warning_line(s)) << s;
    for (const char* s : {"!x", "!", "Warnings", "Error1", "Error_x", "[Error]", "warning x", "error x",
                          "Errors found", "Warning\xc3\xa9", "", "Ok"})
        EXPECT_FALSE(is_warning_line(s)) << s;
}

TEST(WarningLines, LogColouring) {
    QPlainTextEdit log;
    tulis(&log, "Warning: slope\n  continued\nnext");
    EXPECT_TRUE(merah(log, 0));
    EXPECT_TRUE(merah(log, 1));
    EXPECT_FALSE(merah(log, 2));
    tulis(&log, "  not continued\n\tplain tab\nError: x\n\n  after empty");
    EXPECT_FALSE(merah(log, 3));  // the red run never crosses calls
    EXPECT_FALSE(merah(log, 4));
    EXPECT_TRUE(merah(log, 5));
    EXPECT_FALSE(merah(log, 6));
    EXPECT_FALSE(merah(log, 7));
    tulis(&log, "plain", true);
    EXPECT_TRUE(merah(log, 8));
}

TEST(WarningLines, FullLogStillColoursTheNewLines) {
    QPlainTextEdit log;
    log.setMaximumBlockCount(3);
    tulis(&log, "a\nb\nc");
    tulis(&log, "Error: one\n  two");
    ASSERT_EQ(log.document()->blockCount(), 3);
    EXPECT_FALSE(merah(log, 0));
    EXPECT_TRUE(merah(log, 1));
    EXPECT_TRUE(merah(log, 2));
}

TEST(WarningLines, Console) {
    EXPECT_EQ(ansi_untuk("Error: x\r\n  more\nok\n", false), "Error: x\r\n  more\nok\n");
    EXPECT_EQ(ansi_untuk("Error: x\r\n  more\nok\n", true), "\x1b[91mError: x\x1b[0m\n\x1b[91m  more\x1b[0m\nok");
    EXPECT_EQ(ansi_untuk("", true), "");
    EXPECT_EQ(ansi_untuk("! a\x0b  b\xe2\x80\xa8" "c", true), "\x1b[91m! a\x1b[0m\n\x1b[91m  b\x1b[0m\nc");
    // The test's standard output is a pipe or a file under CTest: unchanged.
    if (!isatty(fileno(stdout))) { EXPECT_EQ(ansi("Error: y\r\n"), "Error: y\r\n"); }
}
