#pragma once

#include <filesystem>
#include <string>

namespace tessera {

struct AppValues;

// Tessera.xml in the workspace. Reading never fails: a missing, unreadable or malformed file gives all
// defaults, a missing or unreadable element its own default.
void read_settings(AppValues& app, const std::filesystem::path& file);

// The exact one-line document Save_Setting writes for the current values.
std::string settings_document(const AppValues& app);
// Writes the one-line document atomically; throws tessera::Error when the file cannot be written.
void Save_Setting(const AppValues& app, const std::filesystem::path& file);

std::filesystem::path settings_file_path(const AppValues& app);

} // namespace tessera
