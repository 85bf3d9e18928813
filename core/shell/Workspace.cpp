/*
 * Decides where the program keeps its workspace and makes sure that folder exists. The command
 * line is parsed by parse_program_arguments; choose_workspace then tries the --workspace value,
 * TESSERA_WORKSPACE and finally the program's layout, using installed_data_dir to tell an
 * installed program from a portable copy. ready_workspace is called afterwards and creates the
 * folder only when choose_workspace marked it creatable.
 */
#include "core/shell/Workspace.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace tessera {
namespace {

namespace fs = std::filesystem;

fs::path folder_without_separator(fs::path path) {
    // "a/b/" normalises to "a/b/" with an empty filename; its parent_path is "a/b". "/" has no
    // relative part and stays as it is.
    path = path.lexically_normal();
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    return path;
}

fs::path absolute_folder(const std::string& text) {
    std::error_code ec;
    fs::path path = fs::absolute(text, ec);
    // If absolute() fails, the text is kept as given rather than lost.
    return folder_without_separator(ec ? fs::path(text) : path);
}

} // namespace

Environment process_environment() {
    // The value is copied into a std::string at once, so a later change of the environment does
    // not affect it.
    return [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
}

fs::path executable_dir(const char* argv0) {
    std::error_code ec;
    // On Linux this link names the running executable whatever argv[0] says; argv0 is only the
    // fallback.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && self.is_absolute())
        return self.parent_path();
    return absolute_folder(argv0 ? argv0 : "").parent_path();
}

fs::path installed_data_dir(const fs::path& exe_dir) {
    const fs::path bin = folder_without_separator(exe_dir);
    // "/usr/bin/" becomes "/usr/bin", whose filename is "bin", so the data folder checked is
    // "/usr/share/tessera".
    if (bin.filename() != "bin")
        return {};
    const fs::path data = bin.parent_path() / "share" / "tessera";
    std::error_code ec;
    return fs::is_directory(data, ec) ? data : fs::path();
}

fs::path shipped_language_dir(const fs::path& exe_dir) {
    const fs::path data = installed_data_dir(exe_dir);
    return data.empty() ? data : data / "LANGUAGE";
}

WorkspaceChoice choose_workspace(const fs::path& exe_dir, const std::string& option, const Environment& env) {
    WorkspaceChoice ws;
    ws.shipped_language = shipped_language_dir(exe_dir);

    // An explicit option wins even when it names a folder that does not exist; ready_workspace
    // then reports Not_Found, because create stays false.
    if (!option.empty()) {
        ws.dir = absolute_folder(option);
        return ws;
    }
    if (const std::string chosen = env("TESSERA_WORKSPACE"); !chosen.empty()) {
        ws.dir = absolute_folder(chosen);
        return ws;
    }
    // No installed data folder means a build folder or portable copy, whose workspace is the
    // executable's own folder.
    if (ws.shipped_language.empty()) {
        ws.dir = folder_without_separator(exe_dir);
        return ws;
    }
    // Relative values of these two are not meant to be used (XDG base directories); without either there is no
    // per-user place and the caller has to ask for --workspace.
    fs::path user_data = env("XDG_DATA_HOME");
    if (!user_data.is_absolute()) {
        const fs::path home = env("HOME");
        if (!home.is_absolute())
            return ws;
        user_data = home / ".local" / "share";
    }
    ws.dir = folder_without_separator(user_data / "Tessera");
    ws.create = true;
    return ws;
}

ProgramArguments parse_program_arguments(const std::vector<std::string>& args) {
    constexpr std::string_view Option = "--workspace";
    ProgramArguments parsed;
    // Parsing stops at the first argument not understood, so later arguments are ignored. A final
    // "--workspace", one followed by an empty argument, or "--workspace=" with nothing after it,
    // ends up in unknown.
    for (std::size_t i = 0; i < args.size() && parsed.unknown.empty(); ++i) {
        const std::string& a = args[i];
        if (a == "--quit-after-show")
            parsed.quit_after_show = true;
        else if (a == Option && i + 1 < args.size() && !args[i + 1].empty())
            parsed.workspace = args[++i];
        else if (a.starts_with(Option) && a.size() > Option.size() + 1 && a[Option.size()] == '=')
            parsed.workspace = a.substr(Option.size() + 1);
        else
            parsed.unknown = a;
    }
    return parsed;
}

WorkspaceStatus ready_workspace(const WorkspaceChoice& ws) {
    if (ws.dir.empty())
        return WorkspaceStatus::No_Home;
    std::error_code ec;
    if (fs::is_directory(ws.dir, ec))
        return WorkspaceStatus::Ready;
    if (!ws.create)
        return WorkspaceStatus::Not_Found;
    // The error of create_directories is not checked; the is_directory test decides instead, so a
    // folder created meanwhile by someone else also counts as Ready.
    fs::create_directories(ws.dir, ec);
    return fs::is_directory(ws.dir, ec) ? WorkspaceStatus::Ready : WorkspaceStatus::Cannot_Create;
}

} // namespace tessera
