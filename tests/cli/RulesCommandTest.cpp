/*
 * Drives the rules command end to end on a project made with the new command. The apply subcommand
 * spreads a CSV profile over many devices, and the copy subcommand repeats one device's rules on
 * other devices. write_devices writes the device table directly, with device 1 holding uplink
 * bytes 0 to 3, so every placed block has to start after those bytes. The printed byte ranges, a
 * strict validate and a compile then check the layout. A refused copy must leave the table byte
 * for byte as it was.
 */
#include "cli/Cli.h"
#include "tests/cli/CliTestSupport.h"

#include "core/common/AtomicFile.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

using namespace tessera;
using namespace tessera::cli;
namespace fs = std::filesystem;

using tessera::cli::test::Result;
using tessera::cli::test::run;

namespace {

std::string eui(int i) {
    char text[32];
    // Device numbers start at 1, so eui(1) ends in 000001. The six hex digits keep every EUI at 16
    // characters for numbers up to 0xFFFFFF.
    std::snprintf(text, sizeof text, "70B3D57ED0%06X", static_cast<unsigned>(i));
    return text;
}

// Builds one rule whose start bit is always 0; port, bit count and position are stored exactly as
// the strings given.
TRuleLoRa rule(const char* port, const char* position, const char* count) {
    TRuleLoRa r;
    r.FPort = port;
    r.FStartBit = "0";
    r.FNumBits = count;
    r.FPosBit = position;
    return r;
}

// `count` OTAA devices; device 1 has one uplink rule on bytes 0 to 3.
void write_devices(const fs::path& project, int count) {
    auto list = std::make_unique<LoRaWANDeviceList>();
    for (int i = 0; i < count; ++i) {
        TDeviceLoRa& d = (*list)[i];
        d.FDeviceEUI = eui(i + 1);
        d.FJoinEUI = "70B3D57ED0000000";
        d.FDeviceName = "Meter " + std::to_string(i + 1);
        d.FActMethod = Act_Meth_OTAA;
        d.FAppKey = "2B96DC16D895EAC5D16AA9E46EF442DD";
        char address[32];
        std::snprintf(address, sizeof address, "2601%04X", static_cast<unsigned>(i));
        d.FDevAdd = address;
        d.FClassLoRa = "A";
        d.FDiagTimeOut = "0";
    }
    (*list)[0].UpLinkRules = {rule("1", "0", "4")};
    save_lorawan_gateway(project / "LoRaWAN_Gateway.xml", *list);
}

class RulesCommand : public ::testing::Test {
protected:
    fs::path ws;
    fs::path project;

    void SetUp() override {
        std::random_device rd;
        // Two random numbers make the workspace name unlikely to collide between test processes.
        ws = fs::temp_directory_path() / ("tessera-rules-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(ws);
        ASSERT_EQ(run({"new", "Plant", "--workspace", ws.string()}).status, Exit_OK);
        // The new command places the project under PROJECTS inside the workspace.
        project = ws / "PROJECTS" / "Plant";
    }
    void TearDown() override { fs::remove_all(ws); }
};

} // namespace

TEST_F(RulesCommand, AProfileAppliedTo200DevicesValidatesAndCompiles) {
    // 201 devices: device 1 keeps its own rule, and the other 200 receive the profile.
    write_devices(project, 201);
    // As a spreadsheet saves it: commas, the table titles, a test in hex.
    // Kept where the desktop program keeps profiles, so its bare name finds it.
    const fs::path profile = ws / "PROFILES" / "meter.csv";
    fs::create_directories(profile.parent_path());
    // The uplink rows place 4 bytes at Position Byte 0 and 2 bytes at Position Byte 4, and the
    // downlink row places 1 byte at 6. So each device's block spans 7 bytes.
    write_file_atomically(profile, "Link,Enable,Port,Start Test,Len Test,Hex,Value Test,Start Byte,Number Bytes,"
                                   "On Change,On CMD,On Timer,Time (ms),Position Byte,Mnemonic\r\n"
                                   "uplink,Y,2,0,1,Y,01,1,4,,,,,0,energy\r\n"
                                   "uplink,Y,2,0,1,Y,02,1,2,,,,,4,power\r\n"
                                   "downlink,Y,3,,,,,0,1,N,N,Y,60000,6,relay\r\n");
    Args args{"rules", "apply", project.string(), "meter.csv", "--to"};
    for (int i = 2; i <= 201; ++i)
        args.push_back(eui(i));
    const Result applied = run(args);
    ASSERT_EQ(applied.status, Exit_OK) << applied.err;
    // Each device gets the 6 uplink bytes and then its downlink byte, after device 1's bytes 0 to 3.
    EXPECT_NE(applied.out.find("Device 2 " + eui(2) + ": uplink bytes 4 to 9, 2 rules; downlink bytes 10 to 10, 1 rule\n"),
              std::string::npos)
        << applied.out;
    // Blocks follow one another with no gap, so device n starts at 4 + 7 × (n − 2). Device 201
    // therefore starts at 4 + 7 × 199 = 1397, ends its uplink at 1402 and its downlink at 1403,
    // still inside the 1536-byte memory.
    EXPECT_NE(applied.out.find("Device 201 " + eui(201) + ": uplink bytes 1397 to 1402, 2 rules; downlink bytes 1403 to "
                               "1403, 1 rule\n"),
              std::string::npos)
        << applied.out;

    // Strict mode turns warnings into failures, so the placed blocks must raise neither errors nor
    // warnings.
    const Result validated = run({"validate", "--strict", project.string()});
    EXPECT_EQ(validated.status, Exit_OK) << validated.out << validated.err;
    EXPECT_EQ(validated.err, "");
    const Result compiled = run({"compile", project.string()});
    EXPECT_EQ(compiled.status, Exit_OK) << compiled.err;
    EXPECT_TRUE(fs::exists(project / "bin" / "bank2.bin"));

    // Its bare name without the extension finds it as well.
    const Result by_name = run({"rules", "apply", project.string(), "meter", "--to", eui(2), "--keep"});
    EXPECT_EQ(by_name.status, Exit_OK) << by_name.err;
}

TEST_F(RulesCommand, CopyPrintsEachBlockAndKeepsTheFileWhenRefused) {
    write_devices(project, 6);
    const fs::path file = project / "LoRaWAN_Gateway.xml";
    const std::string before = read_file_bytes(file);
    const struct {
        Args args;
        int status;
        std::string stream; // the start of stdout on success, of stderr on failure
    } cases[] = {
        {{"--from", eui(1), "--to", eui(2) + "," + eui(3), "--start", "100", "--stride", "10"},
         Exit_OK,
         "Device 2 " + eui(2) + ": uplink bytes 100 to 103, 1 rule; downlink 0 rules\n"
         "Device 3 " + eui(3) + ": uplink bytes 110 to 113, 1 rule; downlink 0 rules\n"},
        {{"--from", eui(1), "--to", eui(2), eui(3), "--start", "1534"},
         Exit_Failure,
         "Device 2: the block of 4 bytes from Position Byte 1534 runs past the end of the memory (1536 bytes); "
         "nothing was written\n"},
        {{"--from", eui(1), "--to", eui(2), eui(3), "--start", "0"},
         Exit_Failure,
         "Device 2, UpLink Rule 1: Position Byte 0 to 3 is also written by Device 1, UpLink Rule 1; nothing was "
         "written\n"},
        {{"--from", eui(1), "--to", eui(1)}, Exit_Failure, "Device 1 is the device the rules are copied from"},
        {{"--from", eui(1), "--to", "70B3D57ED0FFFFFF"}, Exit_Failure,
         "tessera-cli rules: No device with Device EUI 70B3D57ED0FFFFFF in the table\n"},
        {{"--from", eui(1)}, Exit_Usage, "tessera-cli rules: give either --to DEV_EUI... or --all\n"},
        {{"--from", eui(1), "--all", "--stride", "0"}, Exit_Usage,
         "tessera-cli rules: --stride must be a number from 1 to 1536\n"},
        {{"--from", eui(1), "--all", "--stride", "-5"}, Exit_Usage,
         "tessera-cli rules: --stride must be a number from 1 to 1536\n"},
    };
    // In the first case, device 1's 4-byte block is copied to start at 100 and then every 10
    // bytes, giving 100 to 103 and 110 to 113. At start 1534 the block would end at 1537, past the
    // last byte 1535. At start 0 it lands on device 1's own bytes.
    for (const auto& c : cases) {
        Args args{"rules", "copy", project.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The last argument tells the cases apart in the test output.
        SCOPED_TRACE(c.args.back());
        // Every case starts from the same saved table, so an earlier successful copy cannot cause
        // overlaps in later cases.
        write_file_atomically(file, before);
        const Result r = run(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // Only the start of the stream is compared, which leaves room for further lines after the
        // expected ones.
        EXPECT_EQ((c.status == Exit_OK ? r.out : r.err).substr(0, c.stream.size()), c.stream);
        if (c.status != Exit_OK) {
            // A refused copy must write nothing at all, not even the devices that would have
            // fitted.
            EXPECT_EQ(read_file_bytes(file), before);
        }
    }
}
