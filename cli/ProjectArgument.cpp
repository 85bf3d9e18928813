/*
 * Resolves a project operand to a folder. An existing path, an empty text, ".", ".." or anything
 * with a folder part goes straight to existing_folder. A bare name that is missing on disk is
 * looked up as a configuration under PROJECTS of the workspace chosen through --workspace.
 */
#include "ProjectArgument.h"

#include "WorkspaceOption.h"

#include "core/common/Error.h"
#include "core/common/FileKind.h"

namespace tessera::cli {

std::filesystem::path project_argument(const std::string& argument, const ParsedArgs& args) {
    const FileKind kind = file_kind(argument);
    const std::filesystem::path as_name(argument);
    // Only a bare name can be a configuration; anything with a folder part is a path.
    if (kind != FileKind::Missing || argument.empty() || as_name.has_parent_path() || argument == "." ||
        argument == "..")
        return existing_folder(argument, "Project folder");
    const WorkspaceChoice ws = choose_cli_workspace(args.value_or(Workspace_Option.name, ""));
    const std::filesystem::path configuration = ws.dir / "PROJECTS" / argument;
    const FileKind found = file_kind(configuration);
    if (found == FileKind::Folder)
        return configuration;
    // Something other than a folder under that name is passed to existing_folder with the label
    // Configuration folder.
    if (found != FileKind::Missing)
        return existing_folder(configuration.string(), "Configuration folder");
    throw Error("Project folder " + argument + " not found, nor a configuration of that name in " +
                (ws.dir / "PROJECTS").string());
}

} // namespace tessera::cli
