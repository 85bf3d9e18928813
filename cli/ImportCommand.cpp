#include "Arguments.h"
#include "Cli.h"
#include "CsvTables.h"
#include "ProjectArgument.h"
#include "ProjectFiles.h"

#include "core/common/AtomicFile.h"
#include "core/common/Error.h"

#include <filesystem>
#include <ostream>

namespace tessera::cli {

int cmd_import(const Args& arguments, std::ostream& out, std::ostream& err) {
    const ParsedArgs args(arguments, {{"--replace", false}, {"--accept-valid", false}, Workspace_Option});
    const Args& operands = args.expect_operands({"TABLE", "PROJECT_DIR", "FILE"});
    const bool replace = args.flag("--replace");
    const bool accept_valid = args.flag("--accept-valid");

    const auto table = ProjectTable::named(operands[0]);
    const std::filesystem::path project = project_argument(operands[1], args);
    const std::string file = existing_file(operands[2], "CSV file").string();

    const CsvParse parse = parse_csv(read_file_bytes(file));
    if (parse.error) {
        err << file << ": " << format_message(english_strings(), *parse.error) << '\n';
        return Exit_Failure;
    }
    table->load(project);
    ImportPreview preview;
    if (const auto refused = table->import_csv(parse.document, replace ? ImportMode::Replace : ImportMode::Append,
                                               preview)) {
        err << file << ": " << format_message(english_strings(), *refused) << '\n';
        return Exit_Failure;
    }
    for (const ImportRefusal& r : preview.refused)
        err << file << ':' << r.line << ": " << r.format(english_strings()) << '\n';
    if (!preview.refused.empty() && !accept_valid) {
        err << preview.refused.size() << " rows refused; nothing was written (--accept-valid imports the others)\n";
        return Exit_Failure;
    }
    // Saved only as the window's OK would save: the whole table must pass its check.
    if (const auto failure = table->check()) {
        err << table->file_name() << ": " << *failure << "; nothing was written\n";
        return Exit_Failure;
    }
    table->save(project);
    out << preview.added << " rows imported into " << (project / table->file_name()).string() << '\n';
    return Exit_OK;
}

} // namespace tessera::cli
