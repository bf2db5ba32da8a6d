// The entry of both executables: worker processes first, then the smoke test, the
// option table and the console modes; every failure becomes a message and an exit code.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kavreno::cli {

// The parsed options of the command line.
struct Opsi {
    std::optional<std::string> project;
    std::optional<std::string> example;
    std::optional<std::vector<std::string>> batch;
    std::optional<std::string> out;
    std::optional<std::string> script;
    bool keep_going = false;
    bool shell = false;
    bool version = false;
};

// The outcome of parsing: the options, or the exit code of help (0) or a usage error (2)
// with the text to print.
struct HasilParse {
    std::optional<Opsi> opsi;
    int kode = 0;
    std::string teks;
};
HasilParse parse_opsi(const std::vector<std::string>& argumen);

// The full path of the running program (from /proc/self/exe).
std::string jalur_program();

// The smoke test: analyses one project file and writes the result JSON, or the message
// to "<result>.err" with exit code 3. A result or error file that cannot be written gives
// exit code 1 and one "Cannot write <path>: <reason>" line on standard error.
int check_run(const std::vector<std::string>& args);

// The batch over project files and file lists; 0 when every file gave a factor of
// safety, 1 otherwise, 2 when a file list cannot be read. A summary CSV that cannot be
// written gives 1 and a "Cannot write" line on standard error.
int batch_cli(const Opsi& args);

// The window road, given by the executables that carry the window: it gets the program's
// arguments and the parsed options and returns the exit status. The console library
// itself has no window; without a road the window mode says so and ends with 1.
using JalanJendela = int (*)(int argc, char** argv, const Opsi& opsi);
void atur_jalan_jendela(JalanJendela jalan);

// The modes of the command language, which exports reports and pictures through Qt: the
// command file or shell (`perintah`) and the MCP server (`mcp`). Each gets the program's
// arguments (and the parsed options) and returns the exit status.
struct JalanPerintah {
    int (*perintah)(int argc, char** argv, const Opsi& opsi);
    int (*mcp)(int argc, char** argv);
};

// The entry without Qt: worker processes, the smoke test, the batch, help and version here,
// the command language through `jalan` and the window through the window road.
int main_dasar(int argc, char** argv, bool jendela, const JalanPerintah& jalan);

// The program with the command language and the MCP server (the console library with Qt):
// `jendela` is true for the window executable.
int main_program(int argc, char** argv, bool jendela);

}  // namespace kavreno::cli
