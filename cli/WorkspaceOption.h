#pragma once

#include "core/shell/Workspace.h"

#include <string>

namespace tessera::cli {

// The workspace as the desktop program chooses it: the "--workspace" value `option` when not empty, else
// TESSERA_WORKSPACE, else the per-user folder of an installed program or the executable's folder.
WorkspaceChoice choose_cli_workspace(const std::string& option);
// Creates the per-user default when missing; throws Error when the workspace is not there to be used.
void make_workspace_ready(const WorkspaceChoice& ws);

} // namespace tessera::cli
