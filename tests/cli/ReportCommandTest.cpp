/*
 * Runs the report command through the shared test runner against a sample project and checks the
 * HTML page it produces: where it goes, whether the application key is masked, which language the
 * heading uses, and how bad arguments are reported. Each test gets a scratch workspace with an
 * empty LANGUAGE folder, which the language test fills in.
 */
#include "cli/Cli.h"
#include "tests/cli/CliTestSupport.h"

#include "core/common/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tessera::cli;

using tessera::cli::test::Result;
using tessera::cli::test::run;

namespace {

const std::string Project = std::string(TESSERA_TEST_DATA_DIR) + "/compiler/full";
constexpr const char* App_Key = "2B96DC16D895EAC5D16AA9E46EF442DD";

class ReportCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart, and remove_all first clears a folder
        // that an earlier crashed run with the same id left behind.
        dir_ = fs::temp_directory_path() / ("tessera_report_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "LANGUAGE");
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

} // namespace

TEST_F(ReportCommand, WritesThePageWithKeysHiddenUnlessAsked) {
    const std::string file = (dir_ / "report.html").string();
    const Result r = run({"report", Project, "--out", file});
    ASSERT_EQ(r.status, Exit_OK) << r.err;
    const std::string html = tessera::read_file_bytes(file);
    // With --out, stdout only names the file and its size. That size must equal the number of
    // bytes actually read back from the file.
    EXPECT_EQ(r.out, file + ": " + std::to_string(html.size()) + " bytes\n");
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_EQ(html.find(App_Key), std::string::npos);
    // By default the page shows only the key's last four characters, placed after four bullet
    // characters.
    EXPECT_NE(html.find("\u2022\u2022\u2022\u20224F3C"), std::string::npos);

    // Without --out, the page itself is written to stdout.
    const Result shown = run({"report", Project, "--with-keys"});
    ASSERT_EQ(shown.status, Exit_OK) << shown.err;
    EXPECT_EQ(shown.out.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(shown.out.find(App_Key), std::string::npos);
}

TEST_F(ReportCommand, InTheLanguageOfTheWorkspace) {
    tessera::write_file_atomically(dir_ / "LANGUAGE" / "Deutsch.lng", "STR1664 = Inbetriebnahmebericht\n");
    const Result r = run({"report", Project, "--language", "Deutsch", "--workspace", dir_.string()});
    ASSERT_EQ(r.status, Exit_OK) << r.err;
    EXPECT_NE(r.out.find("<h1>Inbetriebnahmebericht"), std::string::npos);

    // A missing language file is only a warning on stderr, not a failure, and the page falls back
    // to the English heading.
    const Result missing = run({"report", Project, "--language", "Klingon", "--workspace", dir_.string()});
    ASSERT_EQ(missing.status, Exit_OK);
    EXPECT_NE(missing.err.find("no language file for 'Klingon'"), std::string::npos);
    EXPECT_NE(missing.out.find("<h1>Commissioning Report"), std::string::npos);
}

TEST_F(ReportCommand, BadArguments) {
    const struct {
        Args args;
        int status;
        const char* message;
    } cases[] = {
        {{"report"}, Exit_Usage, "missing PROJECT_DIR"},
        {{"report", Project, "--keys"}, Exit_Usage, "--keys"},
        {{"report", "/nonexistent/Plant"}, Exit_Failure, "/nonexistent/Plant"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}
