/*
 * Runs the plc-check command: it loads the project's S7 protocol tables, tries each read and write
 * target against the PLC, and prints one line or JSON object per target with its outcome. For a
 * target whose outcome is Ok it adds the raw bytes and the decoded value. If any target fails, a
 * summary goes to err and the command exits with failure.
 */
#include "Arguments.h"
#include "Cli.h"
#include "JsonOutput.h"
#include "ProjectArgument.h"
#include "ProjectFiles.h"

#include "core/common/WholeNumber.h"
#include "core/lang/StringTable.h"
#include "core/s7/PlcCheck.h"
#include "core/s7/S7ProjectFile.h"
#include "core/s7/S7Rules.h"

#include <ostream>

namespace tessera::cli {

int cmd_plc_check(const Args& arguments, std::ostream& out, std::ostream& err) {
    const ParsedArgs args(arguments, {{"--timeout", true}, {"--json", false}, Workspace_Option});
    const std::filesystem::path dir = project_argument(args.expect_operands({"PROJECT_DIR"})[0], args);
    PlcCheckOptions options;
    // --timeout sets both the connect and the reply timeout in milliseconds, from 1 to 600000;
    // without it PlcCheckOptions keeps its own values.
    if (const std::optional<std::string> text = args.value("--timeout")) {
        const int32_t ms = read_whole_number(*text, -1);
        if (ms < 1 || ms > 600000)
            throw UsageError("--timeout takes milliseconds from 1 to 600000, not '" + *text + "'");
        options.connect_timeout_ms = ms;
        options.reply_timeout_ms = ms;
    }
    S7Tables tables;
    load_s7_protocol(dir / S7_Protocol_File_Name, tables);
    const std::vector<PlcCheckResult> results = run_plc_check(s7_targets(tables), options);

    const StringTable& strings = english_strings();
    // faults counts every result whose outcome is not Ok, for the summary and the exit status.
    size_t faults = 0;
    if (args.flag("--json"))
        out << '[';
    for (size_t i = 0; i < results.size(); ++i) {
        const PlcCheckResult& r = results[i];
        const bool ok = r.outcome == PlcOutcome::Ok;
        faults += ok ? 0 : 1;
        const char* table = r.target.write ? "write" : "read";
        if (args.flag("--json")) {
            // Every item but the first is preceded by a comma, and each starts on a new indented
            // line, so the array closes without a trailing separator.
            out << (i > 0 ? ",\n  " : "\n  ") << "{\"table\": \"" << table << "\", \"row\": " << r.target.row
                << ", \"address\": ";
            write_json_string(out, r.target.address);
            out << ", \"outcome\": \"" << plc_outcome_word(r.outcome) << "\", \"message\": ";
            write_json_string(out, r.message_text(strings));
            if (ok) {
                out << ", \"bytes\": \"" << s7_hex_text(r.bytes) << "\", \"value\": ";
                write_json_string(out, s7_value_text(r.target.data_type, r.bytes));
            }
            out << '}';
        } else {
            out << table << ' ' << r.target.row << ": " << r.target.address << ' ' << plc_outcome_word(r.outcome);
            if (ok)
                out << ' ' << s7_hex_text(r.bytes) << " (" << s7_value_text(r.target.data_type, r.bytes) << ')';
            else
                out << ": " << r.message_text(strings);
            out << '\n';
        }
    }
    if (args.flag("--json"))
        out << (results.empty() ? "]\n" : "\n]\n");
    if (faults > 0) {
        // The summary text is formatted with the total number of targets, the number that passed
        // and the number that failed, in that order.
        err << "tessera-cli plc-check: "
            << format_text(strings.text(5289), {std::to_string(results.size()), std::to_string(results.size() - faults),
                                                std::to_string(faults)})
            << '\n';
        return Exit_Failure;
    }
    return Exit_OK;
}

} // namespace tessera::cli
