// Unicode lower case of a text, for comparing names without regard to letter case.
#pragma once

#include <string>
#include <string_view>

namespace kavreno::app {

// The full lower case of a UTF-8 text: every character by its Unicode lower-case
// mapping ("Ä" gives "ä", "Ω" "ω", "Ꭰ" "ꭰ", "İ" "i" with a combining dot above), a capital
// sigma that ends a word its final form ("ΑΣ" gives "ας", "ΣΑ" "σα"); bytes
// that start no character are kept as they are.
std::string huruf_kecil(std::string_view s);

}  // namespace kavreno::app
