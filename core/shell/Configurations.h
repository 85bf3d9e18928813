#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessera {

struct AppValues;

// Message indices of the new-configuration dialog.
constexpr int Msg_Name_Not_Valid = 105; // the folder cannot be created, or the name is unsafe
constexpr int Msg_Name_Exists = 106;    // a folder of that name already exists (letter case ignored)
constexpr int Msg_Name_Empty = 107;

// Outcome of creating a configuration: 0 on success (the configuration is then active and Set_Files has run),
// else the string-table index of the message: 107 empty name, 106 folder exists, 105 folder cannot be
// created or the name is unsafe. On failure nothing is created and `app` is unchanged.
int create_configuration(AppValues& app, const std::string& name);

// False for a name that would leave PROJECTS or name it: containing "/", "\" or a NUL character, or "." or "..".
bool is_safe_configuration_name(const std::string& name);

// Dir_Projects/<name>; empty for an empty or unsafe name.
std::filesystem::path configuration_folder(const AppValues& app, const std::string& name);

// Names of the folders directly inside PROJECTS, hidden ones (starting with ".") excluded, sorted ignoring
// letter case. A missing or unreadable PROJECTS gives an empty list.
std::vector<std::string> list_configurations(const std::filesystem::path& dir_projects);

// Index of the first name equal to `name` ignoring letter case, or -1.
int Search_Open_Conf(const std::vector<std::string>& names, const std::string& name);

// The entry the open dialog selects when shown: the active configuration's entry (letter case ignored),
// else the first entry, else -1 for an empty list.
int preselect_configuration(const std::vector<std::string>& names, const std::string& active_name);

// The name of the active configuration as the open dialog sees it (empty when none is active).
std::string active_configuration_name(const AppValues& app);

// Makes `name` the active configuration (empty: none), as the open dialog's OK does, and runs Set_Files.
// An unsafe name is remembered but leaves no configuration active.
void open_configuration(AppValues& app, const std::string& name);

// True when `a` and `b` are equal ignoring letter case (ASCII and the Latin-1 letters of UTF-8 texts).
bool same_name_ignoring_case(const std::string& a, const std::string& b);

} // namespace tessera
