// The table of the project file's keys and the kind of value each holds, and the one walk
// that holds a completed document against it when a file is opened.
#pragma once

#include "json_berkas.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kavreno::project {

// The first value of a completed project document whose kind is not the one the file's
// table gives its key, as the key path and what the key needs ("stages[1].loads.kh: a number
// is required"), or nothing when every value has its kind. Every stage entry, analysis and
// row is walked. An absent key is never a fault (completion fills it in, or its reader takes
// the default), nor is a key the table does not know (it is kept and written back); null
// passes only where the table allows it. Numbers may be NaN or infinite (the input checks
// name those), except where the key needs a whole number. An interface holds a line of two
// points or more: every reader of the section needs that much of it.
std::optional<std::string> salah_jenis(const Json& project);

// The same rule held against a document that an edit would install, at every door that
// edits (the command language, MCP, the window): the key path as the command language
// writes it, with its lists counted from 1 ("materials.1.color: a colour \"#\" and six
// hexadecimal digits is required"), or nothing. A number that names the active entry (the
// active stage, a stage's active analysis) must be whole here; the reader of a file turns a
// fraction into the entry it names, and says so. A soil's piezometric-surface number is a
// number like any other: every reader takes the surface it truncates to.
std::optional<std::string> salah_jenis_perintah(const Json& project);
// Where a document differs from one that passed the check: the value whole, or (a record or
// list whose own kind and size are to be checked again) the members or items at the given
// positions, in order, each with where it differs.
struct BagianUbah {
    struct Anak;
    bool semua = true;
    std::vector<Anak> anak;
};
struct BagianUbah::Anak {
    std::size_t i;
    BagianUbah c;
};
// salah_jenis_perintah of a project that differs by `ubah` from one that passed it: only what
// differs is held against the table, everything else passing as it did. A change of the
// options (whose verification methodology the table reads) is checked whole.
std::optional<std::string> salah_jenis_perintah(const Json& project, const BagianUbah& ubah);

// The active stage's and analysis's numbers at the top level of a document as a file holds
// it, before completion reads them as whole numbers: "stage: a whole number is required"
// when one is no number (null, a text, NaN), "stage: 1e+30 is out of range: …" when it is
// a whole number beyond 64 bits, or nothing.
std::optional<std::string> salah_nomor_aktif(const Json& project);

}  // namespace kavreno::project
