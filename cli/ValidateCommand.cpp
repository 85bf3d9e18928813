#include "Cli.h"

#include <ostream>

namespace tessera::cli {

int cmd_validate(const Args&, std::ostream&, std::ostream& err) {
    err << "not available yet\n";
    return Exit_Failure;
}

int cmd_resave(const Args&, std::ostream&, std::ostream& err) {
    err << "not available yet\n";
    return Exit_Failure;
}

} // namespace tessera::cli
