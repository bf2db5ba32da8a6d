// Construction stages and the analyses of a stage: the active stage and analysis live
// at the top level of the document; these operations keep them and their stored copies consistent.
#pragma once

#include "json_berkas.hpp"

#include <cstdint>
#include <string>

namespace kavreno::project {

// ---- analyses of the active stage
// Makes analyses a non-empty list (one copy of analysis when missing, null or empty)
// and analysis_no an integer clamped into it. The top-level analysis is not reloaded.
Json& pastikan_analisis(Json& project);
// Writes analysis into its slot of analyses.
Json& sinkron_analisis(Json& project);
// Makes analysis k (from 0) the active one; "Analysis k+1 does not exist." outside the list.
Json& pindah_analisis(Json& project, std::int64_t k);
// Inserts a copy of the active analysis after it and makes the copy active.
Json& tambah_analisis(Json& project);
// Removes analysis k; a stage keeps at least one analysis.
Json& hapus_analisis(Json& project, std::int64_t k);
// "Analysis " and the 1-based number of the active analysis.
std::string nama_analisis(Json& project);
// pastikan_tahap, telling whether it added no key and changed no stage entry (the stages
// were there, each holding an assignment).
bool lengkapi_tahap(Json& project);
// The active stage's name (nama_tahap) of a project that pastikan_tahap would not change.
std::string nama_tahap_lengkap(const Json& project);
// pastikan_tahap would add no key and leave every stage entry as it is: the analyses
// complete, a non-empty list of records that each hold an assignment, and an index in it.
bool tahap_lengkap(const Json& project);
// The same of a project that is not to change: read where it stands when completing it would
// change nothing read, else from a completed copy.
std::string nama_analisis_dari(const Json& project);

// ---- construction stages
// Makes stages a non-empty list (the entry "Stage 1" from the top level when missing,
// null or empty), gives every entry an assignment and clamps stage into the list.
Json& pastikan_tahap(Json& project);
// Writes the top level into the active entry; every assignment is left as it stands.
Json& sinkron_tahap(Json& project);
// Makes stage k (from 0) the active stage.
Json& pindah_tahap(Json& project, std::int64_t k);
// Inserts a copy of the active stage, without earthwork, after it and makes it active.
Json& tambah_tahap(Json& project);
// Removes stage k; a project keeps at least one stage.
Json& hapus_tahap(Json& project, std::int64_t k);
// Copies water, loads, reinforcement, earthwork or assign from the previous stage.
Json& adopsi_tahap(Json& project, const std::string& key);
// The active stage's name, or "Stage " and its 1-based number when it has none.
std::string nama_tahap(Json& project);
// pastikan_tahap, telling whether it added no key and changed no stage entry (the stages
// were there, each holding an assignment).
bool lengkapi_tahap(Json& project);
// The active stage's name (nama_tahap) of a project that pastikan_tahap would not change.
std::string nama_tahap_lengkap(const Json& project);
// pastikan_tahap would add no key and leave every stage entry as it is: the analyses
// complete, a non-empty list of records that each hold an assignment, and an index in it.
bool tahap_lengkap(const Json& project);
// The same of a project that is not to change (a copy of every stage costs more than the
// name): read where it stands when completing it would change nothing read, else from a
// completed copy.
std::string nama_tahap_dari(const Json& project);

// Loads a stage entry into the top level (the entry is not changed).
void _ambil_tahap(Json& project, const Json& entry);
// An assignment fitted to the number of layers: entries past the last layer are dropped,
// missing layers repeat the last entry (the first soil when there is none); an id that
// names no soil is kept as it is, for the input checks to name.
Json _pas_assign(const Json& project, const Json& a);

}  // namespace kavreno::project
