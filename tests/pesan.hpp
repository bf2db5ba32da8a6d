// Test helper: the sentence of the UserError a call raises, or "(no error)".
#pragma once

#include "dasar/errors.hpp"

#include <functional>
#include <string>

namespace kavreno::test {

inline std::string pesan(const std::function<void()>& f) {
    try {
        f();
    } catch (const kavreno::UserError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace kavreno::test
