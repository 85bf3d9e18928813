#pragma once

#include <filesystem>

namespace tessera {

struct AppValues;

// Tessera.xml in the workspace. Reading never fails: a missing or broken file or element gives its default.
void read_settings(AppValues& app, const std::filesystem::path& file);
// Writes the one-line document; throws tessera::Error when the file cannot be written.
void Save_Setting(const AppValues& app, const std::filesystem::path& file);

std::filesystem::path settings_file_path(const AppValues& app);

} // namespace tessera
