/*
 * Hands run_cli the arguments after the program name, with the standard streams.
 */
#include "Cli.h"

#include <iostream>

int main(int argc, char** argv) {
    return tessera::cli::run_cli(tessera::cli::Args(argv + 1, argv + argc), std::cout, std::cerr);
}
