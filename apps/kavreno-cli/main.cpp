// kavreno-cli: the console executable; without a console mode it opens the window too.
#include "cli/entry.hpp"
#include "ui/window/aplikasi.hpp"

int main(int argc, char** argv) {
    kavreno::cli::atur_jalan_jendela(&kavreno::ui::jalan_jendela);
    return kavreno::cli::main_program(argc, argv, false);
}
