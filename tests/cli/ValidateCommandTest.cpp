/*
 * Checks the validate and resave commands on a scratch project folder. In each test the folder
 * holds a ParGen.xml, and sometimes device and S7 tables with warnings copied from test data.
 * Validate only reads: it prints errors and then warnings to stdout, and exits with failure on an
 * error or, with --strict, on a warning. Resave rewrites ParGen.xml in the current format and
 * creates the defaults when the file is missing. It reports errors on stderr and leaves any file
 * it refuses untouched.
 */
#include "cli/Cli.h"
#include "tests/cli/CliTestSupport.h"

#include "core/common/AtomicFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>

using namespace tessera::cli;
namespace fs = std::filesystem;

using tessera::cli::test::Result;

namespace {

const fs::path Data = fs::path(TESSERA_TEST_DATA_DIR) / "settings";
// Validate prints this line on stdout and resave prints it on stderr; both tests compare it whole.
const std::string TimeOut_Message = "ParGen.xml: Error S7comm!! TimeOut must be between 1 and 60000 ms\n";

class ValidateCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh empty folder for each test; remove_all clears one that a crashed run with the
        // same process id left behind.
        project_ = fs::temp_directory_path() / ("tessera_validate_" + std::to_string(::getpid()));
        fs::remove_all(project_);
        fs::create_directories(project_);
    }
    void TearDown() override { fs::remove_all(project_); }

    // Runs the command with the project folder as its only argument, and captures the exit status
    // and both streams.
    Result run(const std::string& command) const {
        std::ostringstream out, err;
        const int status = run_cli({command, project_.string()}, out, err);
        return {status, out.str(), err.str()};
    }
    fs::path par_gen() const { return project_ / "ParGen.xml"; }
    void write_par_gen(const std::string& bytes) const { tessera::write_file_atomically(par_gen(), bytes); }
    std::string par_gen_bytes() const { return tessera::read_file_bytes(par_gen()); }

    fs::path project_;
};

} // namespace

TEST_F(ValidateCommand, ValidateSkipsMissingFilesAndReportsFirstFailure) {
    // An empty folder is valid because missing files are skipped, and validate must not create
    // ParGen.xml.
    const Result empty = run("validate");
    EXPECT_EQ(empty.status, Exit_OK);
    EXPECT_EQ(empty.out, project_.string() + ": no errors, 0 warnings\n");
    EXPECT_FALSE(fs::exists(par_gen()));

    const std::string edited = tessera::read_file_bytes(Data / "ParGen_edited.xml");
    write_par_gen(edited);
    EXPECT_EQ(run("validate").status, Exit_OK);
    EXPECT_EQ(par_gen_bytes(), edited) << "validate must not rewrite";

    // Time-out 0 and reset time-out 9: only the first failure is shown.
    const std::string failing = "<Par_Gen><S7_Protocol_Enable_Reset_TimeOut>1</S7_Protocol_Enable_Reset_TimeOut>"
                                "<S7_Protocol_Reset_TimeOut>9</S7_Protocol_Reset_TimeOut>"
                                "<S7_Protocol_TimeOut>0</S7_Protocol_TimeOut></Par_Gen>";
    // Both time-outs are out of range, yet the expected stdout holds only the TimeOut line, and
    // the file stays exactly as written.
    write_par_gen(failing);
    const Result r = run("validate");
    EXPECT_EQ(r.status, Exit_Failure);
    EXPECT_EQ(r.out, TimeOut_Message);
    EXPECT_EQ(par_gen_bytes(), failing);
}

TEST_F(ValidateCommand, ResaveWritesTheCurrentFormatOrNothing) {
    // With no ParGen.xml present, resave writes the default settings, byte for byte equal to the
    // reference file.
    const Result created = run("resave");
    EXPECT_EQ(created.status, Exit_OK) << created.out;
    EXPECT_EQ(par_gen_bytes(), tessera::read_file_bytes(Data / "ParGen_defaults.xml"));

    write_par_gen(tessera::read_file_bytes(Data / "ParGen_edited.xml"));
    EXPECT_EQ(run("resave").status, Exit_OK);
    // An edited file is rewritten in the current format and compared with a stored reference.
    EXPECT_EQ(par_gen_bytes(), tessera::read_file_bytes(Data / "ParGen_edited_resaved.xml"));

    const std::string failing = "<Par_Gen><S7_Protocol_TimeOut>0</S7_Protocol_TimeOut></Par_Gen>";
    write_par_gen(failing);
    const Result r = run("resave");
    EXPECT_EQ(r.status, Exit_Failure);
    // Resave's errors go only to stderr, and the invalid file is not replaced.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, TimeOut_Message);
    EXPECT_EQ(par_gen_bytes(), failing);
}

TEST_F(ValidateCommand, MalformedFileFailsNamingItAndStaysUntouched) {
    // The S7_Protocol_TimeOut element is never closed, so the XML itself cannot be parsed.
    const std::string broken = "<?xml version=\"1.0\"?><Par_Gen><S7_Protocol_TimeOut>5</Par_Gen>";
    for (const char* command : {"validate", "resave"}) {
        SCOPED_TRACE(command);
        write_par_gen(broken);
        const Result r = run(command);
        EXPECT_EQ(r.status, Exit_Failure);
        // Validate reports on stdout and resave on stderr; either way the message must name the
        // file and give its full path.
        const std::string& said = std::string(command) == "resave" ? r.err : r.out;
        EXPECT_EQ(said.rfind("ParGen.xml: ", 0), 0u) << said;
        EXPECT_NE(said.find(par_gen().string()), std::string::npos) << said;
        EXPECT_EQ(par_gen_bytes(), broken);
    }
}

TEST_F(ValidateCommand, BadArgumentsAndMissingFolder) {
    const struct {
        Args args;
        int status;
    } cases[] = {
        {{"validate"}, Exit_Usage},
        {{"resave", "a", "b"}, Exit_Usage},
        {{"validate", "/nonexistent/tessera/project"}, Exit_Failure},
        {{"resave", "/nonexistent/tessera/project"}, Exit_Failure},
    };
    // Validate needs exactly one folder, and resave refuses two. A folder that does not exist is a
    // failure rather than a usage error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + std::to_string(c.args.size()));
        std::ostringstream out, err;
        EXPECT_EQ(run_cli(c.args, out, err), c.status);
        // Every rejected call must stay silent on stdout and explain itself on stderr.
        EXPECT_EQ(out.str(), "");
        EXPECT_FALSE(err.str().empty());
    }
    // Resave must not create the missing project folder.
    EXPECT_FALSE(fs::exists("/nonexistent/tessera/project"));
}

TEST_F(ValidateCommand, WarningsFollowTheErrorsAndFailOnlyWhenStrict) {
    const fs::path warnings = fs::path(TESSERA_TEST_DATA_DIR) / "warnings";
    for (const char* name : {"LoRaWAN_Gateway.xml", "S7_Protocol.xml"})
        fs::copy_file(warnings / name, project_ / name);
    const std::string lines =
        "LoRaWAN_Gateway.xml: warning: Warning Device 2!! Device EUI 0004A30B001C0530 is also used by Device 1\n"
        "S7_Protocol.xml: warning: Warning row 2!! [S7comm Write] PLC bytes 2 to 3 of 192.168.1.10 (same area and "
        "data block) are also written by row 1\n";

    // When an error is present, the warnings still follow it, but no summary line is printed and
    // the exit status is a failure.
    write_par_gen("<Par_Gen><S7_Protocol_TimeOut>0</S7_Protocol_TimeOut></Par_Gen>");
    Result r = run("validate");
    EXPECT_EQ(r.status, Exit_Failure);
    EXPECT_EQ(r.out, TimeOut_Message + lines);

    fs::remove(par_gen());
    r = run("validate");
    EXPECT_EQ(r.status, Exit_OK);
    const std::string summary = project_.string() + ": no errors, 2 warnings\n";
    // Without errors, the warnings come first and then a summary that counts them. The status is
    // OK unless --strict is given.
    EXPECT_EQ(r.out, lines + summary);

    std::ostringstream out, err;
    EXPECT_EQ(run_cli({"validate", "--strict", project_.string()}, out, err), Exit_Failure);
    EXPECT_EQ(out.str(), lines + summary);
}

TEST_F(ValidateCommand, EndNodeWithSeveralDevicesIsAWarningForValidateAndKeptByResave) {
    // In End Node mode, a table with two devices is only a warning, and stdout holds just that one
    // line.
    write_par_gen("<Par_Gen><LoRaWAN_Mode>End Node</LoRaWAN_Mode></Par_Gen>");
    const fs::path file = project_ / "LoRaWAN_Gateway.xml";
    fs::copy_file(fs::path(TESSERA_TEST_DATA_DIR) / "warnings" / "LoRaWAN_Gateway.xml", file);
    const std::string line = "LoRaWAN_Gateway.xml: warning: The file holds 2 LoRaWAN devices: in End Node mode only "
                             "the first is used, and OK keeps only the first\n";

    Result r = run("validate");
    EXPECT_EQ(r.status, Exit_OK) << r.out;
    EXPECT_EQ(r.out, line);
    std::ostringstream out, err;
    EXPECT_EQ(run_cli({"validate", "--strict", project_.string()}, out, err), Exit_Failure);
    EXPECT_EQ(out.str(), line);
    // Resave cannot ask, so it drops no device.
    run("resave");
    const std::string after = tessera::read_file_bytes(file);
    size_t count = 0;
    // Counts the opening device tags in the rewritten file; both devices must still be there.
    for (size_t at = after.find("<LoRaWAN_Device "); at != std::string::npos; at = after.find("<LoRaWAN_Device ", at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << after;
}
