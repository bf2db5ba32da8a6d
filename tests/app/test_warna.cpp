#include "peringatan/peringatan.hpp"

#include <gtest/gtest.h>

using namespace kavreno::ui;

TEST(Warna, WarningLines) {
    for (const char* l : {"! x", "  Error: a", "Warning", "ERROR-1", "[WARNING] a", "error: b", "\u00a0Warning x"})
        EXPECT_TRUE(is_warning_line(l)) << l;
    for (const char* l : {"Warnings", "Error2", "Warning_x", "error b", "[warning] a", "!x", "Errorä", ""})
        EXPECT_FALSE(is_warning_line(l)) << l;
}

TEST(Warna, Ansi) {
    EXPECT_EQ(ansi_untuk("! a\n b\nc\n", false), "! a\n b\nc\n");
    EXPECT_EQ(ansi_untuk("! a\n b\n\n c\nd\n", true), "\x1b[91m! a\x1b[0m\n\x1b[91m b\x1b[0m\n\n c\nd");
    EXPECT_EQ(ansi_untuk("", true), "");
}
