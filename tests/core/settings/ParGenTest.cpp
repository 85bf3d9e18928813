/*
 * Tests the general settings record stored in ParGen.xml. load_par_gen reads the text of known
 * elements directly under the root and leaves anything invalid empty. par_gen_xml and save_par_gen
 * write one fixed layout, including constants that are never read back. select_rf_band sets the
 * band and resets the data-rate and RX2 choices to that band's first list entries.
 * par_gen_is_master and Is_a_Master read only LoRaWAN_Mode. The fixture gives every test a scratch
 * directory, and its file() writes a body as ParGen.xml there.
 */
#include "core/settings/ParGen.h"

#include "core/common/AtomicFile.h"
#include "core/common/Error.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>

namespace tessera {
// Failures show the 48 texts rather than the record's raw bytes.
void PrintTo(const ParGenRecord& r, std::ostream* os) {
    for (const auto& [name, text] : par_gen_elements(r))
        *os << "\n  " << name << " = \"" << text << '"';
}
} // namespace tessera

using namespace tessera;
namespace fs = std::filesystem;

namespace {

const fs::path Data = fs::path(TESSERA_TEST_DATA_DIR) / "settings";

class ParGen : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the process id names the directory, so SetUp first removes anything a crashed
        // earlier run left there.
        dir_ = fs::temp_directory_path() / ("tessera_pargen_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Every call overwrites the same ParGen.xml, so a loop can reuse it case by case.
    fs::path file(const std::string& body) const {
        const fs::path path = dir_ / "ParGen.xml";
        write_file_atomically(path, body);
        return path;
    }
    fs::path dir_;
};

// Finds the element's text in the form it would be written. An unknown name records a failure and
// returns an empty string.
std::string element_text(const ParGenRecord& r, const std::string& key) {
    for (const auto& [name, text] : par_gen_elements(r))
        if (key == name)
            return text;
    ADD_FAILURE() << "no element " << key;
    return {};
}

} // namespace

TEST_F(ParGen, MissingFileGivesDefaultsAndSavesTheExactFile) {
    const ParGenRecord r = load_par_gen(dir_ / "ParGen.xml");
    // A missing file is not an error. It gives the default record, whose XML is exactly the stored
    // defaults file.
    EXPECT_EQ(r, ParGenRecord{});
    EXPECT_EQ(par_gen_xml(r), read_file_bytes(Data / "ParGen_defaults.xml"));

    save_par_gen(r, dir_ / "ParGen.xml");
    EXPECT_EQ(read_file_bytes(dir_ / "ParGen.xml"), read_file_bytes(Data / "ParGen_defaults.xml"));
}

TEST_F(ParGen, LoadingInterpretsEachKindOfValue) {
    // The first EU868 data-rate entry, with a TAB after the dash, is used here against other
    // bands' lists.
    const std::string eu0 = "0 -\tLoRa: SF12/125kHz 250 [bit/s]";
    const struct {
        const char* name;
        std::string body;                          // elements inside the root
        std::function<void(ParGenRecord&)> expect; // changes from the defaults
    } cases[] = {
        {"empty root", "", [](ParGenRecord&) {}},
        {"band alone rebuilds both lists", "<LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band>",
         [](ParGenRecord& r) {
             // With only the band given, both choices become the US915 lists' first entries, not
             // the defaults kept for EU868.
             r.LoRaWAN_RF_Band = "US915";
             r.LoRaWAN_DataRate = "0  -\tLoRa: SF10/125kHz 980 [bit/s]";
             r.LoRaWAN_RX2_Datarate = "SF12BW500";
         }},
        {"stored entries matched after the band, whatever the element order",
         "<LoRaWAN_RX2_Datarate>SF9BW500</LoRaWAN_RX2_Datarate>"
         "<LoRaWAN_DataRate>13 - LoRa: SF7/500kHz 21900 [bit/s]</LoRaWAN_DataRate>"
         "<LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band>",
         [](ParGenRecord& r) {
             // Both stored entries are valid for US915 and kept, even though they come before the
             // band. Matching therefore waits until every element is read.
             r.LoRaWAN_RF_Band = "US915";
             r.LoRaWAN_DataRate = "13 - LoRa: SF7/500kHz 21900 [bit/s]";
             r.LoRaWAN_RX2_Datarate = "SF9BW500";
         }},
        {"entry of another band's list",
         "<LoRaWAN_RF_Band>KR920</LoRaWAN_RF_Band><LoRaWAN_DataRate>" + eu0 +
             "</LoRaWAN_DataRate><LoRaWAN_RX2_Datarate>SF7BW250</LoRaWAN_RX2_Datarate>",
         [](ParGenRecord& r) {
             // Neither the EU868 data rate nor SF7BW250 is in KR920's lists, so both are emptied.
             r.LoRaWAN_RF_Band = "KR920";
             r.LoRaWAN_DataRate = "";
             r.LoRaWAN_RX2_Datarate = "";
         }},
        {"band matching no entry empties both lists", "<LoRaWAN_RF_Band>eu868</LoRaWAN_RF_Band>",
         [](ParGenRecord& r) {
             // Band names match case-sensitively, so "eu868" matches no band and the band and both
             // choices become empty.
             r.LoRaWAN_RF_Band = "";
             r.LoRaWAN_DataRate = "";
             r.LoRaWAN_RX2_Datarate = "";
         }},
        {"data rate with a blank instead of TAB",
         "<LoRaWAN_DataRate>0 - LoRa: SF12/125kHz 250 [bit/s]</LoRaWAN_DataRate>",
         [](ParGenRecord& r) { r.LoRaWAN_DataRate = ""; }},
        {"lists match case-sensitively and whole",
         "<LoRaWAN_Network_Type>public</LoRaWAN_Network_Type><LoRaWAN_Class>C</LoRaWAN_Class>"
         "<LoRaWAN_Frequency_Sub_Band>9</LoRaWAN_Frequency_Sub_Band>"
         "<LoRaWAN_Transmission_Type>Confirmed </LoRaWAN_Transmission_Type>",
         [](ParGenRecord& r) {
             // "public" fails on case, "9" is not a sub band, and "Confirmed " fails on its
             // trailing blank. Class "C" is a listed value and is kept.
             r.LoRaWAN_Network_Type = "";
             r.LoRaWAN_Class = "C";
             r.LoRaWAN_Frequency_Sub_Band = "";
             r.LoRaWAN_Transmission_Type = "";
         }},
        {"flags set only by exactly 1",
         "<Eth_Conn_DHCP_Cable>true</Eth_Conn_DHCP_Cable><Eth_Conn_Enable_DNS> 1</Eth_Conn_Enable_DNS>"
         "<S7_Protocol_EN_GAT>1</S7_Protocol_EN_GAT><LoRaWAN_Adaptive_DataRate>1</LoRaWAN_Adaptive_DataRate>",
         [](ParGenRecord& r) {
             // "true" and " 1" leave their flags false; only the exact text "1" sets one.
             r.S7_Protocol_EN_GAT = true;
             r.LoRaWAN_Adaptive_DataRate = true;
         }},
        {"texts kept as they stand",
         "<S7_Protocol_TimeOut>0100</S7_Protocol_TimeOut><S7_Protocol_IP1> 10</S7_Protocol_IP1>"
         "<Eth_Conn_Device_Name>   </Eth_Conn_Device_Name><LoRaWAN_Server_Address/>"
         "<LoRaWAN_Join_EUI><![CDATA[00<11>]]></LoRaWAN_Join_EUI>",
         [](ParGenRecord& r) {
             // Free texts keep leading zeros and blanks. An empty element gives "", and CDATA
             // gives its raw content.
             r.S7_Protocol_TimeOut = "0100";
             r.S7_Protocol_IP[0] = " 10";
             r.Eth_Conn_Device_Name = "   ";
             r.LoRaWAN_Server_Address = "";
             r.LoRaWAN_Join_EUI = "00<11>";
         }},
        {"first of two elements counts", "<S7_Protocol_GAT4>7</S7_Protocol_GAT4><S7_Protocol_GAT4>9</S7_Protocol_GAT4>",
         [](ParGenRecord& r) { r.S7_Protocol_GAT[3] = "7"; }},
        {"constants and Wi-Fi DHCP are not taken over",
         "<LoRaWAN_Mode>End Node</LoRaWAN_Mode><Eth_Conn_DHCP_WiFi>1</Eth_Conn_DHCP_WiFi>"
         "<LoRaWAN_Activation_Method>Over-the-Air Activation [OTAA]</LoRaWAN_Activation_Method>",
         [](ParGenRecord&) {}},
        {"elements nested deeper are not found", "<Group><S7_Protocol_TimeOut>5</S7_Protocol_TimeOut></Group>",
         [](ParGenRecord&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParGenRecord expected;
        c.expect(expected);
        EXPECT_EQ(load_par_gen(file("<Par_Gen>" + c.body + "</Par_Gen>")), expected);
    }
}

TEST_F(ParGen, ConstantsAreWrittenWhateverTheFileHeld) {
    const ParGenRecord r = load_par_gen(file("<Par_Gen><LoRaWAN_Mode>End Node</LoRaWAN_Mode>"
                                             "<LoRaWAN_Activation_Method>Over-the-Air Activation [OTAA]"
                                             "</LoRaWAN_Activation_Method><Eth_Conn_DHCP_WiFi>1</Eth_Conn_DHCP_WiFi>"
                                             "</Par_Gen>"));
    // Mode, activation method and Wi-Fi DHCP are always written as fixed texts, whatever the file
    // held.
    EXPECT_EQ(element_text(r, "LoRaWAN_Mode"), "Gateway");
    EXPECT_EQ(element_text(r, "LoRaWAN_Activation_Method"), "Activation by Personalization [ABP]");
    EXPECT_EQ(element_text(r, "Eth_Conn_DHCP_WiFi"), "0");
}

TEST_F(ParGen, RootIsTheFirstElementAfterDeclarationCommentOrInstruction) {
    ParGenRecord expected;
    expected.Eth_Conn_Device_Name = "Line & 3";
    expected.Eth_Conn_DHCP_Cable = true;
    expected.Eth_Conn_Enable_DNS = true;
    expected.Eth_Conn_Primary_DNS[0] = "10";
    // select_rf_band gives both list choices their US915 defaults before RX2 is then overridden.
    select_rf_band(expected, "US915");
    expected.LoRaWAN_RX2_Datarate = "SF9BW500";
    expected.LoRaWAN_Frequency_Sub_Band = "3";
    expected.LoRaWAN_Device_Address = "0A1B2C3D";
    expected.S7_Protocol_IP[3] = "0x0C";
    expected.S7_Protocol_TimeOut = "0100";
    // The root is the first element after any declaration, comment or instruction, and entities
    // such as &amp; are decoded.
    EXPECT_EQ(load_par_gen(Data / "ParGen_edited.xml"), expected);

    // Whatever the root's name, as the compiler reads it.
    ParGenRecord renamed;
    renamed.S7_Protocol_TimeOut = "250";
    // The root's name is not checked, and a comment after it is allowed.
    EXPECT_EQ(load_par_gen(file("<!--x--><Settings><S7_Protocol_TimeOut>250</S7_Protocol_TimeOut></Settings>"
                                "<!--SW_VERSION = 1.000-->")),
              renamed);
}

TEST_F(ParGen, SavedRecordReadsBackUnchanged) {
    ParGenRecord r;
    // The name mixes all five XML special characters with outer blanks. Together with the invalid
    // numbers and the non-ASCII reset time-out, it shows that saving escapes texts and keeps them
    // unchanged.
    r.Eth_Conn_Device_Name = " <PLC & \"Line\" 'B'> ";
    r.Eth_Conn_DHCP_Cable = r.Eth_Conn_Enable_DNS = r.S7_Protocol_EN_GAT = true;
    r.LoRaWAN_Adaptive_DataRate = r.S7_Protocol_Enable_Reset_TimeOut = true;
    r.Eth_Conn_Primary_DNS = {"1", "", "abc", "300"};
    r.Eth_Conn_Secondary_DNS = {" ", "\t", "4", "$0C"};
    select_rf_band(r, "US915");
    r.LoRaWAN_DataRate = "9  -\tLoRa: SF11/500kHz 1760 [bit/s]";
    r.LoRaWAN_RX2_Datarate = "SF7BW500";
    r.LoRaWAN_Server_Address = "";
    r.LoRaWAN_Network_Type = "Public";
    r.LoRaWAN_Transmission_Type = "Confirmed";
    r.LoRaWAN_Join_EUI = "0011223344556677";
    r.LoRaWAN_Network_Session_Key = "00112233445566778899AABBCCDDEEFF";
    r.LoRaWAN_Class = "";
    r.LoRaWAN_Diagostic_Position = "+1536";
    r.LoRaWAN_Frequency_Sub_Band = "8";
    r.S7_Protocol_IP = {"10", "0", "0", "7"};
    r.S7_Protocol_TimeOut = "0100";
    r.S7_Protocol_Reset_TimeOut = "Grüße";

    const fs::path path = dir_ / "ParGen.xml";
    save_par_gen(r, path);
    const ParGenRecord back = load_par_gen(path);
    EXPECT_EQ(back, r);
    // Writing the loaded record again gives the saved file's exact bytes.
    EXPECT_EQ(par_gen_xml(back), read_file_bytes(path));
}

TEST_F(ParGen, MalformedFileThrowsNamingTheFile) {
    // Four cases: an unclosed element, an empty file, text without an element, and a lone comment.
    for (const char* body : {"<Par_Gen><S7_Protocol_TimeOut>5</Par_Gen>", "", "just text", "<!--only a comment-->"}) {
        SCOPED_TRACE(body);
        const fs::path path = file(body);
        try {
            load_par_gen(path);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // The error message contains the full path of the file that failed.
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        }
        // A failed load leaves the file's bytes untouched.
        EXPECT_EQ(read_file_bytes(path), body);
    }
}

TEST(ParGenLists, BandChangeRebuildsBothListsWithFirstEntries) {
    const struct {
        const char* band;
        size_t data_rates;
        const char* data_rate;
        size_t rx2s;
        const char* rx2;
    } cases[] = {
        {"EU868", 8, "0 -\tLoRa: SF12/125kHz 250 [bit/s]", 7, "SF12BW125"},
        {"US915", 11, "0  -\tLoRa: SF10/125kHz 980 [bit/s]", 6, "SF12BW500"},
        {"KR920", 0, "", 6, "SF12BW125"},
        {"AS923", 0, "", 6, "SF12BW125"},
        {"", 0, "", 0, ""},
    };
    ParGenRecord r;
    // One record is reused and both choices are set to "stale" first, so each band change has to
    // overwrite them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.band);
        r.LoRaWAN_DataRate = r.LoRaWAN_RX2_Datarate = "stale";
        // An empty band empties both lists. KR920 and AS923 have no data rates, so their data rate
        // becomes empty while RX2 takes its first entry.
        select_rf_band(r, c.band);
        EXPECT_EQ(r.LoRaWAN_RF_Band, c.band);
        EXPECT_EQ(data_rate_list(c.band).size(), c.data_rates);
        EXPECT_EQ(r.LoRaWAN_DataRate, c.data_rate);
        EXPECT_EQ(rx2_datarate_list(c.band).size(), c.rx2s);
        EXPECT_EQ(r.LoRaWAN_RX2_Datarate, c.rx2);
    }
    // Entries are compared as whole texts. The two-digit entry has one blank before the dash,
    // while the first US915 entry has two.
    EXPECT_EQ(std::string(data_rate_list("US915")[7]), "10 - LoRa: SF10/500kHz 3900 [bit/s]");
    EXPECT_EQ(std::string(rx2_datarate_list("EU868")[6]), "SF7BW250");
}

TEST_F(ParGen, WorkingModeIsEndNodeOnlyForThatText) {
    const struct {
        const char* body; // nullptr: no file
        bool master;
    } cases[] = {
        {nullptr, true},
        {"<Par_Gen><LoRaWAN_Mode>Gateway</LoRaWAN_Mode></Par_Gen>", true},
        {"<Par_Gen><LoRaWAN_Mode>End Node</LoRaWAN_Mode></Par_Gen>", false},
        {"<?xml version=\"1.0\"?><Par_Gen><LoRaWAN_Mode>end node</LoRaWAN_Mode></Par_Gen>", false},
        {"<Par_Gen><LoRaWAN_Mode>END NODE </LoRaWAN_Mode></Par_Gen>", true},
        {"<Par_Gen><LoRaWAN_Mode>End Node</LoRaWAN_Mode>", true},
        {"<Par_Gen/>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body ? c.body : "no file");
        const fs::path path = c.body ? file(c.body) : dir_ / "none.xml";
        EXPECT_EQ(par_gen_is_master(path), c.master);
    }
}

TEST_F(ParGen, ValueIsTheWholeTextOfItsElement) {
    const fs::path path = file("<Par_Gen><Eth_Conn_Device_Name>Pump<!-- edited -->house<![CDATA[ <2>]]>"
                               "</Eth_Conn_Device_Name><LoRaWAN_RF_Band>US<![CDATA[915]]></LoRaWAN_RF_Band>"
                               "<LoRaWAN_Mode>End <!-- x -->Node</LoRaWAN_Mode></Par_Gen>");
    const ParGenRecord r = load_par_gen(path);
    // An element's value joins its text and CDATA pieces and skips comments, so the three pieces
    // give "Pumphouse <2>".
    EXPECT_EQ(element_text(r, "Eth_Conn_Device_Name"), "Pumphouse <2>");
    EXPECT_EQ(element_text(r, "LoRaWAN_RF_Band"), "US915");
    // The mode also joins "End " and "Node" around a comment, so both master checks report an end
    // node.
    EXPECT_FALSE(par_gen_is_master(path));
    EXPECT_FALSE(Is_a_Master(path));
}
