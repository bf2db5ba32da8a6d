// What the child processes of the per-user file tests write, known to both sides:
// the children write it, the tests check that every piece arrived whole.
#pragma once

#include <string>

namespace kavreno::test {

// The command a child records as its i-th line.
inline std::string perintah_anak(const std::string& tag, int i) {
    return "set loads[" + std::to_string(i) + "].v1 " + tag;
}

// A long answer text with a line break and quotes, so that a line split into several
// writes would show up as interleaved text.
inline std::string hasil_anak(const std::string& tag, int i) {
    return tag + " " + std::to_string(i) + "\n\"" + std::string(3000, static_cast<char>('a' + i % 26)) + "\"";
}

}  // namespace kavreno::test
