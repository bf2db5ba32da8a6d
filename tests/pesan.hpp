// Test helpers: the sentence of the UserError a call raises, or "(no error)"; the kind of the
// structural error a call raises.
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

// The kind of structural error a call raises: "KeyError", "AttributeError", "TypeError" or
// "IndexError"; "" when it raises none. Any other error passes on to the caller.
inline std::string jenis_struktur(const std::function<void()>& f) {
    try {
        f();
    } catch (const kavreno::KeyError&) {
        return "KeyError";
    } catch (const kavreno::AttributeError&) {  // before TypeError, which it is a kind of
        return "AttributeError";
    } catch (const kavreno::TypeError&) {
        return "TypeError";
    } catch (const kavreno::IndexError&) {
        return "IndexError";
    }
    return "";
}

}  // namespace kavreno::test
