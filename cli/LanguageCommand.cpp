#include "Arguments.h"
#include "Cli.h"

#include "core/common/Error.h"
#include "core/lang/StringTable.h"

#include <filesystem>
#include <ostream>

namespace tessera::cli {

int cmd_language(const Args& arguments, std::ostream& out, std::ostream& err) {
    const ParsedArgs args(arguments, {{"--workspace", true}, {"--language", true}});
    const std::string workspace = args.value_or("--workspace", "");
    const std::string requested = args.value_or("--language", "");
    const std::string sub_command = args.expect_operands({"sub-command 'export'"})[0];
    if (sub_command != "export")
        throw UsageError("unknown sub-command '" + sub_command + "'");
    if (!requested.empty() && workspace.empty())
        throw UsageError("--language needs --workspace: without a workspace the built-in English texts are exported");

    StringTable table;
    if (workspace.empty()) {
        table.Build_Default_Strings();
    } else {
        const std::filesystem::path folder = existing_folder(workspace, "Workspace folder");
        std::string language = requested.empty() ? "English" : requested;
        Load_Language(table, folder / "LANGUAGE", language);
        if (!requested.empty() && language != requested)
            err << "tessera-cli language: no language file for '" << requested << "'; exporting English\n";
    }
    const std::string text = lng_file_text(table);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    return out ? Exit_OK : Exit_Failure;
}

} // namespace tessera::cli
