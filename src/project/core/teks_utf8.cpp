/*
 * Turns a JSON value into display text by its stored type: scalars are formatted directly, lists
 * and records go through the JSON writer.
 */
#include "teks_utf8.hpp"

#include "teks_angka.hpp"

namespace kavreno::project {

std::string teks_nilai(const Json& v) {
    using T = Json::value_t;
    switch (v.type()) {
        case T::string: return v.get<std::string>();
        case T::null: return "None";
        case T::boolean: return v.get<bool>() ? "True" : "False";
        case T::number_integer: return teks_int(v.get<std::int64_t>());
        case T::number_unsigned: return teks_uint(v.get<std::uint64_t>());
        // A whole float keeps its ".0": 5.0 gives "5.0", the integer 5 gives "5".
        case T::number_float: return teks_angka(v.get<double>());
        default: {
            OpsiTulis o;
            o.indent = -1;
            o.garis_bawah = KunciGarisBawah::Tulis;
            try {
                return tulis_json(v, o);
            } catch (const kavreno::TypeError&) {
                // Only a TypeError becomes "?"; other exceptions reach the caller.
                return "?";
            }
        }
    }
}

}  // namespace kavreno::project
