// kavreno-cli: the console executable.
#include "cli/entry.hpp"

int main(int argc, char** argv) { return kavreno::cli::main_program(argc, argv, false); }
