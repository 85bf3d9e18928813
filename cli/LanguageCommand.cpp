/*
 * Handles the language command and its two sub-commands. export writes a language file from the
 * built-in English texts, or from a workspace's language when --workspace is given. check compares
 * a language file entry by entry with English, either built in or taken from --against. One parser
 * reads the options for both sub-commands, so each sub-command refuses the options that belong to
 * the other.
 */
#include "Arguments.h"
#include "Cli.h"

#include "core/common/AtomicFile.h"
#include "core/common/Error.h"
#include "core/lang/LanguageCheck.h"
#include "core/lang/StringTable.h"
#include "core/shell/Workspace.h"

#include <filesystem>
#include <ostream>

namespace tessera::cli {
namespace {

int export_language(const ParsedArgs& args, std::ostream& out, std::ostream& err) {
    args.expect_operands({"sub-command"});
    if (args.value("--against"))
        throw UsageError("--against belongs to 'check'");
    const std::string workspace = args.value_or("--workspace", "");
    const std::string requested = args.value_or("--language", "");
    if (!requested.empty() && workspace.empty())
        throw UsageError("--language needs --workspace: without a workspace the built-in English texts are exported");

    StringTable table;
    if (workspace.empty()) {
        // Without a workspace the table holds only the built-in English strings.
        table.Build_Default_Strings();
    } else {
        const std::filesystem::path folder = existing_folder(workspace, "Workspace folder");
        std::string language = requested.empty() ? "English" : requested;
        const LanguageFolders folders(folder / "LANGUAGE", shipped_language_dir(executable_dir(nullptr)));
        // Load_Language may change language; when it no longer matches a requested language
        // afterwards, a warning about the fallback goes to err.
        Load_Language(table, folders, language);
        if (!requested.empty() && language != requested)
            err << "tessera-cli language: no language file for '" << requested << "'; exporting English\n";
    }
    const std::string text = lng_file_text(table);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    // The status reflects the stream state after the flush, so a failed write gives Exit_Failure.
    return out ? Exit_OK : Exit_Failure;
}

// One line per finding, entry number first, then the count; only problems, not warnings, fail the check.
int check_language(const ParsedArgs& args, std::ostream& out) {
    const std::string file = args.expect_operands({"sub-command", "language file"})[1];
    if (args.value("--workspace") || args.value("--language"))
        throw UsageError("'check' takes only FILE and --against");

    std::vector<std::string> english;
    if (const auto against = args.value("--against")) {
        english = read_lng_entries(read_file_bytes(existing_file(*against, "English language file"))).text;
    } else {
        StringTable table;
        table.Build_Default_Strings();
        // The English reference is every entry of the built-in table, in index order.
        for (int i = 0; i < table.size(); ++i)
            english.push_back(table[i]);
    }
    const std::vector<LanguageFinding> findings =
        check_language_file(read_file_bytes(existing_file(file, "Language file")), english);

    int problems = 0;
    int warnings = 0;
    for (const LanguageFinding& f : findings) {
        out << file;
        // A negative index or a line of zero or less leaves that part out of the finding's line.
        if (f.index >= 0)
            out << ": STR" << f.index;
        if (f.line > 0)
            out << " (line " << f.line << ")";
        out << (f.is_warning() ? ": warning: " : ": ") << f.message << '\n';
        ++(f.is_warning() ? warnings : problems);
    }
    out << file << ": " << problems << (problems == 1 ? " problem, " : " problems, ") << warnings
        << (warnings == 1 ? " warning\n" : " warnings\n");
    out.flush();
    // For example, 0 problems and 4 warnings give Exit_OK, while a single problem gives
    // Exit_Failure.
    return problems == 0 && out ? Exit_OK : Exit_Failure;
}

} // namespace

int cmd_language(const Args& arguments, std::ostream& out, std::ostream& err) {
    const ParsedArgs args(arguments, {{"--workspace", true}, {"--language", true}, {"--against", true}});
    if (args.operands().empty())
        throw UsageError("missing sub-command 'export' or 'check'");
    const std::string& sub_command = args.operands()[0];
    if (sub_command == "export")
        return export_language(args, out, err);
    if (sub_command == "check")
        return check_language(args, out);
    throw UsageError("unknown sub-command '" + sub_command + "'");
}

} // namespace tessera::cli
