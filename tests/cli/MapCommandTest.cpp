/*
 * Runs the map and simulate commands on one fixture project. map prints the memory layout as JSON,
 * which must match a stored file byte for byte, or as text with overlaps listed. It can also draw
 * the same layout as an SVG file, which is parsed and queried with XPath. simulate feeds a hex
 * payload through a device's uplink rules, or builds downlink frames, and reports for each rule
 * whether it applies and why. Refusals are checked by exit status and by a phrase on standard
 * error.
 */
#include "cli/Cli.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/support/StrictJson.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

using namespace tessera::cli;
namespace fs = std::filesystem;

using tessera::cli::test::Result;
using tessera::cli::test::run;

namespace {

const fs::path Data = fs::path(TESSERA_TEST_DATA_DIR) / "memory";
const std::string Project = (Data / "project").string();

std::string read_text(const fs::path& file) {
    // Binary mode keeps line endings as stored, so the comparison with the command output is
    // exact.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(MapCommand, PrintsEveryMemoryAsJsonAndDrawsTheSameMapAsSvg) {
    const fs::path svg = fs::temp_directory_path() / ("tessera_map_" + std::to_string(::getpid()) + ".svg");
    const Result r = run({"map", Project, "--json", "--svg", svg.string()});
    ASSERT_EQ(r.status, Exit_OK) << r.err;
    // StrictJson::error returns an empty string for acceptable JSON, so a syntax fault shows up as
    // its message in the failure.
    EXPECT_EQ(tessera::test::StrictJson::error(r.out), "");
    EXPECT_EQ(r.out, read_text(Data / "map.json"));

    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(svg.c_str());
    ASSERT_TRUE(parsed) << parsed.description();
    // Three memory groups at the top level of the SVG, and two rectangles marked as overlaps.
    EXPECT_EQ(doc.select_nodes("/svg/g[@class='memory']").size(), 3u);
    EXPECT_EQ(doc.select_nodes("//rect[@class='overlap']").size(), 2u);
    fs::remove(svg);

    const Result text = run({"map", Project});
    ASSERT_EQ(text.status, Exit_OK);
    // Positions 4 to 5 are written by rules of two devices, and the text report names both devices
    // with their Device EUIs.
    EXPECT_NE(text.out.find("  overlaps:\n    4-5: Device 1 (70B3D57ED0000001), UpLink Rule 2 - Battery; "
                            "Device 2 (70B3D57ED0000002), UpLink Rule 1 - Speed\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("    15.2 write S7comm Read, Row 2 (PLC 192.168.1.10) - Alarm\n"), std::string::npos);
}

TEST(SimulateCommand, UplinkRulesAndDownlinkFrames) {
    struct Case {
        Args args;
        std::string out;
    };
    const Case cases[] = {
        {{"simulate", "uplink", Project, "70b3d57ed0000001", "2", "02 AA BB CC DD", "--json"},
         "{\n  \"rules\": [\n"
         "    {\"rule\": 1, \"applies\": false, \"reason\": \"not applied: bytes 0 to 0 are 02, the test expects 01\", "
         "\"writes\": []},\n"
         "    {\"rule\": 2, \"applies\": true, \"reason\": \"applied\", \"writes\": [{\"position\": 4, \"bytes\": "
         "\"AABB\"}]},\n"
         "    {\"rule\": 3, \"applies\": false, \"reason\": \"not applied: the rule is disabled\", \"writes\": []}\n"
         "  ]\n}\n"},
        {{"simulate", "uplink", Project, "70B3D57ED0000001", "2", "01AABB"},
         "Rule 1: not applied: the payload has 3 bytes, the rule needs 5\n"
         "Rule 2: not applied: bytes 0 to 0 are 01, the test expects 02\n"
         "Rule 3: not applied: the rule is disabled\n"},
        {{"simulate", "uplink", Project, "70B3D57ED0000002", "1", "0x0102"}, "Rule 1: applied\n  writes 4-5: 0102\n"},
        // The Device EUI as a network server's console shows it.
        {{"simulate", "uplink", Project, "70-B3-D5-7E-D0-00-00-02", "1", "01 02"},
         "Rule 1: applied\n  writes 4-5: 0102\n"},
        {{"simulate", "downlink", Project, "70B3D57ED0000001", "1122", "--from", "20", "--json"},
         "{\n  \"frames\": [\n    {\"rule\": 1, \"port\": 10, \"payload\": \"001122\"}\n  ]\n}\n"},
        {{"simulate", "downlink", Project, "70B3D57ED0000002", "11", "--json"}, "{\n  \"frames\": []\n}\n"},
    };
    for (const Case& c : cases) {
        // args[4] is the Device EUI or, for downlink, the value, which tells the cases apart in a
        // failure.
        SCOPED_TRACE(c.args[4]);
        const Result r = run(c.args);
        ASSERT_EQ(r.status, Exit_OK) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(SimulateCommand, RefusesWhatItCannotRun) {
    struct Case {
        Args args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"simulate", "uplink", Project, "70B3D57ED0000009", "1", "01"}, Exit_Failure, "no device with Device EUI"},
        {{"simulate", "uplink", Project, "70B3D57ED0000001", "65536", "01"}, Exit_Usage, "PORT must be a number"},
        {{"simulate", "uplink", Project, "70B3D57ED0000001", "1", "0G"}, Exit_Usage, "HEX must be hexadecimal"},
        {{"simulate", "downlink", Project, "70B3D57ED0000001", "1122", "--from", "1535"},
         Exit_Usage,
         "runs past the memory"},
        {{"simulate", "sideways", Project}, Exit_Usage, "say uplink or downlink"},
        {{"map", (Data / "missing").string()}, Exit_Failure, "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}
