#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessera {

// What the update window hands to the external updater.
struct UpdateCommand {
    std::array<std::string, 4> ip_fields; // the four address fields, taken as typed
    int option = 0;                       // 0 firmware + configuration, 1 firmware, 2 configuration
    bool read_back = true;
    std::filesystem::path dir_master;
    std::filesystem::path dir_project;
};

// The command file's exact text (no declaration, no indentation).
std::string update_command_xml(const UpdateCommand& command);

// The files the chosen operations hand to the updater, in their order.
std::vector<std::filesystem::path> update_files(const UpdateCommand& command);

// A file the updater would be told to send that it could not: missing, or there but not readable.
struct UpdateFileProblem {
    std::filesystem::path file;
    bool missing = true;
};
// The first such file of the chosen operations; nothing when every one of them can be read.
std::optional<UpdateFileProblem> first_update_file_problem(const UpdateCommand& command);

// Writes Ethernet_Update.xml into `dir_workspace`, replacing any earlier file atomically; returns its path.
std::filesystem::path Compile_XML_Parameter_New_Boot(const UpdateCommand& command,
                                                     const std::filesystem::path& dir_workspace);

// The four fields joined with "." as the updater and the settings file receive them.
std::string join_ip_fields(const std::array<std::string, 4>& fields);

// The external updater's path in the workspace ("Ethernet_Update", ".exe" on Windows).
std::filesystem::path updater_path(const std::filesystem::path& dir_workspace);

} // namespace tessera
