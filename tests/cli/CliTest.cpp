/*
 * Runs the command-line front end in process through run, which passes an argument list to run_cli
 * and captures its status and both streams. The tests check the rules every command shares: help
 * and version, usage faults, how operands and options are read, and how a configuration name
 * stands for a project folder. Tests that touch the file system build a tree under the system temp
 * folder and change into it so that relative operands resolve there. At the end they restore the
 * previous current folder and remove the tree.
 */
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
    // The empty list, an unknown command and an unknown option are usage faults, which must write
    // to the error stream only and leave standard output empty.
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
    // The process id keeps concurrent runs apart, and remove_all first clears a tree that an
    // earlier failed run left behind.
    const fs::path dir = fs::temp_directory_path() / ("tessera_cli_args_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // The "-dash" folder tests an operand that starts with a dash. file.txt gives a file where
    // commands want a folder, and the folder itself is what inspect refuses.
    fs::create_directories(dir / "-dash");
    std::ofstream(dir / "file.txt") << "x";
    const std::string file = (dir / "file.txt").string();
    const std::string folder = dir.string();
    const std::string cwd = fs::current_path().string();
    // Inside dir, "." and "./-dash" name the folders made above.
    fs::current_path(dir);

    // Each case holds an argument list, its status and a piece of the error text. An empty message
    // is found at position 0 of any string, so the Exit_OK cases only check the status.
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
        // For usage faults the command's own usage must follow, and args[0] is the command name in
        // every such case.
        if (c.status == Exit_Usage) {
            EXPECT_NE(r.err.find("Usage: tessera-cli " + c.args[0]), std::string::npos) << r.err;
        }
    }
    // The test leaves dir as the current folder before removing it.
    fs::current_path(cwd);
    fs::remove_all(dir);
}

// "COMMAND --help" is a question, not a fault: the command's usage on standard output, and nothing done.
TEST(Cli, CommandHelpPrintsItsUsage) {
    for (const char* command : {"new", "validate", "resave", "compile", "inspect", "diff", "export", "import", "map",
                                "simulate", "language"}) {
        SCOPED_TRACE(command);
        // Help is tried alone and also as -h after an operand, and it must still win there.
        for (const Args& args : {Args{command, "--help"}, Args{command, "x", "-h"}}) {
            const Result r = run(args);
            EXPECT_EQ(r.status, Exit_OK) << r.err;
            // rfind with position 0 only matches at the start, so the usage must be the first text
            // written.
            EXPECT_EQ(r.out.rfind(std::string("Usage: tessera-cli ") + command, 0), 0u) << r.out;
            EXPECT_EQ(r.err, "");
        }
    }
    // After "--" it is an operand like any other.
    EXPECT_EQ(run({"validate", "--", "--help"}).status, Exit_Failure);
}

// Where a command takes a project folder, the name of a configuration of the workspace does as well; a folder
// of that name in the current folder is what the user pointed at.
TEST(Cli, ConfigurationNamesStandForTheirFolders) {
    namespace fs = std::filesystem;
    // ws holds the configurations, and elsewhere becomes the current folder with a Plant B folder
    // of its own, so the name Plant B exists in both places.
    const fs::path dir = fs::temp_directory_path() / ("tessera_cli_names_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path ws = dir / "ws";
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(ws);
    fs::create_directories(elsewhere / "Plant B");
    const std::string cwd = fs::current_path().string();
    fs::current_path(elsewhere);
    ASSERT_EQ(run({"new", "Plant A", "--workspace", ws.string()}).status, Exit_OK);
    ASSERT_EQ(run({"new", "Plant B", "--workspace", ws.string()}).status, Exit_OK);

    const Result validated = run({"validate", "Plant A", "--workspace", ws.string()});
    EXPECT_EQ(validated.status, Exit_OK) << validated.err;
    EXPECT_EQ(validated.out, "Plant A: no errors, 0 warnings\n");
    // The name may also come after --workspace.
    const Result compiled = run({"compile", "--workspace", ws.string(), "Plant A"});
    EXPECT_EQ(compiled.status, Exit_OK) << compiled.err;
    EXPECT_TRUE(fs::exists(ws / "PROJECTS" / "Plant A" / "bin" / "bank2.bin"));
    EXPECT_EQ(run({"resave", "Plant A", "--workspace", ws.string()}).status, Exit_OK);
    EXPECT_TRUE(fs::exists(ws / "PROJECTS" / "Plant A" / "ParGen.xml"));
    EXPECT_EQ(run({"export", "s7-read", "Plant A", "--workspace", ws.string()}).status, Exit_OK);
    EXPECT_EQ(run({"diff", "Plant A", "Plant A", "--workspace", ws.string()}).status, Exit_OK);
    EXPECT_EQ(run({"map", "Plant A", "--workspace", ws.string()}).status, Exit_OK);
    const Result checked = run({"plc-check", "Plant A", "--workspace", ws.string()});
    EXPECT_EQ(checked.status, Exit_OK) << checked.err;
    const Result reported = run({"report", "Plant A", "--workspace", ws.string()});
    EXPECT_EQ(reported.status, Exit_OK) << reported.err;
    EXPECT_NE(reported.out.find("<h1>Commissioning Report"), std::string::npos);

    // The folder here wins over the configuration; a missing name names both places.
    EXPECT_EQ(run({"resave", "Plant B", "--workspace", ws.string()}).status, Exit_OK);
    // resave wrote into the local Plant B folder and left the configuration under ws/PROJECTS
    // without a ParGen.xml.
    EXPECT_TRUE(fs::exists(elsewhere / "Plant B" / "ParGen.xml"));
    EXPECT_FALSE(fs::exists(ws / "PROJECTS" / "Plant B" / "ParGen.xml"));
    const Result missing = run({"validate", "Plant C", "--workspace", ws.string()});
    EXPECT_EQ(missing.status, Exit_Failure);
    EXPECT_NE(missing.err.find("Plant C not found"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find((ws / "PROJECTS").string()), std::string::npos) << missing.err;
    // A path is never looked up as a name.
    EXPECT_EQ(run({"validate", "./Plant A", "--workspace", ws.string()}).status, Exit_Failure);

    fs::current_path(cwd);
    fs::remove_all(dir);
}
