#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessera {

struct AppValues;

// Outcome of creating a configuration: 0 on success, else the string-table index of the message
// (107 empty name, 106 folder exists, 105 folder cannot be created or the name is unsafe).
int create_configuration(AppValues& app, const std::string& name);

// Names of the folders directly inside PROJECTS, hidden ones excluded, in the file system's order.
std::vector<std::string> list_configurations(const std::filesystem::path& dir_projects);

// Index of the first name equal to `name` ignoring letter case, or -1.
int Search_Open_Conf(const std::vector<std::string>& names, const std::string& name);

// The name of the active configuration as the open dialog sees it (empty when none is active).
std::string active_configuration_name(const AppValues& app);

// Makes `name` the active configuration (empty: none), as the open dialog's OK does, and runs Set_Files.
void open_configuration(AppValues& app, const std::string& name);

} // namespace tessera
