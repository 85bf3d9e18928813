/*
 * Defines the table of project files the commands walk through, each with handlers to validate,
 * resave and list warnings, and the shared English string table those handlers format with.
 * ParGen.xml is checked with Controllo_Dati and saved with save_par_gen here, while the LoRaWAN
 * gateway and S7 protocol files call their own file functions.
 */
#include "ProjectFiles.h"

#include "core/lang/StringTable.h"
#include "core/lorawan/LoRaWAN_ProjectFile.h"
#include "core/s7/S7ProjectFile.h"
#include "core/settings/ParGen.h"
#include "core/settings/ParGenCheck.h"

namespace tessera::cli {
namespace {

// ParGen.xml: the communication settings window.
std::filesystem::path par_gen_path(const std::filesystem::path& project_dir) {
    return project_dir / "ParGen.xml";
}

// A failure from Controllo_Dati becomes its English text; no failure gives an empty outcome,
// meaning the file passed.
FileOutcome check_par_gen(const ParGenRecord& record) {
    if (const std::optional<ParGenFailure> failure = Controllo_Dati(record))
        return failure->format(english_strings());
    return std::nullopt;
}

FileOutcome validate_par_gen(const std::filesystem::path& project_dir) {
    return check_par_gen(load_par_gen(par_gen_path(project_dir)));
}

FileOutcome resave_par_gen(const std::filesystem::path& project_dir) {
    const ParGenRecord record = load_par_gen(par_gen_path(project_dir));
    FileOutcome outcome = check_par_gen(record);
    // The record is written back only when the check passed, so a failing record is never saved.
    if (!outcome)
        save_par_gen(record, par_gen_path(project_dir));
    return outcome;
}

// ParGen.xml has no warnings handler, so its entry holds nullptr there; the lambdas pass the
// English strings to handlers that take them as a parameter.
const ProjectFile Files[] = {
    {"ParGen.xml", validate_par_gen, resave_par_gen, nullptr},
    {LoRaWAN_Gateway_File_Name,
     [](const std::filesystem::path& dir) { return validate_lorawan_gateway_file(dir, english_strings()); },
     [](const std::filesystem::path& dir) { return resave_lorawan_gateway_file(dir, english_strings()); },
     [](const std::filesystem::path& dir) { return lorawan_gateway_file_warnings(dir, english_strings()); }},
    {"S7_Protocol.xml",
     [](const std::filesystem::path& dir) { return validate_s7_protocol_file(dir, english_strings()); },
     [](const std::filesystem::path& dir) { return resave_s7_protocol_file(dir, english_strings()); },
     [](const std::filesystem::path& dir) { return s7_protocol_file_warnings(dir, english_strings()); }},
};

} // namespace

std::span<const ProjectFile> project_files() {
    return Files;
}

const StringTable& english_strings() {
    // Built on the first call as a function-local static, so every caller shares the same table.
    static const StringTable table = [] {
        StringTable t;
        t.Build_Default_Strings();
        return t;
    }();
    return table;
}

} // namespace tessera::cli
