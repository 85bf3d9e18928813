/*
 * Builds the HTML report of a project and either writes it atomically to the --out file, printing
 * its size, or streams it to out. --with-keys sets the report's show_keys option, and --language
 * picks its texts.
 */
#include "Arguments.h"
#include "Cli.h"
#include "ProjectArgument.h"
#include "WorkspaceOption.h"

#include "core/common/AtomicFile.h"
#include "core/lang/StringTable.h"
#include "core/report/Report.h"

#include <filesystem>
#include <optional>
#include <ostream>

namespace tessera::cli {

int cmd_report(const Args& arguments, std::ostream& out, std::ostream& err) {
    const ParsedArgs args(arguments,
                          {{"--out", true}, {"--with-keys", false}, {"--language", true}, {"--workspace", true}});
    const std::filesystem::path project = project_argument(args.expect_operands({"PROJECT_DIR"})[0], args);

    // English, or the language the desktop program would load from the workspace under that name.
    StringTable strings;
    strings.Build_Default_Strings();
    if (const std::optional<std::string> requested = args.value("--language")) {
        const WorkspaceChoice ws = choose_cli_workspace(args.value_or("--workspace", ""));
        std::string language = *requested;
        // Load_Language may change language; a different name afterwards means no file was found
        // for the one requested, and a warning that the report is in English goes to err.
        Load_Language(strings, LanguageFolders(ws.dir / "LANGUAGE", ws.shipped_language), language);
        if (language != *requested)
            err << "tessera-cli report: no language file for '" << *requested << "'; the report is in English\n";
    }

    ReportOptions options;
    options.show_keys = args.flag("--with-keys");
    const std::string html = Report_Html(project, strings, options);
    if (const std::optional<std::string> file = args.value("--out")) {
        write_file_atomically(*file, html);
        out << *file << ": " << html.size() << " bytes\n";
    } else {
        out.write(html.data(), static_cast<std::streamsize>(html.size()));
    }
    // The exit status follows the stream state after flushing, so a failed write to out gives
    // Exit_Failure.
    out.flush();
    return out ? Exit_OK : Exit_Failure;
}

} // namespace tessera::cli
