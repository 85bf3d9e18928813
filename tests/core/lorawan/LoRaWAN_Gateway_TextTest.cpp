// The direct reader of LoRaWAN_Gateway.xml against the document reader: where it takes a text it must read
// exactly what the document reader reads, and it must leave every other text to it. Also the devices kept at
// opening for telling whether the window changed anything.
#include "core/lorawan/LoRaWAN_Gateway_Read.h"

#include "core/common/AtomicFile.h"
#include "core/common/Error.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

using namespace tessera;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder under the temp directory, named with the process id so that two
// runs of the test binary at the same time do not share files.
class LoRaWANGatewayText : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tessera_lorawan_text_" + std::to_string(::getpid()));
        // Clearing before creating removes what an earlier run with the same process id may have
        // left.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Always writes to the one name LoRaWAN_Gateway.xml, so each call replaces the body of the
    // previous case.
    fs::path write(const std::string& body) const {
        const fs::path path = dir_ / "LoRaWAN_Gateway.xml";
        write_file_atomically(path, body);
        return path;
    }
    fs::path dir_;
};

// The value test has blanks around it, so the written text carries leading and trailing blanks
// that both readers must keep as they are.
TRuleLoRa uplink(const std::string& port, const std::string& mnemonic) {
    TRuleLoRa r;
    r.FPort = port;
    r.FStartTest = "0";
    r.FLenTest = "2";
    r.FHexTest = true;
    r.FValueTest = " 0A0B ";
    r.FStartBit = "1";
    r.FNumBits = "4";
    r.FPosBit = "100";
    r.FMnemonic = mnemonic;
    return r;
}

// A disabled rule with the timer fields set, so the written text holds an "N" flag and the timer
// attributes of a downlink rule.
TRuleLoRa downlink(const std::string& port) {
    TRuleLoRa r;
    r.FEnable = false;
    r.FPort = port;
    r.FStartBit = "0";
    r.FNumBits = "8";
    r.FOnChange = true;
    r.FOnTimer = true;
    r.FTime = "5000";
    r.FPosBit = "200";
    r.FMnemonic = "valve";
    return r;
}

// Two devices as the program writes them: texts needing references, non-ASCII, blanks, and empty lists.
LoRaWANDeviceList two_devices() {
    // Only slots 0 and 1 are filled and the rest stay default. Device a's name needs all five XML
    // references. Device b is disabled and has no uplink rules, so its uplink list is written
    // empty.
    LoRaWANDeviceList list;
    TDeviceLoRa& a = list[0];
    a.FDeviceEUI = "0011223344556677";
    a.FJoinEUI = "8899AABBCCDDEEFF";
    a.FDeviceName = "Tank & \"level\" <1> 'x'";
    a.FActMethod = Act_Meth_ABP;
    a.FNetSessKey = "000102030405060708090A0B0C0D0E0F";
    a.FMnemonic = " Füllstand ";
    a.UpLinkRules = {uplink("10", "temp"), uplink("11", "a&b")};
    a.DownLinkRules = {downlink("20")};
    TDeviceLoRa& b = list[1];
    b.FEnable = false;
    b.FDeviceEUI = "8899AABBCCDDEEFF";
    b.DownLinkRules = {downlink("21"), downlink("22")};
    return list;
}

// Replaces only the first occurrence. A missing part marks the test failed but returns the text
// unchanged, so the case still runs.
std::string replaced(std::string text, const std::string& part, const std::string& by) {
    const size_t at = text.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    return at == std::string::npos ? text : text.replace(at, part.size(), by);
}

// What one reader produced. error holds the thrown text and stays empty when the reader did not
// throw.
struct Reading {
    LoRaWANDeviceList list;
    LoRaWANLoadResult result;
    std::optional<std::string> error;
};

} // namespace

TEST_F(LoRaWANGatewayText, ReadsWhatTheDocumentReaderReadsAndLeavesItEveryOtherText) {
    const std::string written = lorawan_gateway_xml(two_devices());
    // Takes the first rule element from "<Rule " up to and including its "/>". For example, "<Rule
    // " at 100 and "/>" at 180 give a length of 180 + 2 - 100 = 82.
    const std::string first_rule = written.substr(written.find("<Rule "), written.find("/>", written.find("<Rule ")) + 2 -
                                                                               written.find("<Rule "));
    std::string many_rules;
    // The loop runs Max_Rules + 1 times. Inserted ahead of the two rules the first device already
    // has, this gives its uplink list Max_Rules + 3 rules.
    for (int i = 0; i <= TDeviceLoRa::Max_Rules; ++i)
        many_rules += first_rule;
    // direct is what the direct reader must return, true when it takes the text. master is the
    // mode passed to every reader and defaults to gateway.
    struct Case {
        const char* name;
        std::string text;
        bool direct;
        bool master = true;
    };
    // The first group must be taken directly. Two devices in end-node mode are left to the
    // document reader. Every later case has something the direct reader must leave to it.
    const Case cases[] = {
        {"as written", written, true},
        {"blanks and comments between elements",
         "\n<!-- head -- note -->\r\n" +
             replaced(replaced(written, "<LoRaWAN_Rules>", "\n\t<LoRaWAN_Rules >\n  <!--<Rule/>-->"), "</LoRaWAN_Device>",
                      "</LoRaWAN_Device\n>\n") + "\n",
         true},
        {"single quotes, a double quote inside", replaced(written, "Port=\"10\"", "Port='1\"0'"), true},
        {"'>' and bytes that are no UTF-8", replaced(written, "Mnemonic=\"temp\"", "Mnemonic=\"t>\xff\xfe\""), true},
        {"a rule with an end tag", replaced(written, "Mnemonic=\"temp\"/>", "Mnemonic=\"temp\" ></Rule >"), true},
        {"flags in other cases and with blanks",
         replaced(replaced(written, "<LoRaWAN_Device Enable=\"N\"", "<LoRaWAN_Device Enable=\"y\""),
                  "HexTest=\"Y\"", "HexTest=\" y \""),
         true},
        {"empty device list", "<LoRaWAN_Gateway><LoRaWAN_Devices_List/></LoRaWAN_Gateway>", true},
        {"end node, one device", written.substr(0, written.find("<LoRaWAN_Device Enable=\"N\"")) +
                                     "</LoRaWAN_Devices_List></LoRaWAN_Gateway>",
         true, false},
        {"end node, two devices", written, false, false},
        {"declaration", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + written, false},
        {"byte order mark", "\xEF\xBB\xBF" + written, false},
        {"doctype", "<!DOCTYPE x>" + written, false},
        {"CDATA in a rule list", replaced(written, "<Rule ", "<![CDATA[x]]><Rule "), false},
        {"tab in a value", replaced(written, "temp", "te\tmp"), false},
        {"line end in a value", replaced(written, "temp", "te\r\nmp"), false},
        {"NUL in a value", replaced(written, "temp", std::string("te\0mp", 5)), false},
        {"character reference", replaced(written, "temp", "&#65;"), false},
        {"unknown reference", replaced(written, "temp", "&nbsp;"), false},
        {"'<' in a value", replaced(written, "temp", "a<b"), false},
        {"attributes in another order", replaced(written, "Port=\"10\" StartTest=\"0\"", "StartTest=\"0\" Port=\"10\""),
         false},
        {"optional attribute missing", replaced(written, " StartTest=\"0\"", ""), false},
        {"attribute twice", replaced(written, "Port=\"10\"", "Port=\"10\" Port=\"12\""), false},
        {"extra attribute", replaced(written, "Mnemonic=\"temp\"", "Mnemonic=\"temp\" Note=\"\""), false},
        {"blank before '='", replaced(written, "Port=\"10\"", "Port =\"10\""), false},
        {"required attribute missing", replaced(written, " PositionBit=\"100\"", ""), false},
        {"device element named otherwise", replaced(written, "<LoRaWAN_Device Enable=\"N\"", "<Device Enable=\"N\""),
         false},
        {"text in an element", replaced(written, "<LoRaWAN_Rules>", "<LoRaWAN_Rules>x"), false},
        {"attribute on the root", replaced(written, "<LoRaWAN_Gateway>", "<LoRaWAN_Gateway v=\"1\">"), false},
        {"element after the root", written + "<x/>", false},
        {"end tag of another element", replaced(written, "</LoRaWAN_Rules>", "</LoRaWAN_Rule>"), false},
        {"cut short", written.substr(0, written.size() / 2), false},
        {"comment not closed", replaced(written, "<LoRaWAN_Rules>", "<LoRaWAN_Rules><!-- x"), false},
        {"rules beyond the table", replaced(written, "<LoRaWAN_UpLink_Rules>", "<LoRaWAN_UpLink_Rules>" + many_rules),
         false},
    };
    // Each case is read by the document reader, with its error caught, then by the direct reader.
    // The results are compared only when the direct reader took the text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = write(c.text);
        Reading document;
        // Both readings start from the same mode_master, so any difference in the result comes
        // from the reading alone.
        document.result.mode_master = c.master;
        try {
            read_lorawan_gateway_document(file, c.master, document.list, document.result);
        } catch (const Error& e) {
            document.error = e.what();
        }
        Reading direct;
        direct.result.mode_master = c.master;
        // ASSERT ends the whole test at the first wrong choice, since the comparisons after it
        // would mean nothing.
        ASSERT_EQ(read_lorawan_gateway_text(c.text, c.master, direct.list, direct.result), c.direct);
        if (c.direct) {
            // A text the direct reader takes must also be one the document reader reads without an
            // error.
            EXPECT_EQ(document.error, std::nullopt);
            EXPECT_EQ(direct.result, document.result);
            EXPECT_TRUE(direct.list == document.list);
        }
        // Loading as a whole reads as the document reader, whichever reader took the file.
        Reading loaded;
        try {
            // The combined load must give the document reader's error text and counts in every
            // case, in both modes.
            load_lorawan_gateway(file, c.master, loaded.list, loaded.result);
        } catch (const Error& e) {
            loaded.error = e.what();
        }
        EXPECT_EQ(loaded.error, document.error);
        EXPECT_EQ(loaded.result, document.result);
        if (c.master) {
            EXPECT_TRUE(loaded.list == document.list);
        }
    }
    // What the document reader takes from the written text, so the comparisons above compare something.
    Reading as_written;
    // No try here, so an error from the document reader fails the test. The equality shows that
    // references, non-ASCII text and blanks survive the write and the read.
    read_lorawan_gateway_document(write(written), true, as_written.list, as_written.result);
    EXPECT_TRUE(as_written.list == two_devices());
}

TEST_F(LoRaWANGatewayText, DevicesKeptAtOpeningTellAChangeAndItsUndo) {
    const std::string written = lorawan_gateway_xml(two_devices());
    struct Case {
        const char* name;
        std::optional<std::string> file; // nothing: no file
        bool master = true;
    };
    // The cases are: the written text unchanged; a copy lacking an optional attribute; one lacking
    // device 2's required DeviceEUI, so reading stops with an error after device 1; no file in
    // either mode; and one end-node device.
    const Case cases[] = {
        {"kept as text", written},
        {"kept as a copy", replaced(written, " StartTest=\"0\"", "")},
        {"read in part", replaced(written, " DeviceEUI=\"8899AABBCCDDEEFF\"", "")},
        {"no file", std::nullopt},
        {"end node, no file", std::nullopt, false},
        {"end node, text", written.substr(0, written.find("<LoRaWAN_Device Enable=\"N\"")) +
                               "</LoRaWAN_Devices_List></LoRaWAN_Gateway>",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Same name as write() uses, so removing it clears the previous case's file. Removing a
        // missing file just returns false.
        const fs::path file = dir_ / "LoRaWAN_Gateway.xml";
        fs::remove(file);
        if (c.file)
            write(*c.file);
        LoRaWANDeviceList list;
        LoRaWANLoadResult result;
        LoRaWANOpenedDevices opened;
        // Errors are swallowed: a reading that stops partway still fills list and opened, and the
        // checks below must hold for it too.
        try {
            load_lorawan_gateway(file, c.master, list, result, opened);
        } catch (const Error&) {
        }
        // The file may change on disk meanwhile: what was opened stays the reference.
        fs::remove(file);
        // Straight after loading, what was kept matches the list, whatever the file held or
        // whether it existed.
        EXPECT_TRUE(opened.same_as(list));
        // Adding a rule counts as a change even before any of its fields is set.
        TRuleLoRa& edited = list[0].DownLinkRules.emplace_back();
        EXPECT_FALSE(opened.same_as(list));
        edited.FPort = "7";
        list[0].DownLinkRules.pop_back();
        // Editing the added rule and then removing it gives back the opened state, so same_as
        // compares content rather than counting edits.
        EXPECT_TRUE(opened.same_as(list));
        // Device 2 is default in the no-file cases, yet toggling its flag is still seen, so
        // devices the file never filled are compared too.
        list[1].FEnable = !list[1].FEnable;
        EXPECT_FALSE(opened.same_as(list));
    }
    // A default opened state matches an empty list.
    EXPECT_TRUE(LoRaWANOpenedDevices{}.same_as(LoRaWANDeviceList{}));
}
