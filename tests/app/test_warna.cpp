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

// Control characters of command output (a soil name from someone else's project) are shown,
// never sent to the terminal: ESC, BEL, backspace, DEL and the C1 controls as "\x1b"; tab,
// line feed and the carriage return of a CR LF stay as layout; broken UTF-8 as "\xff".
TEST(Warna, ControlsAreMadeVisible) {
    const struct {
        std::string masuk, keluar;
    } kasus[] = {
        {"Clay", "Clay"},
        {"a\tb\nc\r\nd", "a\tb\nc\r\nd"},
        {"\x1b[2J\x1b]0;owned\x07", "\\x1b[2J\\x1b]0;owned\\x07"},
        {std::string("a\x01\x08\x0b\x0c\rb", 7), "a\\x01\\x08\\x0b\\x0c\\x0db"},
        {std::string("\x00\x1f\x7f", 3), "\\x00\\x1f\\x7f"},
        {"\u009b31m\u0085", "\\x9b31m\\x85"},
        {"caf\u00e9 \u2014 \u03c6 \U0001F600", "caf\u00e9 \u2014 \u03c6 \U0001F600"},
        {"a\xff\xc3(", "a\\xff\\xc3("},
    };
    for (const auto& k : kasus) EXPECT_EQ(kendali_terlihat(k.masuk), k.keluar) << k.keluar;
}
