#include "Arguments.h"
#include "Cli.h"
#include "CsvTables.h"

#include "core/common/AtomicFile.h"
#include "core/common/Error.h"

#include <filesystem>
#include <ostream>

namespace tessera::cli {

int cmd_export(const Args& arguments, std::ostream& out, std::ostream&) {
    const ParsedArgs args(arguments, {{"--out", true}, {"--delimiter", true}});
    const Args& operands = args.expect_operands({"TABLE", "PROJECT_DIR"});
    const std::string delimiter_option = args.value_or("--delimiter", ";");
    char delimiter = ';';
    if (delimiter_option == "," || delimiter_option == "tab")
        delimiter = delimiter_option == "," ? ',' : '\t';
    else if (delimiter_option != ";")
        throw UsageError("the delimiter is ';', ',' or tab");
    const std::string out_file = args.value_or("--out", "");

    const auto table = ProjectTable::named(operands[0]);
    const std::filesystem::path project = existing_folder(operands[1], "Project folder");
    table->load(project);
    const std::string csv = table->export_csv(delimiter);
    if (out_file.empty())
        out << csv;
    else
        write_file_atomically(out_file, csv);
    out.flush();
    return Exit_OK;
}

} // namespace tessera::cli
