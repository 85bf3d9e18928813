#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessera {
class StringTable;
}

namespace tessera::cli {

// What a handler reports for its file: nothing when it passed, else the text to show after "<file name>: ".
using FileOutcome = std::optional<std::string>;

// One project file as its editing window treats it. Handlers may throw (tessera::Error for a file that
// cannot be read or written); the text of the exception is then shown as the file's failure.
struct ProjectFile {
    const char* file_name;
    // The check the window's OK runs, on the file as it stands. Called only when the file exists.
    FileOutcome (*validate)(const std::filesystem::path& project_dir);
    // Open and OK: load (defaults for a missing file), check, and write the file in the current format only
    // when the check passes.
    FileOutcome (*resave)(const std::filesystem::path& project_dir);
    // The warnings the window's OK would list, one text each; nullptr for a file without any. Called only
    // when the file exists.
    std::vector<std::string> (*warnings)(const std::filesystem::path& project_dir);
};

// The project files in the order of the main window's steps.
std::span<const ProjectFile> project_files();

// The built-in English texts, built on first use; handlers format their messages with them.
const StringTable& english_strings();

} // namespace tessera::cli
