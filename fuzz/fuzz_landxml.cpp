// libFuzzer target of the LandXML reader: any bytes are read into polylines or refused
// with a sentence (damaged XML, a document type declaration, a point list that is not
// numbers), and the polylines read become the interfaces of a new project or are refused
// with a sentence. Every other exception, a sanitizer report or a hang is a fault.
#include "geoio/geo_io.hpp"
#include "dasar/errors.hpp"
#include "project/core/proyek.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const kavreno::project::Json proyek = kavreno::project::new_project();
    const std::string_view isi(reinterpret_cast<const char*>(data), size);
    try {
        const auto garis = kavreno::app::baca_landxml_teks(isi);
        for (const auto& g : garis)
            if (g.size() < 2) __builtin_trap();  // the reader promises two points or more
        (void)kavreno::app::ke_interface(proyek, garis);
    } catch (const kavreno::UserError&) {
        // A refusal with its sentence is the answer to a file that cannot be used.
    }
    return 0;
}
