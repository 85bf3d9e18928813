/*
 * Imports a CSV file into one project table and writes the table back only when the whole import
 * holds. The steps run in this order: parse the options and the CSV, load the project's table,
 * then prepare the import. Notes and refused rows are reported next. Any refused row stops the
 * import unless --accept-valid is given, a replacement with nothing to import is refused, and the
 * table's check must pass before the save. Each failure returns Exit_Failure before save is
 * reached; address assignments are printed to out only after the save.
 */
#include "Arguments.h"
#include "Cli.h"
#include "CsvTables.h"
#include "ProjectArgument.h"
#include "ProjectFiles.h"

#include "core/common/AtomicFile.h"
#include "core/common/Error.h"
#include "core/common/HexText.h"
#include "core/lang/StringTable.h"
#include "core/lorawan/LoRaWAN_Csv.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>

namespace tessera::cli {

namespace {

// The start of address assignment: a device address of 1 to 8 hexadecimal digits, written as a paste may be.
uint32_t address_from(const ParsedArgs& args, const std::string& table) {
    const std::optional<std::string> text = args.value("--address-from");
    // Without the option the default start applies to every table, so the devices-only rule below
    // is checked only when the option is given.
    if (!text)
        return Default_Address_From;
    if (table != "devices")
        throw UsageError("--address-from is for the devices table");
    const std::optional<std::string> digits = clean_hex_paste(*text);
    // At most eight hexadecimal digits keep the value within 32 bits, so the cast cannot truncate;
    // FFFFFFFF is the largest value accepted.
    if (!digits || digits->empty() || digits->size() > 8)
        throw UsageError("--address-from takes a device address of 1 to 8 hexadecimal digits");
    return static_cast<uint32_t>(std::stoul(*digits, nullptr, 16));
}

bool is_assignment(const ImportRefusal& note) {
    // A note is an address assignment when its first part carries Msg_Import_Assigned; such notes
    // go to out after the save rather than to err.
    return !note.parts.empty() && note.parts.front().message == Msg_Import_Assigned;
}

} // namespace

int cmd_import(const Args& arguments, std::ostream& out, std::ostream& err) {
    const ParsedArgs args(arguments,
                          {{"--replace", false}, {"--accept-valid", false}, {"--address-from", true}, Workspace_Option});
    const Args& operands = args.expect_operands({"TABLE", "PROJECT_DIR", "FILE"});
    const bool replace = args.flag("--replace");
    const bool accept_valid = args.flag("--accept-valid");
    const uint32_t first_address = address_from(args, operands[0]);

    const auto table = ProjectTable::named(operands[0]);
    const std::filesystem::path project = project_argument(operands[1], args);
    const std::string file = existing_file(operands[2], "CSV file").string();

    const CsvParse parse = parse_csv(read_file_bytes(file));
    if (parse.error) {
        err << file << ": " << format_message(english_strings(), *parse.error) << '\n';
        return Exit_Failure;
    }
    // The table is loaded only after the CSV parses, so a malformed CSV is reported without
    // reading the project.
    table->load(project);
    ImportPreview preview;
    if (const auto refused = table->import_csv(parse.document, replace ? ImportMode::Replace : ImportMode::Append,
                                               first_address, preview)) {
        err << file << ": " << format_message(english_strings(), *refused) << '\n';
        return Exit_Failure;
    }
    const auto print = [&](std::ostream& stream, const ImportRefusal& r) {
        stream << file << ':' << r.line << ": " << r.format(english_strings()) << '\n';
    };
    for (const ImportRefusal& note : preview.notes)
        if (!is_assignment(note))
            print(err, note);
    for (const ImportRefusal& r : preview.refused)
        print(err, r);
    // For example, three refused rows without --accept-valid are all printed above, and then
    // nothing is written.
    if (!preview.refused.empty() && !accept_valid) {
        err << preview.refused.size() << " rows refused; nothing was written (--accept-valid imports the others)\n";
        return Exit_Failure;
    }
    // Replacing by no row would empty the table.
    if (replace && preview.nothing_to_import()) {
        err << file << ": " << english_strings().text(Msg_Import_Nothing) << '\n';
        return Exit_Failure;
    }
    // Saved only as the window's OK would save: the whole table must pass its check.
    if (const auto failure = table->check()) {
        err << table->file_name() << ": " << *failure << "; nothing was written\n";
        return Exit_Failure;
    }
    table->save(project);
    for (const ImportRefusal& note : preview.notes)
        if (is_assignment(note))
            print(out, note);
    out << preview.added << " rows imported into " << (project / table->file_name()).string() << '\n';
    return Exit_OK;
}

} // namespace tessera::cli
