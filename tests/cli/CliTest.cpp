#include "cli/Cli.h"
#include "tests/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tessera::cli;

using tessera::cli::test::Result;
using tessera::cli::test::run;

TEST(Cli, HelpVersionAndBadUsage) {
    const Result help = run({"--help"});
    EXPECT_EQ(help.status, Exit_OK);
    EXPECT_NE(help.out.find("compile PROJECT_DIR"), std::string::npos);
    const Result version = run({"--version"});
    EXPECT_EQ(version.status, Exit_OK);
    EXPECT_EQ(version.out, "tessera-cli 1.000\n");
    for (const Args& bad : {Args{}, Args{"frobnicate"}, Args{"--frobnicate"}}) {
        const Result r = run(bad);
        EXPECT_EQ(r.status, Exit_Usage);
        EXPECT_FALSE(r.err.empty());
        EXPECT_TRUE(r.out.empty());
    }
}

// Every command reads its arguments by the same rules, and each fault is named for what it is.
TEST(Cli, ArgumentsAreReadAlikeByEveryCommand) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tessera_cli_args_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "-dash");
    std::ofstream(dir / "file.txt") << "x";
    const std::string file = (dir / "file.txt").string();
    const std::string folder = dir.string();
    const std::string cwd = fs::current_path().string();
    fs::current_path(dir);

    struct Case {
        Args args;
        int status;
        const char* message;
    } const cases[] = {
        {{"validate", file}, Exit_Failure, "is a regular file, not a folder"},
        {{"resave", file}, Exit_Failure, "is a regular file, not a folder"},
        {{"compile", file}, Exit_Failure, "is a regular file, not a folder"},
        {{"validate", (dir / "absent").string()}, Exit_Failure, "absent not found"},
        {{"inspect", folder}, Exit_Failure, "is a folder, not a regular file"},
        {{"compile", folder, "--out", ""}, Exit_Usage, "option --out needs a value, and it is empty"},
        {{"compile", folder, "--out="}, Exit_Usage, "option --out needs a value, and it is empty"},
        {{"compile", folder, "--out", "a", "--out", "b"}, Exit_Usage, "option --out is given more than once"},
        {{"compile", folder, "--out"}, Exit_Usage, "option --out needs a value"},
        {{"validate", "--json", "."}, Exit_Usage, "unknown option '--json'"},
        {{"inspect", "--json=yes", file}, Exit_Usage, "option --json takes no value"},
        {{"validate", "-dash"}, Exit_Usage, "unknown option '-dash' (a name that starts with '-' is written ./-dash"},
        {{"compile", "-dash"}, Exit_Usage, "unknown option '-dash' (a name that starts with '-' is written ./-dash"},
        {{"validate", "."}, Exit_OK, ""},
        {{"validate", "--", "-dash"}, Exit_OK, ""},
        {{"validate", "./-dash"}, Exit_OK, ""},
        {{"validate", ".", "extra"}, Exit_Usage, "unexpected argument 'extra'"},
        {{"new", "--workspace", folder}, Exit_Usage, "missing configuration NAME"},
        {{"new", "A", "--workspace", file}, Exit_Failure, "is a regular file, not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        if (c.status == Exit_Usage) {
            EXPECT_NE(r.err.find("Usage: tessera-cli " + c.args[0]), std::string::npos) << r.err;
        }
    }
    fs::current_path(cwd);
    fs::remove_all(dir);
}
