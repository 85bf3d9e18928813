#include "Cli.h"

#include "core/common/Error.h"
#include "core/lang/StringTable.h"
#include "core/shell/AppValues.h"
#include "core/shell/Configurations.h"

#include <filesystem>
#include <ostream>

namespace tessera::cli {

int cmd_new(const Args& arguments, std::ostream& out, std::ostream& err) {
    Args args = arguments;
    const std::string workspace = take_option(args, "--workspace");
    if (workspace.empty())
        throw UsageError("missing --workspace DIR");
    for (const std::string& a : args)
        if (a.size() > 2 && a.compare(0, 2, "--") == 0)
            throw UsageError("unknown option '" + a + "'");
    if (args.size() != 1)
        throw UsageError(args.empty() ? "missing configuration NAME" : "unexpected argument '" + args[1] + "'");

    std::error_code ec;
    if (!std::filesystem::is_directory(workspace, ec))
        throw Error("Workspace folder " + workspace + " not found");
    AppValues app;
    app.Dir_Workspace = workspace;
    app.Dir_Projects = app.Dir_Workspace / "PROJECTS";
    std::filesystem::create_directory(app.Dir_Projects, ec); // a failure shows as message 105 below

    const int message = create_configuration(app, args[0]);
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
