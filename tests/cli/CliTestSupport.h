#pragma once

#include "cli/Cli.h"

#include <sstream>
#include <string>

namespace tessera::cli::test {

// What one command line printed and returned.
struct Result {
    int status;
    std::string out, err;
};

inline Result run(const Args& args) {
    std::ostringstream out, err;
    const int status = run_cli(args, out, err);
    return {status, out.str(), err.str()};
}

} // namespace tessera::cli::test
