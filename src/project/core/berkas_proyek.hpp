// The project file (.kvrno): writing a project safely and reading it back complete or
// refused with one sentence naming the file; and reading imported data tables as text.
#pragma once

#include "json_berkas.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavreno::project {

// The structure probe that load_project runs on a freshly completed document: the
// input checks of the stage (their list is ignored). It may fail with KeyError,
// TypeError, IndexError or AttributeError where a member it reads is missing or of
// the wrong kind. The soils it sees lack the fields of MATERIAL_EXTRA that their file
// lacks (they are filled in after it, lengkapi_tanpa_tanah): a probe reads none of them,
// reads a missing one as its default, or reads again on a completed copy before it
// calls one missing.
using PemeriksaStruktur = std::vector<std::string> (*)(const Json& project);

// Sets the probe that load_project uses when none is passed (periksa_struktur_buka: the
// verdict of the input checks `issues` and the conversion of a stage ready to run, without
// building the section's soil bodies, unless replaced).
void atur_pemeriksa_struktur(PemeriksaStruktur periksa);
PemeriksaStruktur pemeriksa_struktur();

// The text of the project file: a synchronised deep copy of the project (the stage
// keys completed) as JSON with indent 1, without the top-level keys beginning with
// "_", NaN and the infinities as their words, the platform's line ends. Where that text
// would pass what the reader opens (MAX_DATA_BYTES), the same document as its smallest text:
// on one line, without indentation and without a blank after "," or ":" (tulis_json_terkecil),
// which the reader reads back alike.
std::string teks_proyek(const Json& project);

// Writes the project to path (used unchanged) through a unique temporary file in the
// same folder, synced to disk before it replaces the target. The document passed in
// is never changed; a value without a JSON form fails before any file is touched, and
// so does a project whose shortest text is longer than the reader's limit (MAX_DATA_BYTES),
// with the OsError of kalimat_terlalu_besar: no file is ever written that load_project would
// refuse. So the
// text is read back as load_project reads it first: refused there, or read back with a value
// of the project changed or dropped, or with its derived section rebuilt, the save fails
// with the OsError of kalimat_tak_terbuka or kalimat_terbuka_lain, nothing touched. A
// read-only file in path's place is kept, refused with an OsError of its own sentence
// ("p.kvrno is read-only; …", the file's name as "Saved p.kvrno." gives it). A path too
// long for Windows and a missing or read-only folder become OsErrors with a sentence; any
// other OS failure is passed on unchanged, the previous file kept.
void save_project(const Json& project, const std::string& path);

// The sentence of a save refused because load_project would refuse its file, for the
// reason `sebab` (the reader's own words about the file).
std::string kalimat_tak_terbuka(const std::string& path, const std::string& sebab);
// The sentence of a save refused because load_project would read its file as another
// project: `apa` says what would differ.
std::string kalimat_terbuka_lain(const std::string& path, const std::string& apa);

// A project whose file would pass what the reader opens even as its smallest text: the
// bytes of that text, and why in words ("the project would make a file of … bytes even
// written without indentation, more than the 20000000 bytes (20 MB) that Kavreno opens; most
// of it is the anchors (… bytes)"), without a capital or a full stop. Projects far from the
// limit are told by a walk that formats nothing; the others are measured as a save writes
// them, without holding the text.
struct UkuranBerkas {
    std::uint64_t byte = 0;
    std::string alasan;
    // The part of alasan that names the bulk ("most of it is …").
    std::string bongkah;
};
std::optional<UkuranBerkas> terlalu_besar(const Json& project);
// The walk's bound of each member of a record project (its key and value as the one-line
// text writes them), in order: what terlalu_besar adds up, kept so that a change need only
// measure the members it changes.
std::vector<std::uint64_t> batas_bagian(const Json& project);
// The walk's bound of any value's one-line text (batas_bagian adds a member's key to it; a
// list's adds 2 for each item, a record's its keys).
std::uint64_t batas_nilai(const Json& nilai);
// One member's bound, as batas_bagian gives it.
std::uint64_t batas_bagian(const std::string& kunci, const Json& nilai);
// terlalu_besar of a record project with batas_bagian of it given.
std::optional<UkuranBerkas> terlalu_besar(const Json& project, const std::vector<std::uint64_t>& bagian);

// The refusal of a change from `lama` to `baru` after which no save could write the project
// ("The project would make a file of … . The change was not made."), or none. A project past
// the limit already (a file whose completion made it so) may always be made smaller.
std::optional<std::string> tolak_terlalu_besar(const Json& baru, const Json& lama);
// The same with batas_bagian of `baru` given.
std::optional<std::string> tolak_terlalu_besar(const Json& baru, const Json& lama, const std::vector<std::uint64_t>& bagian);
// The same with terlalu_besar of both projects given (a change made in place and measured
// before and after).
std::optional<std::string> tolak_terlalu_besar_sejak(const std::optional<UkuranBerkas>& besar,
                                                     const std::optional<UkuranBerkas>& dulu);

// The exact length of a value's smallest text as a save writes it inside a project (every key
// of it written).
std::uint64_t ukuran_teks(const Json& nilai);
// How many bytes longer the smallest text of the record `rekam` becomes when its member `kunci`
// is set to `nilai` (less than 0: shorter): the member's own text, and its key and comma when
// it is new. `atas`: the project's top level, whose keys beginning with "_" are never written.
std::int64_t tambah_anggota(const Json& rekam, const std::string& kunci, const Json& nilai, bool atas = false);
// What is known of the smallest text a save writes of a project: at most `byte` bytes, exactly
// so when `tepat`.
struct UkuranTulis {
    std::uint64_t byte = 0;
    bool tepat = false;
};
// Enough of it to tell whether a change `tambah` bytes longer passes the limit: the walk's
// bound where it says it does not, else the exact length; none for a project the save itself
// would refuse for what it holds. A change's own length added to it keeps it true.
std::optional<UkuranTulis> ukuran_tulis(const Json& project, std::uint64_t tambah);
// The refusal of a change that would make the smallest text `byte` bytes long, its bulk named
// by `bongkah` (UkuranBerkas::bongkah), in the words of tolak_terlalu_besar.
std::string kalimat_tolak_besar(std::uint64_t byte, const std::string& bongkah);
// Whether a change that makes the smallest text a save writes of `project` `tambah` bytes
// longer takes it past the limit (MAX_DATA_BYTES), exactly: the project is measured only when
// the walk's bound says it may come that near. A change that adds nothing is never refused,
// nor is a project the save itself would refuse for what it holds.
bool melewati_batas(const Json& project, std::int64_t tambah);
// tolak_terlalu_besar of setting the member `kunci` of `rekam` to `nilai`, where `rekam` is the
// record `project` or a record inside it that a save writes once (not inside a per-stage
// value), measured without a copy of the project: from the member's own text, the project
// measured only near the limit. Only a refusal puts the value in place for a moment, for the
// sentence; `project` is then given back as it was, its key order too.
std::optional<std::string> tolak_anggota(Json& project, Json& rekam, const std::string& kunci, const Json& nilai);
// terlalu_besar of the project with that member set, measured with it in place for a moment.
std::optional<UkuranBerkas> terlalu_besar_dengan(Json& project, Json& rekam, const std::string& kunci, const Json& nilai);

// The sentence of a save refused because its file would be too large, for the reason
// `alasan` (UkuranBerkas::alasan).
std::string kalimat_terlalu_besar(const std::string& path, const std::string& alasan);

// Reads a project file into a new, complete document, or refuses it with a UserError
// whose sentence begins with the file's name: larger than 20 MB, not UTF-8 text,
// damaged JSON (with its line), not a project, saved by a newer version (an integer version
// above VERSION, of any size), stage entries or analyses that completion would grow by more
// than 20 MB (tambahan_lengkap: a small file would take gigabytes of memory), a damaged
// structure (with the kind of fault), or a value of the wrong kind anywhere in the completed
// document (with its key path and what the key needs, salah_jenis). A completed project that no save could write (terlalu_besar)
// opens, with a sentence that says so under KUNCI_CATATAN_BUKA. A missing or unreadable file
// raises the OsError of the system.
Json load_project(const std::string& path);
Json load_project(const std::string& path, PemeriksaStruktur periksa);

// The same steps on a file already read: its bytes (at most 20 MB) checked, parsed,
// completed and probed, every sentence beginning with nama.
Json load_project(const std::string& nama, std::string_view isi);
Json load_project(const std::string& nama, std::string_view isi, PemeriksaStruktur periksa);

// load_project that also hands back the document the file holds as it was read, before
// anything was completed, converted or rebuilt. A front end keeps it as the saved state:
// a project that opening changed (keys the file leaves out filled with their defaults, an
// older layout converted, a derived section rebuilt) differs from it and so counts as
// changed until it is saved, while a file that opens as it is does not.
Json buka_proyek(const std::string& path, Json& isi_berkas);

// A base-box file is opened with its derived section (geometry.interfaces, geometry.bottom
// and the length of assign) as susun_geometri gives it, the rebuild every edit makes. An
// active stage or analysis number past the end of its list (or below its start) is clamped
// into it, and the clamped entry's own stored data become the active ones. Where either
// changed what the file held, load_project leaves the sentences that say so under this
// top-level key, which is never written to a file; the front end that opened the file takes
// them out with ambil_catatan_buka and shows them.
inline constexpr std::string_view KUNCI_CATATAN_BUKA = "_rebuilt_at_open";

// The sentence about a file named nama whose derived parts `apa` (the words of susun_terbuka)
// were rebuilt at open.
std::string kalimat_dibangun(const std::string& nama, const std::vector<std::string>& apa);

// Takes the sentence load_project left in the project out of it; none when it left none.
std::optional<std::string> ambil_catatan_buka(Json& project);

// The whole text of an imported table file as UTF-8, from UTF-16 with a byte-order
// mark, UTF-8 with or without one, or else Windows code page 1252 (its five undefined
// bytes as U+FFFD). Line ends are kept. Refuses files over 20 MB and damaged UTF-16.
std::string read_data_file(const std::string& path);

// The decoding of read_data_file on bytes already read.
std::string dekode_data(std::string_view bytes);

}  // namespace kavreno::project
