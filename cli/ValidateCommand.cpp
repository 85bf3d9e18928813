#include "Arguments.h"
#include "Cli.h"
#include "ProjectFiles.h"

#include "core/common/Error.h"

#include <filesystem>
#include <ostream>

namespace tessera::cli {
namespace {

// Runs one handler per project file and prints "<file name>: <message>" for each that fails. Every file is
// handled even after a failure, so one run shows all that needs fixing.
int run_handlers(const Args& arguments, std::ostream& out, bool resave) {
    const ParsedArgs args(arguments, {});
    const std::filesystem::path dir = existing_folder(args.expect_operands({"PROJECT_DIR"})[0], "Project folder");
    bool failed = false;
    for (const ProjectFile& file : project_files()) {
        std::error_code ec;
        if (!resave && !std::filesystem::exists(dir / file.file_name, ec))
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
    return failed ? Exit_Failure : Exit_OK;
}

} // namespace

int cmd_validate(const Args& args, std::ostream& out, std::ostream&) {
    return run_handlers(args, out, false);
}

int cmd_resave(const Args& args, std::ostream& out, std::ostream&) {
    return run_handlers(args, out, true);
}

} // namespace tessera::cli
