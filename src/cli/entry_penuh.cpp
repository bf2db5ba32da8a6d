// The entry with the command language: the script, shell and MCP modes of the base entry go
// to the scripting session and the MCP server. No Qt here either: the program that runs
// this registers the Qt exporters first.
#include "cli_dasar/entry.hpp"

#include "geoio/geo_io.hpp"
#include "app/mcp_server.hpp"
#include "app/perintah.hpp"

#include "konsol.hpp"

namespace kavreno::cli {

int main_program(int argc, char** argv, bool jendela) {
    // The command language imports drawings through the geometry exchange.
    app::atur_pengimpor(&app::impor, &app::baca_dxf);
    static constexpr JalanPerintah jalan{[](int, char**, const Opsi& o) { return commands(o); },
                                         [](int, char**) { return app::mcp::main_mcp(); }};
    return main_dasar(argc, argv, jendela, jalan);
}

}  // namespace kavreno::cli
