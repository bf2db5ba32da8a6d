// Test helpers for the command handlers: run lines on a session and compare replies.
#pragma once

#include "app/session.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavreno::test {

// Runs the lines and returns the reply of the last; every earlier one must succeed.
inline app::Reply jalan(app::Session& s, const std::vector<std::string>& lines) {
    app::Reply r;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        r = s.command(lines[i]);
        if (i + 1 < lines.size()) { EXPECT_TRUE(r.ok) << lines[i] << ": " << r.text; }
    }
    return r;
}

struct KasusPerintah {
    std::vector<std::string> lines;
    bool ok;
    std::string text;
};

// Each case on a fresh session (the slope example when `contoh`): the last reply's flag and text.
inline void periksa(const std::vector<KasusPerintah>& kasus, bool contoh = false) {
    for (const KasusPerintah& k : kasus) {
        app::Session s;
        if (contoh) s.new_("slope");
        const app::Reply r = jalan(s, k.lines);
        EXPECT_EQ(r.ok, k.ok) << k.lines.back();
        EXPECT_EQ(r.text, k.text) << k.lines.back();
    }
}

}  // namespace kavreno::test
