// The handlers of the command language: one function per command, called with the
// session, the positional words and the field words, answering a Reply or refusing.
#pragma once

#include "sesi.hpp"
#include "skema.hpp"

namespace kavreno::app {

// The display unit label of a field in the session's unit system ("m", "ft", "°" or "").
std::string _unit_label(const Session& s, const Spec& spec);

Reply _c_help(Session& s, const Pos& pos, const Dok& kv);
Reply _c_new(Session& s, const Pos& pos, const Dok& kv);
Reply _c_open(Session& s, const Pos& pos, const Dok& kv);
Reply _c_save(Session& s, const Pos& pos, const Dok& kv);
Reply _c_info(Session& s, const Pos& pos, const Dok& kv);
Reply _c_units(Session& s, const Pos& pos, const Dok& kv);
Reply _c_undo(Session& s, const Pos& pos, const Dok& kv);
Reply _c_redo(Session& s, const Pos& pos, const Dok& kv);

}  // namespace kavreno::app
