// Kavreno: the window executable (the same entry; its window road comes with the window).
#include "cli/entry.hpp"

int main(int argc, char** argv) { return kavreno::cli::main_program(argc, argv, true); }
