#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tessera {

// Where the program keeps MASTER, PROJECTS, LANGUAGE and its settings, and where an installed program's
// shipped languages are.
struct WorkspaceChoice {
    WorkspaceChoice() = default;
    // A workspace folder alone, as a portable copy has it.
    WorkspaceChoice(std::filesystem::path folder) : dir(std::move(folder)) {}

    std::filesystem::path dir;
    // LANGUAGE of the installed data folder; empty when the program does not run from an installed layout.
    std::filesystem::path shipped_language;
    // Only the per-user default of an installed program is created (with its parents); a folder the user named
    // has to exist, so that a mistyped name does not silently start an empty workspace.
    bool create = false;
};

// Reads one environment variable; an unset variable gives an empty text.
using Environment = std::function<std::string(const char* name)>;
Environment process_environment();

// The folder holding the running executable.
std::filesystem::path executable_dir(const char* argv0);

// The installed data folder of a program running from `exe_dir`: <prefix>/share/tessera beside <prefix>/bin;
// empty when `exe_dir` is not such a bin folder (build folder, portable copy).
std::filesystem::path installed_data_dir(const std::filesystem::path& exe_dir);
// Its LANGUAGE folder, or empty.
std::filesystem::path shipped_language_dir(const std::filesystem::path& exe_dir);

// The workspace, in this order: the `--workspace` value `option`, the variable TESSERA_WORKSPACE, then by layout:
// $XDG_DATA_HOME/Tessera (default ~/.local/share/Tessera) for an installed program, else `exe_dir`. Relative
// choices are taken from the current folder. Decided by layout alone, never by whether a folder is writable.
// An installed program with neither an absolute XDG_DATA_HOME nor an absolute HOME gets an empty `dir`.
WorkspaceChoice choose_workspace(const std::filesystem::path& exe_dir, const std::string& option, const Environment& env);

// The desktop program's command line (without the program name): "--workspace DIR" (or "--workspace=DIR") and
// "--quit-after-show", which closes the main window as soon as it has been shown (checks of an installation).
struct ProgramArguments {
    std::string workspace;
    bool quit_after_show = false;
    // The first argument not understood (a "--workspace" without its folder included); empty when all were.
    std::string unknown;
};
ProgramArguments parse_program_arguments(const std::vector<std::string>& args);

enum class WorkspaceStatus { Ready, No_Home, Not_Found, Cannot_Create };

// Makes sure the chosen folder exists, creating it only where `ws.create` allows.
WorkspaceStatus ready_workspace(const WorkspaceChoice& ws);

} // namespace tessera
