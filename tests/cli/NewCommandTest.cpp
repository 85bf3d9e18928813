/*
 * Runs the new command, which creates a project folder with a bin subfolder under PROJECTS in a
 * workspace. The workspace comes from --workspace or from the TESSERA_WORKSPACE variable. Refused
 * names print the creation dialog's error text on standard error and exit with Exit_Failure, while
 * malformed arguments give Exit_Usage. The last test starts the built program itself to check the
 * process exit codes. Each test gets a fresh workspace under the temporary folder, removed in
 * TearDown.
 */
#include "cli/Cli.h"
#include "tests/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <sys/wait.h>

using namespace tessera::cli;
namespace fs = std::filesystem;

using tessera::cli::test::Result;
using tessera::cli::test::run;

namespace {

class NewCommand : public ::testing::Test {
protected:
    fs::path ws;

    void SetUp() override {
        std::random_device rd;
        // Two random numbers make the workspace name unlikely to collide with another run.
        ws = fs::temp_directory_path() / ("tessera-new-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(ws);
    }
    void TearDown() override { fs::remove_all(ws); }

};

} // namespace

TEST_F(NewCommand, CreatesTheConfigurationAndProjectsFolder) {
    const Result r = run({"new", "Plant A", "--workspace", ws.string()});
    EXPECT_EQ(r.status, Exit_OK);
    EXPECT_TRUE(fs::is_directory(ws / "PROJECTS" / "Plant A" / "bin"));
    EXPECT_EQ(r.out, "Created " + (ws / "PROJECTS" / "Plant A").string() + "\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(NewCommand, RefusalsPrintTheDialogsMessage) {
    fs::create_directories(ws / "PROJECTS" / "Plant A");
    const struct {
        std::string name;
        const char* message;
    } cases[] = {
        {"", "Error! Name Project is not valid\n"},
        {"plant a", "Error! Name project is not valid because directory already exists\n"},
        {"../outside", "Error! Name project is not valid\n"},
        {"..", "Error! Name project is not valid\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run({"new", c.name, "--workspace", ws.string()});
        EXPECT_EQ(r.status, Exit_Failure);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
    }
    // Exactly one entry under PROJECTS, the folder made above, shows that no refused name created
    // anything.
    EXPECT_FALSE(fs::exists(ws / "outside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(ws / "PROJECTS"), {}), 1);
}

TEST_F(NewCommand, BadArguments) {
    const struct {
        Args args;
        int status;
    } cases[] = {
        {{"new", "--workspace", ws.string()}, Exit_Usage},
        {{"new", "A", "B", "--workspace", ws.string()}, Exit_Usage},
        {{"new", "A", "--workspace", ws.string(), "--force"}, Exit_Usage},
        {{"new", "A", "--workspace"}, Exit_Usage},
        {{"new", "A", "--workspace", (ws / "absent").string()}, Exit_Failure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_FALSE(r.err.empty());
    }
    EXPECT_FALSE(fs::exists(ws / "absent"));
    // None of the failing cases creates the PROJECTS folder, not even those with a valid
    // workspace.
    EXPECT_FALSE(fs::exists(ws / "PROJECTS"));
}

TEST_F(NewCommand, WorkspaceFromTheVariableUnlessNamed) {
    fs::create_directories(ws / "other");
    ASSERT_EQ(setenv("TESSERA_WORKSPACE", ws.c_str(), 1), 0);
    const Result from_variable = run({"new", "Plant A"});
    const Result named = run({"new", "Plant B", "--workspace", (ws / "other").string()});
    // The variable is cleared before the checks so that it does not reach later tests in the same
    // process.
    unsetenv("TESSERA_WORKSPACE");
    EXPECT_EQ(from_variable.status, Exit_OK) << from_variable.err;
    EXPECT_TRUE(fs::is_directory(ws / "PROJECTS" / "Plant A" / "bin"));
    EXPECT_EQ(named.status, Exit_OK) << named.err;
    // An explicit --workspace wins over the variable, so Plant B lands only under other.
    EXPECT_TRUE(fs::is_directory(ws / "other" / "PROJECTS" / "Plant B"));
    EXPECT_FALSE(fs::exists(ws / "PROJECTS" / "Plant B"));
}

TEST_F(NewCommand, ProgramExitStatus) {
    const std::string command =
        std::string("'") + TESSERA_CLI_PATH + "' new 'Plant A' --workspace '" + ws.string() + "' >/dev/null 2>&1";
    // The first run creates the project and exits 0; the second finds the project existing and
    // exits 1.
    int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0);
    status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
}
