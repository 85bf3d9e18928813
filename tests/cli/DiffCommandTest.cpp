/*
 * Runs the diff command over two fixture projects and over the bank images compiled from them,
 * checking its text report, its JSON report and its exit status. Any difference gives
 * Exit_Failure, and identical inputs give Exit_OK with "no differences". Usage errors give
 * Exit_Usage and print nothing on standard output. The image test first compiles each project into
 * a per-process temporary folder, so it also depends on the compile command succeeding.
 */
#include "cli/Cli.h"
#include "tests/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>

using namespace tessera::cli;
namespace fs = std::filesystem;

using tessera::cli::test::Result;
using tessera::cli::test::run;

namespace {

// Two projects that differ in one setting, one added device, one changed key and one removed S7comm rule.
const fs::path Project_A = fs::path(TESSERA_TEST_DATA_DIR) / "diff" / "a";
const fs::path Project_B = fs::path(TESSERA_TEST_DATA_DIR) / "diff" / "b";

} // namespace

TEST(DiffCommand, ProjectsFieldByField) {
    // Lines come in file order. Each names the file, the item where there is one, the field, and
    // the before and after values; a project-level setting has no item part.
    const Result r = run({"diff", Project_A.string(), Project_B.string()});
    EXPECT_EQ(r.status, Exit_Failure);
    EXPECT_EQ(r.out, "ParGen.xml: LoRaWAN_Server_Port_Up: \"1700\" -> \"1702\"\n"
                     "LoRaWAN_Gateway.xml: device 0004A30B001C0531: ApplicationSessionKey: "
                     "\"F0E0D0C0B0A090807060504030201000\" -> \"00112233445566778899AABBCCDDEEFF\"\n"
                     "LoRaWAN_Gateway.xml: device 0004A30B001C0532: added\n"
                     "S7_Protocol.xml: write rule 2: removed\n");

    // Swapping the arguments swaps the roles: the device added in B is reported as removed, and
    // the rule removed in B is reported as added.
    const Result back = run({"diff", Project_B.string(), Project_A.string()});
    EXPECT_NE(back.out.find("LoRaWAN_Gateway.xml: device 0004A30B001C0532: removed\n"), std::string::npos);
    EXPECT_NE(back.out.find("S7_Protocol.xml: write rule 2: added\n"), std::string::npos);

    // Comparing a project with itself is the only case here that reaches Exit_OK.
    const Result same = run({"diff", Project_A.string(), Project_A.string()});
    EXPECT_EQ(same.status, Exit_OK);
    EXPECT_EQ(same.out, "no differences\n");
}

TEST(DiffCommand, Json) {
    const Result r = run({"diff", "--json", Project_A.string(), Project_B.string()});
    EXPECT_EQ(r.status, Exit_Failure);
    // Each change becomes one object. Added and removed entries carry an empty field and no before
    // or after keys, and a setting outside any item carries an empty item.
    EXPECT_EQ(r.out, R"([
  {
    "file": "ParGen.xml",
    "item": "",
    "field": "LoRaWAN_Server_Port_Up",
    "change": "changed",
    "before": "1700",
    "after": "1702"
  },
  {
    "file": "LoRaWAN_Gateway.xml",
    "item": "device 0004A30B001C0531",
    "field": "ApplicationSessionKey",
    "change": "changed",
    "before": "F0E0D0C0B0A090807060504030201000",
    "after": "00112233445566778899AABBCCDDEEFF"
  },
  {
    "file": "LoRaWAN_Gateway.xml",
    "item": "device 0004A30B001C0532",
    "field": "",
    "change": "added"
  },
  {
    "file": "S7_Protocol.xml",
    "item": "write rule 2",
    "field": "",
    "change": "removed"
  }
]
)");
}

TEST(DiffCommand, ImagesByDecodedField) {
    // The process id in the folder name keeps parallel runs apart, and remove_all clears anything
    // an interrupted run left behind.
    const fs::path out = fs::temp_directory_path() / ("tessera_diff_" + std::to_string(::getpid()));
    fs::remove_all(out);
    for (const auto& [project, name] : {std::pair{Project_A, "a"}, std::pair{Project_B, "b"}})
        ASSERT_EQ(run({"compile", project.string(), "--out", (out / name).string()}).status, Exit_OK);

    // With --images the two arguments are output folders, compared bank file by bank file. The
    // removed S7 rule shows both as S7_Rule_Count going from 4 to 3 and as a removed table entry;
    // the added device shows as Num_Devices going from 2 to 3.
    const Result r = run({"diff", "--images", (out / "a").string(), (out / "b").string()});
    EXPECT_EQ(r.status, Exit_Failure);
    for (const char* line : {"bank1.bin: General_Block: S7_Rule_Count: \"4\" -> \"3\"\n",
                             "bank2.bin: S7_Table.Entries.3: removed\n",
                             "bank2.bin: LoRaWAN_Header: Num_Devices: \"2\" -> \"3\"\n",
                             "bank2.bin: Devices.1: AppSKey: \"F0E0D0C0B0A090807060504030201000\" -> "
                             "\"00112233445566778899AABBCCDDEEFF\"\n",
                             "bank2.bin: Devices.2: added\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;

    // --images also accepts two single bank files, and a file compared with itself has no
    // differences.
    const Result files = run({"diff", "--images", (out / "a" / "bank2.bin").string(), (out / "a" / "bank2.bin").string()});
    EXPECT_EQ(files.status, Exit_OK);
    EXPECT_EQ(files.out, "no differences\n");
    fs::remove_all(out);
}

TEST(DiffCommand, BadUsage) {
    // The three cases are a single project, --images with a single path, and the unknown option
    // --bytes; each is a usage error that prints nothing on standard output.
    for (const Args& args : {Args{"diff", Project_A.string()}, Args{"diff", "--images", Project_A.string()},
                             Args{"diff", "--bytes", Project_A.string(), Project_B.string()}}) {
        SCOPED_TRACE(args.back());
        const Result r = run(args);
        EXPECT_EQ(r.status, Exit_Usage);
        EXPECT_EQ(r.out, "");
    }
    // A second path that does not exist is a run failure, not a usage error.
    EXPECT_EQ(run({"diff", Project_A.string(), "/nonexistent/tessera/project"}).status, Exit_Failure);
}
