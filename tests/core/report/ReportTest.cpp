/*
 * Tests the report. Report_Html and Report_Page read the project files of a folder, and the bank
 * images in its bin folder when present. They build one HTML page of settings, devices, keys,
 * rules, S7 tables, image fingerprints and check results. Each fixture copies the full project
 * files into a fresh folder named Plant A, and tests that need images compile them first. The page
 * is read back as XML with pugixml and checked by counting rows per data-* attribute against what
 * the loaders read from the same files.
 */
#include "core/report/Report.h"

#include "core/compiler/Compiler.h"
#include "core/lang/StringTable.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"
#include "core/lorawan/LoRaWAN_ProjectFile.h"
#include "core/report/BankFiles.h"
#include "core/s7/S7ProjectFile.h"
#include "core/s7/S7Rules.h"

#include "tests/core/shell/ShellTestFolder.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace tessera {
namespace {

namespace fs = std::filesystem;

const fs::path Data = TESSERA_TEST_DATA_DIR;

// Returned by value, so a fixture can change its own copy with set.
StringTable english() {
    StringTable t;
    t.Build_Default_Strings();
    return t;
}

// The text of an element with everything inside it.
std::string text_of(const pugi::xml_node& node) {
    // Joins text nodes depth-first and skips attributes, so a cell's text is what a reader sees in
    // it.
    std::string text;
    for (const pugi::xml_node& child : node.children())
        text += child.type() == pugi::node_pcdata ? std::string(child.value()) : text_of(child);
    return text;
}

// The report read back as a document; it must be well-formed for that.
struct Page {
    pugi::xml_document doc;
    explicit Page(const std::string& html) {
        // Fails on any page that is not well-formed XML. EXPECT keeps the test running and prints
        // 80 characters from the failing offset.
        const pugi::xml_parse_result result = doc.load_string(html.c_str());
        EXPECT_TRUE(result) << result.description() << " at " << result.offset << ": "
                            << html.substr(static_cast<size_t>(result.offset), 80);
    }
    // How often each value of `attribute` names a table row.
    std::map<std::string, int> rows(const char* attribute) const {
        // Counts rather than a set, so a row written twice shows as 2 against once_each.
        std::map<std::string, int> seen;
        for (const pugi::xpath_node& n : doc.select_nodes((std::string("//tr[@") + attribute + "]").c_str()))
            ++seen[n.node().attribute(attribute).value()];
        return seen;
    }
    pugi::xml_node row(const char* attribute, const std::string& value) const {
        return doc.select_node((std::string("//tr[@") + attribute + "='" + value + "']").c_str()).node();
    }
    std::string cell(const char* attribute, const std::string& value, int column) const {
        // column counts td cells alone; a missing row or column yields an empty string through the
        // null node.
        pugi::xml_node td = row(attribute, value).child("td");
        for (int i = 0; i < column && td; ++i)
            td = td.next_sibling("td");
        return text_of(td);
    }
    std::string all_text() const { return text_of(doc); }
};

std::map<std::string, int> once_each(std::initializer_list<std::string> values) {
    std::map<std::string, int> m;
    for (const std::string& v : values)
        m[v] = 1;
    return m;
}

std::string sha256sum(const fs::path& file) {
    // Keeps the first 64 characters of the tool's output, the hex digest; the single quotes keep
    // the space in Plant A inside one argument. A failure gives an empty string, which the size
    // check catches.
    FILE* pipe = popen(("sha256sum '" + file.string() + "'").c_str(), "r");
    if (!pipe)
        return {};
    char line[128] = {};
    const bool read = fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    return read ? std::string(line, 64) : std::string();
}

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The space in the folder name reaches the report title and the sha256sum command.
        dir_ = folder_.path() / "Plant A";
        // bin starts empty, so a report before compile finds no images.
        fs::create_directories(dir_ / "bin");
        for (const char* name : {"ParGen.xml", "LoRaWAN_Gateway.xml", "S7_Protocol.xml"})
            fs::copy_file(Data / "compiler" / "full" / name, dir_ / name);
    }
    void compile() {
        ConfigurationCompiler compiler;
        compiler.Compile_Configuration(ProjectFiles::In_Folder(dir_));
        compiler.Write_Bank_Files(dir_ / "bin");
    }
    std::string report(bool show_keys = false) const {
        ReportOptions options;
        options.show_keys = show_keys;
        return Report_Html(dir_, strings_, options);
    }

    test::ShellTestFolder folder_;
    fs::path dir_;
    // Per fixture, so a text set in one test leaves the others unchanged.
    StringTable strings_ = english();
};

TEST_F(ReportTest, EveryDeviceRuleAndSettingOnceWithTheImagesFingerprints) {
    compile();
    const std::string html = report();
    const Page page(html);

    EXPECT_EQ(
        page.rows("data-setting"),
        once_each({"Eth_Conn_Device_Name", "Eth_Conn_DHCP_Cable", "Eth_Conn_Enable_DNS", "Eth_Conn_Primary_DNS",
                   "Eth_Conn_Secondary_DNS", "LoRaWAN_RF_Band", "LoRaWAN_Network_Type", "LoRaWAN_Diagostic_Position",
                   "LoRaWAN_RX2_Datarate", "LoRaWAN_Frequency_Sub_Band", "S7_Protocol_IP", "S7_Protocol_SM",
                   "S7_Protocol_GAT", "S7_Protocol_TimeOut", "S7_Protocol_Reset_TimeOut"}));
    EXPECT_EQ(page.cell("data-setting", "Eth_Conn_Device_Name", 0), "KQ-Plant-7");
    EXPECT_EQ(page.cell("data-setting", "Eth_Conn_Primary_DNS", 0), "1.0.0.1");
    // Flag and address share one cell, joined by a middle dot.
    EXPECT_EQ(page.cell("data-setting", "S7_Protocol_GAT", 0), "Yes \u00b7 10.1.0.254");
    EXPECT_EQ(page.cell("data-setting", "LoRaWAN_RF_Band", 0), "US915");

    // Devices and rules as the window loads them, each exactly once.
    LoRaWANDeviceList list;
    load_lorawan_gateway(dir_ / "LoRaWAN_Gateway.xml", true, list);
    std::map<std::string, int> devices, keys, uplinks, downlinks;
    // Stops at the first device without an EUI, so the counted devices are the filled ones at the
    // head of the list. Rule keys are device.rule, both from 1.
    for (int d = 0; d < LoRaWANDeviceList::Size && !list[d].FDeviceEUI.empty(); ++d) {
        const std::string n = std::to_string(d + 1);
        devices[n] = keys[n] = 1;
        EXPECT_EQ(page.cell("data-device", n, 2), list[d].FDeviceEUI);
        for (size_t r = 0; r < list[d].UpLinkRules.size(); ++r)
            uplinks[n + '.' + std::to_string(r + 1)] = 1;
        for (size_t r = 0; r < list[d].DownLinkRules.size(); ++r)
            downlinks[n + '.' + std::to_string(r + 1)] = 1;
    }
    EXPECT_EQ(devices.size(), 3u);
    EXPECT_EQ(page.rows("data-device"), devices);
    EXPECT_EQ(page.rows("data-keys"), keys);
    EXPECT_EQ(page.rows("data-uplink"), uplinks);
    EXPECT_EQ(page.rows("data-downlink"), downlinks);
    EXPECT_EQ(page.cell("data-uplink", "1.1", 6), "0A1B");

    S7Tables s7;
    load_s7_protocol(dir_ / "S7_Protocol.xml", s7);
    std::map<std::string, int> reads, writes;
    // The page must list rows 1 to s7_used_rows of each table, once each.
    for (int r = 1; r <= s7_used_rows(s7.read); ++r)
        reads[std::to_string(r)] = 1;
    for (int r = 1; r <= s7_used_rows(s7.write); ++r)
        writes[std::to_string(r)] = 1;
    EXPECT_EQ(page.rows("data-s7-read"), reads);
    EXPECT_EQ(page.rows("data-s7-write"), writes);
    EXPECT_EQ(page.cell("data-s7-read", "1", 8), "DB5.DBW20");
    EXPECT_EQ(page.cell("data-s7-read", "3", 8), "P#M300.0 BYTE 20");
    EXPECT_EQ(page.cell("data-s7-write", "1", 8), "DB9.DBD4");

    // Keys hidden but for their last 4 digits.
    const std::string text = page.all_text();
    for (const char* key :
         {"2B7E151628AED2A6ABF7158809CF4F3C", "000102030405060708090A0B0C0D0E0F", "F0E0D0C0B0A090807060504030201000"})
        EXPECT_EQ(text.find(key), std::string::npos) << key;
    // Four bullets, then the last four digits; device 3 has no key in column 4, so that cell stays
    // empty rather than showing bullets.
    EXPECT_EQ(page.cell("data-keys", "1", 4), "\u2022\u2022\u2022\u20224F3C");
    EXPECT_EQ(page.cell("data-keys", "3", 2), "\u2022\u2022\u2022\u20220E0F");
    EXPECT_EQ(page.cell("data-keys", "3", 4), "");

    // The images: what sha256sum says, their sizes, newer than the project files.
    EXPECT_EQ(page.rows("data-bank"), once_each({"bank1.bin", "bank2.bin"}));
    for (const char* bank : {"bank1.bin", "bank2.bin"}) {
        SCOPED_TRACE(bank);
        // The page must match the system tool's digest, so the report hashes the whole file as
        // SHA-256.
        const std::string digest = sha256sum(dir_ / "bin" / bank);
        ASSERT_EQ(digest.size(), 64u);
        EXPECT_EQ(page.cell("data-bank", bank, 2), digest);
        EXPECT_EQ(page.cell("data-bank", bank, 1), std::to_string(fs::file_size(dir_ / "bin" / bank)));
        // Column 4 is the status; the images were just compiled, so they are newer than every
        // project file.
        EXPECT_EQ(page.cell("data-bank", bank, 4), strings_.text(Txt_Report_Image_Current));
    }

    // One file that needs nothing beside it.
    for (const char* outside : {"<script", " src=", " href=", "<link"})
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
    // url( may be followed by # alone, a reference into the page itself.
    EXPECT_FALSE(std::regex_search(html, std::regex("url\\((?!#)"))) << "only the page's own fragments";
    EXPECT_EQ(page.doc.select_nodes("//div[contains(@class,'map')]/*[local-name()='svg']").size(), 2u);
    EXPECT_EQ(page.doc.select_nodes("//li[@data-memory]").size(), 3u);
    // Print rules and a header group that repeats on each printed page.
    EXPECT_NE(html.find("@media print"), std::string::npos);
    EXPECT_NE(html.find("table-header-group"), std::string::npos);
}

TEST_F(ReportTest, KeysInFullOnlyWhenAsked) {
    // Without compile: the keys come from the project files and need no images.
    const Page page(report(true));
    EXPECT_EQ(page.cell("data-keys", "1", 4), "2B7E151628AED2A6ABF7158809CF4F3C");
    EXPECT_EQ(page.cell("data-keys", "3", 2), "000102030405060708090A0B0C0D0E0F");
    EXPECT_EQ(page.cell("data-keys", "3", 3), "F0E0D0C0B0A090807060504030201000");
}

TEST_F(ReportTest, ImagesOlderThanAProjectFileOrMissing) {
    {
        // Before any compile bin is empty, so there are no image rows and the page says it is not
        // compiled.
        const Page page(report());
        EXPECT_TRUE(page.rows("data-bank").empty());
        EXPECT_NE(page.all_text().find(strings_.text(Txt_Report_Not_Compiled)), std::string::npos);
    }
    compile();
    // S7_Protocol.xml becomes 5 seconds newer than bank2.bin and bank1.bin is removed, giving one
    // stale and one missing image.
    fs::last_write_time(dir_ / "S7_Protocol.xml",
                        fs::last_write_time(dir_ / "bin" / "bank2.bin") + std::chrono::seconds(5));
    fs::remove(dir_ / "bin" / "bank1.bin");
    const Page page(report());
    EXPECT_EQ(page.cell("data-bank", "bank1.bin", 4), strings_.text(Txt_Report_Image_Missing));
    EXPECT_EQ(page.cell("data-bank", "bank2.bin", 4),
              "Older than S7_Protocol.xml: compile again before handing it over");
}

// What OK would say about the files is listed once; a file that cannot be read is named with its fault and
// the report is still made from the others.
TEST_F(ReportTest, ChecksListWhatTheWindowsWouldSay) {
    // Project files that draw warnings replace the full ones. The expected list comes from the
    // same warning functions, LoRaWAN first, each prefixed by its file name.
    for (const char* name : {"LoRaWAN_Gateway.xml", "S7_Protocol.xml"})
        fs::copy_file(Data / "warnings" / name, dir_ / name, fs::copy_options::overwrite_existing);
    std::vector<std::string> expected;
    for (const std::string& w : lorawan_gateway_file_warnings(dir_, strings_))
        expected.push_back("LoRaWAN_Gateway.xml: " + w);
    for (const std::string& w : s7_protocol_file_warnings(dir_, strings_))
        expected.push_back("S7_Protocol.xml: " + w);
    // Without warnings the comparison below would pass on an empty list.
    ASSERT_FALSE(expected.empty());
    {
        const Page page(report());
        std::vector<std::string> listed;
        for (const pugi::xpath_node& n : page.doc.select_nodes("//li[@data-check='warning']"))
            listed.push_back(text_of(n.node()));
        EXPECT_EQ(listed, expected);
    }

    // A malformed S7 file gives one error, starting with its file name (rfind from 0 tests the
    // prefix), while devices still come from the LoRaWAN file.
    fs::copy_file(Data / "s7" / "malformed.xml", dir_ / "S7_Protocol.xml", fs::copy_options::overwrite_existing);
    const Page page(report());
    const pugi::xpath_node_set errors = page.doc.select_nodes("//li[@data-check='error']");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(text_of(errors.first().node()).rfind("S7_Protocol.xml: ", 0), 0u);
    EXPECT_FALSE(page.rows("data-device").empty());
}

TEST_F(ReportTest, TextsComeFromTheTableInUse) {
    // Changes two entries of this fixture's table; the test expects the text for 5420 in the
    // header of the device table.
    strings_.set(Txt_Report_Title, "Inbetriebnahmebericht");
    strings_.set(5420, "Geräte-EUI");
    const Page page(report());
    // The title and the folder name are joined by an en dash.
    EXPECT_EQ(text_of(page.doc.select_node("//h1").node()), "Inbetriebnahmebericht \u2013 Plant A");
    EXPECT_NE(text_of(page.doc.select_node("//table[.//tr[@data-device]]//thead").node()).find("Geräte-EUI"),
              std::string::npos);
}

// For a renderer without SVG the map is a picture it is handed under the given name.
TEST_F(ReportTest, MapAsAPictureWhenAsked) {
    ReportOptions options;
    // With a source prefix the maps become img elements named prefix, number and .png. Their SVG
    // texts come back in map_svgs for the caller to turn into those pictures.
    options.map_image_source = "map-";
    const ReportPage report = Report_Page(dir_, strings_, options);
    const Page page(report.html);
    EXPECT_EQ(page.doc.select_nodes("//*[local-name()='svg']").size(), 0u);
    EXPECT_EQ(page.doc.select_nodes("//img[@src='map-1.png']").size(), 1u);
    EXPECT_EQ(page.doc.select_nodes("//img[@src='map-2.png']").size(), 1u);
    ASSERT_EQ(report.map_svgs.size(), 2u);
    EXPECT_EQ(report.map_svgs[0].rfind("<svg", 0), 0u);
}

// Plain tables change how the grid is drawn, never what the page says.
TEST_F(ReportTest, PlainTablesKeepEveryText) {
    ReportOptions options;
    // Clearing the creation time keeps both pages equal apart from grid styling.
    options.created = {};
    const std::string collapsed = Report_Html(dir_, strings_, options);
    options.plain_tables = true;
    const std::string plain = Report_Html(dir_, strings_, options);
    const Page page(plain);
    EXPECT_EQ(plain.find("border-collapse"), std::string::npos);
    EXPECT_EQ(page.doc.select_nodes("//td[@style] | //th[@style]").size(), 0u);
    const std::regex style("<style>[^<]*</style>|<table [^>]*>");
    // With the style block and each table's start tag removed, the two pages must be identical.
    EXPECT_EQ(std::regex_replace(plain, style, ""), std::regex_replace(collapsed, style, ""));
}

// Captions in tables move each heading before a table into that table's header rows: the same texts in the
// same order, no such heading left outside a table.
TEST_F(ReportTest, CaptionsInTablesKeepEveryTextInItsPlace) {
    ReportOptions options;
    options.created = {};
    options.plain_tables = true;
    // Compared against plain tables, so heading placement is what differs.
    const Page plain(Report_Html(dir_, strings_, options));
    options.captions_in_tables = true;
    const Page captioned(Report_Html(dir_, strings_, options));
    EXPECT_EQ(text_of(captioned.doc.select_node("//body").node()), text_of(plain.doc.select_node("//body").node()));
    EXPECT_GT(plain.doc.select_nodes("//h4").size(), 0u);
    EXPECT_EQ(captioned.doc.select_nodes("//h4").size(), 0u);
    // The captioned page has as many th cells of class h4 in table headers as the plain page has
    // h4 headings.
    EXPECT_EQ(captioned.doc.select_nodes("//thead/tr/th[@class='h4']").size(), plain.doc.select_nodes("//h4").size());
    // An h3 left stands before a settings group or "None", never before a grid of rows.
    for (const pugi::xpath_node& h : captioned.doc.select_nodes("//h3"))
        EXPECT_STRNE(h.node().next_sibling().attribute("class").value(), "grid") << text_of(h.node());
    // th, then tr, then thead: a colspan heading spans as many columns as the header's last row
    // has th cells.
    for (const pugi::xpath_node& th : captioned.doc.select_nodes("//thead/tr/th[@colspan]"))
        EXPECT_EQ(th.node().attribute("colspan").as_uint(), th.node().parent().parent().last_child().select_nodes("th").size())
            << text_of(th.node());
}

TEST(HiddenKey, LastFourDigitsOfALongEnoughKey) {
    const struct {
        const char* key;
        const char* shown;
    } cases[] = {
        {"", ""},
        {"2B7E151628AED2A6ABF7158809CF4F3C", "\u2022\u2022\u2022\u20224F3C"},
        {"12345678", "\u2022\u2022\u2022\u20225678"},
        {"1234567", "\u2022\u2022\u2022\u2022"},
        {"ab", "\u2022\u2022\u2022\u2022"},
        {"schlüssel-äöüß", "\u2022\u2022\u2022\u2022äöüß"},
    };
    // Keys shorter than 8 characters show four bullets alone, and longer ones show their last four
    // characters. These are counted as characters, not bytes, so äöüß keeps its multi-byte letters
    // whole; an empty key stays empty.
    for (const auto& c : cases)
        EXPECT_EQ(hidden_key(c.key), c.shown) << c.key;
}

} // namespace
} // namespace tessera
