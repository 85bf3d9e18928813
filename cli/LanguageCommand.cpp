#include "Cli.h"

#include "core/common/Error.h"
#include "core/lang/StringTable.h"

#include <filesystem>
#include <ostream>

namespace tessera::cli {

int cmd_language(const Args& arguments, std::ostream& out, std::ostream& err) {
    Args args = arguments;
    const std::string workspace = take_option(args, "--workspace");
    const std::string requested = take_option(args, "--language");
    if (args.empty() || args[0] != "export")
        throw UsageError(args.empty() ? "missing sub-command 'export'" : "unknown sub-command '" + args[0] + "'");
    if (args.size() > 1)
        throw UsageError("unexpected argument '" + args[1] + "'");
    if (!requested.empty() && workspace.empty())
        throw UsageError("--language needs --workspace: without a workspace the built-in English texts are exported");

    StringTable table;
    if (workspace.empty()) {
        table.Build_Default_Strings();
    } else {
        std::error_code ec;
        if (!std::filesystem::is_directory(workspace, ec))
            throw Error("Workspace folder " + workspace + " not found");
        std::string language = requested.empty() ? "English" : requested;
        Load_Language(table, std::filesystem::path(workspace) / "LANGUAGE", language);
        if (!requested.empty() && language != requested)
            err << "tessera-cli language: no language file for '" << requested << "'; exporting English\n";
    }
    const std::string text = lng_file_text(table);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    return out ? Exit_OK : Exit_Failure;
}

} // namespace tessera::cli
