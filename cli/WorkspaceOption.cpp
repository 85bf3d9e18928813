/*
 * Adapts the shared workspace choice to the command line by supplying the executable's folder and
 * the process environment. Each status other than Ready becomes an Error, and the missing-home
 * message points the user to --workspace.
 */
#include "WorkspaceOption.h"

#include "Arguments.h"
#include "core/common/Error.h"

namespace tessera::cli {

WorkspaceChoice choose_cli_workspace(const std::string& option) {
    return choose_workspace(executable_dir(nullptr), option, process_environment());
}

void make_workspace_ready(const WorkspaceChoice& ws) {
    switch (ready_workspace(ws)) {
    case WorkspaceStatus::Ready:
        return;
    case WorkspaceStatus::No_Home:
        throw Error("no folder for the workspace: neither HOME nor XDG_DATA_HOME is set; use --workspace DIR");
    case WorkspaceStatus::Not_Found:
        // existing_folder gets the path first; the throw after it covers the case where that call
        // returns.
        existing_folder(ws.dir.string(), "Workspace folder");
        throw Error("Workspace folder " + ws.dir.string() + " not found");
    case WorkspaceStatus::Cannot_Create:
        throw Error("Workspace folder " + ws.dir.string() + " cannot be created");
    }
}

} // namespace tessera::cli
