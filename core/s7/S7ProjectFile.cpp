/*
 * Loads the project's S7 protocol file into scratch tables, reports what OK would report, and can
 * write the file back. load_and_check gives the first load warning priority over the first failed
 * check. Exceptions from loading pass straight to the caller.
 */
#include "core/s7/S7ProjectFile.h"

#include "core/s7/S7Check.h"
#include "core/s7/S7Rules.h"
#include "core/s7/S7Warnings.h"

namespace tessera {
namespace {

std::optional<std::string> load_and_check(const std::filesystem::path& file, S7Tables& tables,
                                          const StringTable& strings) {
    const std::vector<S7LoadWarning> warnings = load_s7_protocol(file, tables);
    // Only the first warning is shown, and the rule checks are not run when there is one.
    if (!warnings.empty())
        return warnings.front().format(strings);
    if (const std::optional<S7Failure> failure = Controllo_dati(tables))
        return failure->format(strings);
    return std::nullopt;
}

} // namespace

std::optional<std::string> validate_s7_protocol_file(const std::filesystem::path& project_dir,
                                                     const StringTable& strings) {
    S7Tables tables;
    return load_and_check(project_dir / S7_Protocol_File_Name, tables, strings);
}

std::vector<std::string> s7_protocol_file_warnings(const std::filesystem::path& project_dir,
                                                   const StringTable& strings) {
    S7Tables tables;
    // The warnings returned by the load are discarded here; only those from S7_Warnings on the
    // loaded tables are turned into text.
    load_s7_protocol(project_dir / S7_Protocol_File_Name, tables);
    std::vector<std::string> texts;
    for (const RowWarning& w : S7_Warnings(tables))
        texts.push_back(w.format(strings));
    return texts;
}

std::optional<std::string> resave_s7_protocol_file(const std::filesystem::path& project_dir,
                                                   const StringTable& strings) {
    const std::filesystem::path file = project_dir / S7_Protocol_File_Name;
    S7Tables tables;
    std::optional<std::string> outcome = load_and_check(file, tables, strings);
    // The file is rewritten only when nothing was reported; a load that throws leaves it
    // untouched.
    if (!outcome)
        save_s7_protocol(tables, file);
    return outcome;
}

} // namespace tessera
