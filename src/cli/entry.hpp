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

// The program: `jendela` is true for the window executable.
int main_program(int argc, char** argv, bool jendela);

}  // namespace kavreno::cli
