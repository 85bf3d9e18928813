#include "Arguments.h"
#include "Cli.h"
#include "ProjectArgument.h"
#include "ProjectFiles.h"

#include "core/common/Error.h"
#include "core/common/FileKind.h"
#include "core/compiler/BankUsage.h"
#include "core/compiler/Compiler.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tessera::cli {
namespace {

// Runs one handler per project file and prints "<file name>: <message>" for each that fails. Every file is
// handled even after a failure, so one run shows all that needs fixing. True when one failed.
bool run_handlers(const std::filesystem::path& dir, std::ostream& out, bool resave) {
    bool failed = false;
    for (const ProjectFile& file : project_files()) {
        // A link whose target is missing is not a missing file: the handler reports it.
        if (!resave && file_kind(dir / file.file_name) == FileKind::Missing)
            continue;
        FileOutcome outcome;
        try {
            outcome = resave ? file.resave(dir) : file.validate(dir);
        } catch (const std::exception& e) {
            outcome = e.what();
        }
        if (outcome) {
            out << file.file_name << ": " << *outcome << '\n';
            failed = true;
        }
    }
    out.flush();
    return failed;
}

// What the windows' OK lets the user override, as "<file name>: warning: <message>".
std::vector<std::string> file_warnings(const std::filesystem::path& dir) {
    std::vector<std::string> lines;
    for (const ProjectFile& file : project_files()) {
        std::error_code ec;
        if (!file.warnings || !std::filesystem::exists(dir / file.file_name, ec))
            continue;
        try {
            for (const std::string& w : file.warnings(dir))
                lines.push_back(std::string(file.file_name) + ": warning: " + w);
        } catch (const std::exception&) {
            // A file that cannot be loaded has its error above.
        }
    }
    return lines;
}

// Compiles without writing: a configuration the compiler refuses (bank 2 over its size among others) is an
// error, one over 90 % of bank 2 a warning.
bool check_bank2(const std::filesystem::path& dir, std::ostream& out, std::vector<std::string>& warnings) {
    ConfigurationCompiler compiler;
    try {
        compiler.Compile_Configuration(ProjectFiles::In_Folder(dir));
    } catch (const std::exception& e) {
        out << "bank2.bin: " << e.what() << '\n';
        return true;
    }
    if (const std::optional<RowWarning> w = BankUsage{compiler.Bank2().size()}.warning())
        warnings.push_back("bank2.bin: warning: " + w->format(english_strings()));
    return false;
}

} // namespace

int cmd_validate(const Args& arguments, std::ostream& out, std::ostream&) {
    const ParsedArgs args(arguments, {{"--strict", false}, Workspace_Option});
    const bool strict = args.flag("--strict");
    const std::string& named = args.expect_operands({"PROJECT_DIR"})[0];
    const std::filesystem::path dir = project_argument(named, args);
    bool failed = run_handlers(dir, out, false);
    std::vector<std::string> warnings = file_warnings(dir);
    if (!failed)
        failed = check_bank2(dir, out, warnings);
    for (const std::string& w : warnings)
        out << w << '\n';
    // A script and a reader both see that the check ran to its end.
    if (!failed)
        out << named << ": no errors, " << warnings.size() << (warnings.size() == 1 ? " warning" : " warnings") << '\n';
    out.flush();
    return failed || (strict && !warnings.empty()) ? Exit_Failure : Exit_OK;
}

int cmd_resave(const Args& arguments, std::ostream&, std::ostream& err) {
    const ParsedArgs args(arguments, {Workspace_Option});
    // A file left as it was is a refusal: it goes where failures go.
    return run_handlers(project_argument(args.expect_operands({"PROJECT_DIR"})[0], args), err, true) ? Exit_Failure
                                                                                                     : Exit_OK;
}

} // namespace tessera::cli
