// Kavreno: the window executable (the same entry; without a console mode it opens the window).
#include "cli/entry.hpp"
#include "ui/window/aplikasi.hpp"

int main(int argc, char** argv) {
    kavreno::cli::atur_jalan_jendela(&kavreno::ui::jalan_jendela);
    return kavreno::cli::main_program(argc, argv, true);
}
