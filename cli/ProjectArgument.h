#pragma once

#include "Arguments.h"

#include <filesystem>
#include <string>

namespace tessera::cli {

// The option every command naming a project accepts, as `new` does.
constexpr OptionSpec Workspace_Option{"--workspace", true};

// A project named on the command line: a folder, or else the name of a configuration under PROJECTS of the
// workspace (chosen as `new` chooses it, `--workspace` first). An existing folder of that name wins, so a path
// always means what it says. Throws tessera::Error naming both places when neither exists.
std::filesystem::path project_argument(const std::string& argument, const ParsedArgs& args);

} // namespace tessera::cli
