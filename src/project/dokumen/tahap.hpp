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
Dok& pastikan_analisis(Dok& project);
// Writes analysis into its slot of analyses.
Dok& sinkron_analisis(Dok& project);
// Makes analysis k (from 0) the active one; "Analysis k+1 does not exist." outside the list.
Dok& pindah_analisis(Dok& project, std::int64_t k);
// Inserts a copy of the active analysis after it and makes the copy active.
Dok& tambah_analisis(Dok& project);
// Removes analysis k; a stage keeps at least one analysis.
Dok& hapus_analisis(Dok& project, std::int64_t k);
// "Analysis " and the 1-based number of the active analysis.
std::string nama_analisis(Dok& project);

// ---- construction stages
// Makes stages a non-empty list (the entry "Stage 1" from the top level when missing,
// null or empty), gives every entry an assignment and clamps stage into the list.
Dok& pastikan_tahap(Dok& project);
// Writes the top level into the active entry and fits every assignment to the layers
// and soils.
Dok& sinkron_tahap(Dok& project);
// Makes stage k (from 0) the active stage.
Dok& pindah_tahap(Dok& project, std::int64_t k);
// Inserts a copy of the active stage, without earthwork, after it and makes it active.
Dok& tambah_tahap(Dok& project);
// Removes stage k; a project keeps at least one stage.
Dok& hapus_tahap(Dok& project, std::int64_t k);
// Copies water, loads, reinforcement, earthwork or assign from the previous stage.
Dok& adopsi_tahap(Dok& project, const std::string& key);
// The active stage's name, or "Stage " and its 1-based number when it has none.
std::string nama_tahap(Dok& project);

// Loads a stage entry into the top level (the entry is not changed).
void _ambil_tahap(Dok& project, const Dok& entry);
// An assignment fitted to the number of layers and to the soils: unknown ids become
// the first soil's, missing layers repeat the last one.
Dok _pas_assign(const Dok& project, const Dok& a);

}  // namespace kavreno::project
