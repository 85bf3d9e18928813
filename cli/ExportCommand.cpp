/*
 * Writes one project table as CSV, either to stdout or, with --out, to a file written atomically.
 * The table is named, loaded from the project, then exported. The delimiter is ';' by default, ','
 * or the word tab.
 */
#include "Arguments.h"
#include "Cli.h"
#include "CsvTables.h"
#include "ProjectArgument.h"

#include "core/common/AtomicFile.h"
#include "core/common/Error.h"

#include <filesystem>
#include <ostream>
#include <string_view>

namespace tessera::cli {

int cmd_export(const Args& arguments, std::ostream& out, std::ostream&) {
    const ParsedArgs args(arguments, {{"--out", true}, {"--delimiter", true}, Workspace_Option});
    const Args& operands = args.expect_operands({"TABLE", "PROJECT_DIR"});
    const std::string delimiter_option = args.value_or("--delimiter", ";");
    char delimiter = ';';
    // The word tab gives the tab character; any value other than these three is a usage error.
    if (delimiter_option == "," || delimiter_option == "tab")
        delimiter = delimiter_option == "," ? ',' : '\t';
    else if (delimiter_option != ";")
        throw UsageError("the delimiter is ';', ',' or tab");
    const std::string out_file = args.value_or("--out", "");

    const auto table = ProjectTable::named(operands[0]);
    const std::filesystem::path project = project_argument(operands[1], args);
    table->load(project);
    const std::string csv = table->export_csv(delimiter);
    // The byte-order mark tells a spreadsheet the file is UTF-8; a pipe into another program has no use for it.
    constexpr std::string_view Bom = "\xEF\xBB\xBF";
    // Only stdout loses a leading byte-order mark; a file written with --out keeps it.
    if (out_file.empty())
        out << (std::string_view(csv).starts_with(Bom) ? std::string_view(csv).substr(Bom.size()) : csv);
    else
        write_file_atomically(out_file, csv);
    out.flush();
    return Exit_OK;
}

} // namespace tessera::cli
