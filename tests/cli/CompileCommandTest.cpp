/*
 * Checks the compile command on a copy of the full compiler test project: where the two bank
 * images go, what is printed about them, and that a project with errors writes nothing. It also
 * covers usage faults and the exit status of the built program. The fixture gives each test a
 * fresh folder holding the three project files and an empty bin folder, and removes it afterwards.
 */
#include "cli/Cli.h"
#include "tests/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>

using namespace tessera::cli;
namespace fs = std::filesystem;

using tessera::cli::test::Result;
using tessera::cli::test::run;

namespace {

const fs::path Full_Project = fs::path(TESSERA_TEST_DATA_DIR) / "compiler" / "full";

class CompileCommand : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("tessera-compile-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir);
        for (const char* name : {"ParGen.xml", "S7_Protocol.xml", "LoRaWAN_Gateway.xml"})
            fs::copy_file(Full_Project / name, dir / name);
        // bin starts empty so that the failure tests can use is_empty to prove nothing was
        // written.
        fs::create_directory(dir / "bin");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Returns 0 for a missing file instead of letting file_size throw, so a bank that was never
    // written fails its size check.
    static uintmax_t size(const fs::path& p) { return fs::exists(p) ? fs::file_size(p) : 0; }
};

} // namespace

TEST_F(CompileCommand, WritesBothBanksIntoBinOrTheChosenFolder) {
    const Result r = run({"compile", dir.string()});
    EXPECT_EQ(r.status, Exit_OK) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(size(dir / "bin" / "bank1.bin"), 2048u);
    const uintmax_t bank2 = size(dir / "bin" / "bank2.bin");
    EXPECT_GT(bank2, 28672u + 36 + 9600);
    // Rounds to the nearest percent by adding half the divisor first: 40000 bytes gives (4000000 +
    // 262144) / 524288 = 8, where plain division would give 7.
    const uintmax_t percent = (bank2 * 100 + 262144) / 524288;
    EXPECT_EQ(r.out, (dir / "bin" / "bank1.bin").string() + ": 2048 bytes\n" + (dir / "bin" / "bank2.bin").string() +
                         ": " + std::to_string(bank2) + " bytes\nbank 2: " + std::to_string(bank2) +
                         " of 524288 bytes (" + std::to_string(percent) + " %)\n");

    // Neither out nor out/images exists yet, and compile must create both folders.
    const Result other = run({"compile", "--out", (dir / "out" / "images").string(), dir.string()});
    EXPECT_EQ(other.status, Exit_OK) << other.err;
    EXPECT_EQ(size(dir / "out" / "images" / "bank2.bin"), bank2);
}

TEST_F(CompileCommand, ErrorsWriteNothing) {
    // An enabled device without a DeviceEUI makes the project invalid.
    std::ofstream(dir / "LoRaWAN_Gateway.xml")
        << "<LoRaWAN_Gateway><LoRaWAN_Devices_List><LoRaWAN_Device Enable=\"Y\"/>"
           "</LoRaWAN_Devices_List></LoRaWAN_Gateway>";
    const Result r = run({"compile", dir.string(), "--out", (dir / "out").string()});
    EXPECT_EQ(r.status, Exit_Failure);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("LoRaWAN_Gateway.xml"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("DeviceEUI"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out"));
    EXPECT_TRUE(fs::is_empty(dir / "bin"));

    const Result missing = run({"compile", (dir / "no such project").string()});
    EXPECT_EQ(missing.status, Exit_Failure);
    EXPECT_NE(missing.err.find("no such project"), std::string::npos);
}

TEST_F(CompileCommand, ForwarderValuesTheConverterCannotReadAreRefused) {
    // The refusal quotes the file, the element and the value exactly as written.
    std::ofstream(dir / "ParGen.xml") << "<Par_Gen><LoRaWAN_Mode>Gateway</LoRaWAN_Mode>"
                                         "<LoRaWAN_Server_Port_Down>0x6A4</LoRaWAN_Server_Port_Down></Par_Gen>";
    const Result r = run({"compile", dir.string()});
    EXPECT_EQ(r.status, Exit_Failure);
    EXPECT_NE(r.err.find("ParGen.xml, element LoRaWAN_Server_Port_Down: the value \"0x6A4\""), std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::is_empty(dir / "bin"));
}

TEST_F(CompileCommand, BadUsage) {
    for (const Args& args :
         {Args{"compile"}, Args{"compile", "a", "b"}, Args{"compile", "a", "--out"}, Args{"compile", "a", "--json"}}) {
        const Result r = run(args);
        EXPECT_EQ(r.status, Exit_Usage);
        EXPECT_NE(r.err.find("Usage: tessera-cli compile"), std::string::npos) << r.err;
    }
}

TEST_F(CompileCommand, ProgramExitStatus) {
    // Runs the built binary through the shell, with paths in single quotes and output discarded,
    // to check the process exit code rather than run_cli's return value.
    const std::string command =
        std::string("'") + TESSERA_CLI_PATH + "' compile '" + dir.string() + "' >/dev/null 2>&1";
    int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // An unclosed root element makes ParGen.xml unreadable.
    std::ofstream(dir / "ParGen.xml") << "<Par_Gen>";
    status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
}
