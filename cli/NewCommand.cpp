/*
 * Creates a configuration by name in the chosen workspace: the workspace is made ready, its
 * PROJECTS folder is created if absent, and create_configuration builds the project and reports
 * any failure as a message number.
 */
#include "Arguments.h"
#include "Cli.h"
#include "WorkspaceOption.h"

#include "core/common/Error.h"
#include "core/lang/StringTable.h"
#include "core/shell/AppValues.h"
#include "core/shell/Configurations.h"

#include <filesystem>
#include <ostream>

namespace tessera::cli {

int cmd_new(const Args& arguments, std::ostream& out, std::ostream& err) {
    const ParsedArgs args(arguments, {{"--workspace", true}});
    const WorkspaceChoice ws = choose_cli_workspace(args.value_or("--workspace", ""));
    const std::string name = args.expect_operands({"configuration NAME"})[0];

    make_workspace_ready(ws);
    AppValues app;
    app.Dir_Workspace = ws.dir;
    app.Dir_Projects = app.Dir_Workspace / "PROJECTS";
    std::error_code ec;
    std::filesystem::create_directory(app.Dir_Projects, ec); // a failure shows as message 105 below

    // A nonzero result is a message number, looked up in a freshly built default string table and
    // printed to err; zero means app.Dir_Project names the created folder.
    const int message = create_configuration(app, name);
    if (message != 0) {
        StringTable table;
        table.Build_Default_Strings();
        err << table.text(message) << '\n';
        return Exit_Failure;
    }
    out << "Created " << app.Dir_Project.string() << '\n';
    return Exit_OK;
}

} // namespace tessera::cli
