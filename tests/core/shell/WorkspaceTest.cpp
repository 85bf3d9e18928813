/*
 * Tests how the workspace folder is chosen from the executable's folder, a command-line option and
 * the environment, and what ready_workspace then does with the choice. choose_workspace gets the
 * environment as a callable, so each case supplies variables from a map without touching the
 * process environment. In the cases, an exe folder beside a share/tessera tree is an installed
 * copy: it gets a per-user folder that may be created, plus the shipped LANGUAGE folder. Any other
 * exe folder is its own workspace. parse_program_arguments turns the desktop command line into the
 * option and flags.
 */
#include "core/shell/Workspace.h"

#include "ShellTestFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

using namespace tessera;
using tessera::test::ShellTestFolder;
namespace fs = std::filesystem;

namespace {

// The map is moved into the lambda, so the callable owns it. Names absent from the map read as an
// empty string, which the cases treat the same as an unset variable.
Environment environment(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) {
        const auto it = vars.find(name);
        return it == vars.end() ? std::string() : it->second;
    };
}

} // namespace

TEST(ChooseWorkspace, ByLayoutOptionAndVariable) {
    ShellTestFolder root;
    const fs::path r = root.path();
    // An installed layout, a portable copy, a read-only portable copy and a bin folder without a data folder.
    fs::create_directories(r / "usr" / "bin");
    fs::create_directories(r / "usr" / "share" / "tessera" / "LANGUAGE");
    fs::create_directories(r / "portable");
    fs::create_directories(r / "readonly");
    fs::create_directories(r / "opt" / "bin");
    // Owner read and execute without write make this a read-only copy. The expected result shows
    // it is still taken as its own workspace, with no fallback to a per-user folder.
    fs::permissions(r / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
    const fs::path shipped = r / "usr" / "share" / "tessera" / "LANGUAGE";
    const fs::path cwd = fs::current_path();

    // Precedence in the cases is a non-empty option, then TESSERA_WORKSPACE, then the layout. A
    // relative option is resolved against the current folder, so "sub/ws" becomes cwd/sub/ws. A
    // relative XDG_DATA_HOME is ignored. A relative HOME counts as no home and leaves dir empty.
    // Trailing separators are dropped, and create is true only for the per-user default.
    const struct {
        const char* name;
        fs::path exe_dir;
        std::string option;
        std::map<std::string, std::string> env;
        fs::path dir;
        fs::path shipped;
        bool create;
    } cases[] = {
        {"portable copy", r / "portable", "", {{"HOME", "/home/u"}}, r / "portable", {}, false},
        {"trailing separator", r / "portable" / "", "", {}, r / "portable", {}, false},
        {"read-only portable copy", r / "readonly", "", {{"HOME", "/home/u"}}, r / "readonly", {}, false},
        {"bin without data folder", r / "opt" / "bin", "", {{"HOME", "/home/u"}}, r / "opt" / "bin", {}, false},
        {"installed, XDG_DATA_HOME", r / "usr" / "bin", "", {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data/u"}},
         "/data/u/Tessera", shipped, true},
        {"installed, HOME", r / "usr" / "bin", "", {{"HOME", "/home/u/"}}, "/home/u/.local/share/Tessera", shipped,
         true},
        {"installed, relative XDG_DATA_HOME ignored", r / "usr" / "bin", "",
         {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "data"}}, "/home/u/.local/share/Tessera", shipped, true},
        {"installed, no home at all", r / "usr" / "bin", "", {{"HOME", "relative"}}, {}, shipped, false},
        {"variable over layout", r / "usr" / "bin", "", {{"HOME", "/home/u"}, {"TESSERA_WORKSPACE", "/srv/ws"}},
         "/srv/ws", shipped, false},
        {"variable, portable copy", r / "portable", "", {{"TESSERA_WORKSPACE", "/srv/ws/"}}, "/srv/ws", {}, false},
        {"empty variable is unset", r / "portable", "", {{"TESSERA_WORKSPACE", ""}}, r / "portable", {}, false},
        {"option over variable", r / "usr" / "bin", "/tmp/mine", {{"TESSERA_WORKSPACE", "/srv/ws"}}, "/tmp/mine",
         shipped, false},
        {"relative option", r / "portable", "sub/ws", {}, cwd / "sub" / "ws", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WorkspaceChoice ws = choose_workspace(c.exe_dir, c.option, environment(c.env));
        EXPECT_EQ(ws.dir, c.dir);
        EXPECT_EQ(ws.shipped_language, c.shipped);
        EXPECT_EQ(ws.create, c.create);
    }
    // This runs after the loop because the read-only case needs the folder unwritable while
    // choose_workspace inspects it.
    fs::permissions(r / "readonly", fs::perms::owner_all);
}

TEST(ChooseWorkspace, ReadyCreatesOnlyThePerUserDefault) {
    ShellTestFolder root;
    const fs::path r = root.path();
    fs::create_directories(r / "usr" / "bin");
    fs::create_directories(r / "usr" / "share" / "tessera");
    // An ordinary file, used below as XDG_DATA_HOME, so the Tessera folder cannot be made inside
    // it and the result is Cannot_Create.
    ShellTestFolder::write(r / "file", "x");

    WorkspaceChoice per_user = choose_workspace(r / "usr" / "bin", "", environment({{"XDG_DATA_HOME", (r / "x").string()}}));
    EXPECT_EQ(ready_workspace(per_user), WorkspaceStatus::Ready);
    EXPECT_TRUE(fs::is_directory(r / "x" / "Tessera"));
    EXPECT_EQ(ready_workspace(per_user), WorkspaceStatus::Ready) << "a second start finds it";

    // The named folder is only looked for: ready_workspace gives Not_Found and must not create it,
    // so a typo never makes a stray folder.
    const WorkspaceChoice named = choose_workspace(r / "usr" / "bin", (r / "typo").string(), environment({}));
    EXPECT_EQ(ready_workspace(named), WorkspaceStatus::Not_Found);
    EXPECT_FALSE(fs::exists(r / "typo"));

    per_user = choose_workspace(r / "usr" / "bin", "", environment({{"XDG_DATA_HOME", (r / "file").string()}}));
    EXPECT_EQ(ready_workspace(per_user), WorkspaceStatus::Cannot_Create);
    EXPECT_EQ(ready_workspace(choose_workspace(r / "usr" / "bin", "", environment({}))), WorkspaceStatus::No_Home);
}

// A value may follow "--workspace" as the next argument or after "=". A missing or empty value, a
// longer option name, or any other argument such as a file name leaves workspace empty. That
// argument is then reported in unknown exactly as typed.
TEST(ChooseWorkspace, DesktopProgramArguments) {
    const struct {
        std::vector<std::string> args;
        std::string workspace;
        bool quit;
        std::string unknown;
    } cases[] = {
        {{}, "", false, ""},
        {{"--workspace", "/w"}, "/w", false, ""},
        {{"--workspace=/w x"}, "/w x", false, ""},
        {{"--quit-after-show", "--workspace", "w"}, "w", true, ""},
        {{"--workspace"}, "", false, "--workspace"},
        {{"--workspace", ""}, "", false, "--workspace"},
        {{"--workspace="}, "", false, "--workspace="},
        {{"--workspaces", "w"}, "", false, "--workspaces"},
        {{"project.xml"}, "", false, "project.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ProgramArguments parsed = parse_program_arguments(c.args);
        EXPECT_EQ(parsed.workspace, c.workspace);
        EXPECT_EQ(parsed.quit_after_show, c.quit);
        EXPECT_EQ(parsed.unknown, c.unknown);
    }
}
