/*
 * Compiles a fixture project with the CLI and runs the inspect command on the resulting bank
 * images. The text and JSON reports must show the decoded project values, a SHA-256 fingerprint
 * and a problem list. A copy with one byte changed must be reported as invalid, with a checksum
 * problem, and exit with Exit_Failure. Each test works in a folder named after the process id,
 * created fresh in SetUp and removed in TearDown. compile_fixture must run before the paths from
 * bank() point at real files.
 */
#include "cli/Cli.h"
#include "tests/cli/CliTestSupport.h"

#include "core/common/AtomicFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tessera::cli;

using tessera::cli::test::Result;
using tessera::cli::test::run;

namespace {

// Brackets outside strings pair up and every string is closed: enough to catch a broken writer.
bool json_is_balanced(const std::string& s) {
    // Holds the closing bracket that each open bracket still expects, innermost last; after "{["
    // it holds "}]".
    std::string stack;
    bool in_string = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Inside a string, a backslash skips the escaped character so that \" does not end the
        // string, and a raw control character below 0x20 fails the check.
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            else if (static_cast<unsigned char>(c) < 0x20)
                return false;
        } else if (c == '"') {
            // Brackets are ignored while inside a string, so "[" within a value does not count.
            in_string = true;
        } else if (c == '{' || c == '[') {
            stack.push_back(c == '{' ? '}' : ']');
        } else if (c == '}' || c == ']') {
            // A closer with nothing open, or one that does not match the last opener as in "[}",
            // fails at once.
            if (stack.empty() || stack.back() != c)
                return false;
            stack.pop_back();
        }
    }
    // Text that ends inside a string, or with brackets still open, is unbalanced.
    return !in_string && stack.empty();
}

class InspectCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id separates concurrent test processes, and removing the folder first clears
        // leftovers from an interrupted run.
        dir_ = fs::temp_directory_path() / ("tessera_inspect_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Compiles the fixture project into the test's folder.
    void compile_fixture() {
        const Result r =
            run({"compile", std::string(TESSERA_TEST_DATA_DIR) + "/inspect/project", "--out", dir_.string()});
        ASSERT_EQ(r.status, Exit_OK) << r.err;
    }
    // Gives the path of bank1.bin or bank2.bin as the compile command writes them into the test
    // folder.
    std::string bank(int n) const { return (dir_ / ("bank" + std::to_string(n) + ".bin")).string(); }

    fs::path dir_;
};

} // namespace

TEST_F(InspectCommand, CompiledImagesDecodeToTheProjectValues) {
    compile_fixture();
    // Each expected line is searched for together with its indentation, so the nesting level is
    // part of the check.
    const Result b1 = run({"inspect", bank(1)});
    EXPECT_EQ(b1.status, Exit_OK) << b1.out << b1.err;
    for (const char* line :
         {"Bank: 1\n", "  IP_Address: 172.16.4.20\n", "  Gateway: 172.16.4.1\n", "  Device_Name: Line 4 converter\n",
          "  S7_TimeOut: 300\n", "  S7_Rule_Count: 2\n", "  Version: 1.000\n", "  Valid: yes\n", "Problems: none\n"})
        EXPECT_NE(b1.out.find(line), std::string::npos) << line;

    // Bank 2 holds the S7 rule entries, the LoRaWAN band, the devices and a text configuration
    // whose lines keep their own indentation and quotes.
    const Result b2 = run({"inspect", bank(2)});
    EXPECT_EQ(b2.status, Exit_OK) << b2.out << b2.err;
    for (const char* line :
         {"Bank: 2\n", "      PLC_Address: 172.16.4.50\n", "      PLC_Area: Flags (M) (Merker)\n",
          "      Kind: write\n", "      Options: 0x34\n", "  RF_Band_Name: KR920\n", "  Address_ConfFile: 0x895D5\n",
          "    DevEUI: A84041000181C9A3\n", "    JoinEUI: A840410000000101\n",
          "    AppKey: 00CF3BA3E3CC6CC2887CA4115725F521\n", "    Activation: OTAA\n", "    Test_Bytes: 7F\n",
          "    Direction: downlink\n", "  Line_Count: 97\n", "\n        \"server_address\": \"lns.plant.example\",\n",
          "\n        \"keepalive_interval\": 15,\n", "Problems: none\n"})
        EXPECT_NE(b2.out.find(line), std::string::npos) << line;
}

TEST_F(InspectCommand, JsonCarriesTheSameFields) {
    compile_fixture();
    // JSON keeps number types: Address_ConfFile, shown as 0x895D5 in the text report, appears as
    // the decimal 562645. The quoted configuration line is escaped as a JSON string.
    const Result r = run({"inspect", "--json", bank(2)});
    EXPECT_EQ(r.status, Exit_OK) << r.err;
    EXPECT_TRUE(json_is_balanced(r.out)) << r.out;
    for (const char* item : {"\"Bank\": 2,", "\"Problems\": [],", "\"DevEUI\": \"A84041000181C9A3\"",
                             "\"Address_ConfFile\": 562645,", "\"Swap\": true,", "\"Entries\": [\n",
                             "\"Line_Count\": 97,", "\"        \\\"server_address\\\": \\\"lns.plant.example\\\",\""})
        EXPECT_NE(r.out.find(item), std::string::npos) << item;
}

TEST_F(InspectCommand, DamagedImageListsItsProblemsAndFails) {
    compile_fixture();
    // Increments the byte at offset 2044 of bank 1 and writes the result under another name,
    // leaving the compiled file untouched.
    std::string bytes = tessera::read_file_bytes(bank(1));
    bytes[2044] = static_cast<char>(bytes[2044] + 1);
    tessera::write_file_atomically(dir_ / "damaged.bin", bytes);
    for (bool json : {false, true}) {
        SCOPED_TRACE(json);
        Args args{"inspect", (dir_ / "damaged.bin").string()};
        if (json)
            args.push_back("--json");
        const Result r = run(args);
        // The damaged copy still decodes, so the report is printed in full with Valid false and
        // the checksum problem, while the problem count goes to standard error.
        EXPECT_EQ(r.status, Exit_Failure);
        EXPECT_NE(r.out.find(json ? "\"Valid\": false" : "  Valid: no\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("checksum is"), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("1 problem(s) found"), std::string::npos) << r.err;
    }
}

TEST_F(InspectCommand, BadArgumentsAndUnreadableFiles) {
    // A 100-byte file of zeros exists, but it is recognised as neither bank.
    tessera::write_file_atomically(dir_ / "short.bin", std::string(100, '\0'));
    struct Case {
        Args args;
        int status;
        const char* message;
    } const cases[] = {
        {{"inspect"}, Exit_Usage, "missing FILE"},
        {{"inspect", "a.bin", "b.bin"}, Exit_Usage, "unexpected argument 'b.bin'"},
        {{"inspect", "--yaml", "a.bin"}, Exit_Usage, "unknown option '--yaml'"},
        {{"inspect", (dir_ / "absent.bin").string()}, Exit_Failure, "absent.bin"},
        {{"inspect", (dir_ / "short.bin").string()}, Exit_Failure, "neither a bank1.bin"},
    };
    // Every refusal prints nothing on standard output and names its reason on standard error;
    // argument errors give Exit_Usage and file errors give Exit_Failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// The fingerprint is what sha256sum gives for the same file, in both shapes of the output.
TEST_F(InspectCommand, PrintsTheSha256OfTheFile) {
    compile_fixture();
    for (int n : {1, 2}) {
        // Needs sha256sum on the PATH. Its output line starts with the 64 hexadecimal digits of
        // the digest, and the file name that follows is cut off.
        FILE* pipe = popen(("sha256sum '" + bank(n) + "'").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char line[128] = {};
        ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
        pclose(pipe);
        const std::string digest(line, 64);
        const Result text = run({"inspect", bank(n)});
        // In the text report, the fingerprint line directly follows the line that ends with the
        // file size in bytes.
        EXPECT_NE(text.out.find(" bytes\nSHA-256: " + digest + "\n"), std::string::npos) << text.out;
        const Result json = run({"inspect", "--json", bank(n)});
        EXPECT_NE(json.out.find("\"SHA-256\": \"" + digest + "\""), std::string::npos) << json.out;
    }
}
