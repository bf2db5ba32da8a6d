// libFuzzer target of the project reader: any bytes given as the content of a project
// file either load into a complete document or are refused with a sentence (UserError).
// Every other exception, a sanitizer report or a hang is a fault of the reader.
#include "dasar/errors.hpp"
#include "project/core/berkas_proyek.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view isi(reinterpret_cast<const char*>(data), size);
    try {
        (void)kavreno::project::load_project("fuzz.kvrno", isi);
    } catch (const kavreno::UserError&) {
        // A refusal with its sentence is the reader's answer to bad bytes.
    }
    return 0;
}
