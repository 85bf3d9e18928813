#include "Cli.h"

#include <ostream>

namespace tessera::cli {

int cmd_language(const Args&, std::ostream&, std::ostream& err) {
    err << "not available yet\n";
    return Exit_Failure;
}

} // namespace tessera::cli
