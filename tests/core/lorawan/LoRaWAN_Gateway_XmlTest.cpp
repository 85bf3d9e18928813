/*
 * Tests reading and writing the LoRaWAN XML files. ParGen.xml gives the mode and the RX2 data-rate
 * list. LoRaWAN_Gateway.xml is loaded in gateway or end-node mode into a fixed-size device list
 * and saved back in one exact form. Loading has limits on devices and rules, and the counts past
 * those limits come back as warnings. Errors name the missing element or attribute by its
 * position. Each test gets its own temporary folder from the fixture, and the fixed input and
 * expected output files come from the lorawan test-data folder.
 */
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"

#include "core/common/AtomicFile.h"
#include "core/common/Error.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

using namespace tessera;
namespace fs = std::filesystem;

namespace {

// The lorawan folder of the test data holds read_mixed.xml and saved_mixed.xml.
const fs::path Data = fs::path(TESSERA_TEST_DATA_DIR) / "lorawan";

class LoRaWANGatewayXml : public ::testing::Test {
protected:
    // The same pid-named fresh folder as the other fixtures, cleared before and after each test.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tessera_lorawan_xml_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Takes a file name, since ParGen.xml and LoRaWAN_Gateway.xml are both written here.
    fs::path write(const std::string& name, const std::string& body) const {
        const fs::path path = dir_ / name;
        write_file_atomically(path, body);
        return path;
    }
    fs::path dir_;
};

// The first device of read_mixed.xml as every mode reads it.
TDeviceLoRa mixed_device_1() {
    // Holds the field values after reading, not the file's raw texts: flags are already turned
    // into bools, and the blanks kept in FMnemonic show that text values are not trimmed.
    TDeviceLoRa d;
    d.FEnable = true;
    d.FDeviceEUI = "0011223344556677";
    d.FJoinEUI = "8899AABBCCDDEEFF";
    d.FDeviceName = "Tank & level";
    d.FActMethod = Act_Meth_ABP;
    d.FNetSessKey = "000102030405060708090A0B0C0D0E0F";
    d.FAppSessKey = "101112131415161718191A1B1C1D1E1F";
    d.FDevAdd = "26011BDA";
    d.FClassLoRa = "C";
    d.FDiagTimeOut = "60000";
    d.FRX2Datarate = "SF9BW125";
    d.FMnemonic = " first ";
    TRuleLoRa up1;
    up1.FEnable = true; // " y "
    up1.FPort = "10";
    up1.FStartTest = "0";
    up1.FLenTest = "2";
    up1.FHexTest = true; // "y"
    up1.FValueTest = "0A0B";
    up1.FStartBit = "2";
    up1.FNumBits = "4";
    up1.FPosBit = "100";
    up1.FMnemonic = "temp";
    TRuleLoRa up2;
    up2.FEnable = false;
    up2.FPort = "11";
    up2.FStartBit = "0";
    up2.FNumBits = "1";
    up2.FPosBit = "0";
    d.UpLinkRules = {up1, up2};
    TRuleLoRa down;
    down.FPort = "20";
    down.FStartBit = "0";
    down.FNumBits = "8";
    down.FOnChange = true;
    down.FOnCMD = false;  // "n"
    down.FOnTimer = true; // " Y "
    down.FTime = "5000";
    down.FPosBit = "200";
    down.FMnemonic = "valve";
    d.DownLinkRules = {down};
    return d;
}

// A device element with every attribute and one rule in each list; tests break copies of it.
const std::string Good_Device =
    R"(<LoRaWAN_Device Enable="Y" DeviceEUI="1111111111111111" JoinEUI="J" DeviceName="N" ActivationMethod="M" )"
    R"(NetworkSessionKey="K1" ApplicationSessionKey="K2" ApplicationKey="K3" DeviceAddress="A" Class="A" )"
    R"(DiagTimeOut="0" RX2_Datarate="" Mnemonic="dev"><LoRaWAN_Rules><LoRaWAN_UpLink_Rules>)"
    R"(<Rule Enable="Y" Port="1" StartBit="0" NumberBits="1" PositionBit="0" Mnemonic="u"/></LoRaWAN_UpLink_Rules>)"
    R"(<LoRaWAN_DownLink_Rules><Rule Enable="Y" Port="2" StartBit="0" NumberBits="1" OnChange="N" OnCommand="N" )"
    R"(OnTimer="N" Time="" PositionBit="0" Mnemonic="d"/></LoRaWAN_DownLink_Rules></LoRaWAN_Rules></LoRaWAN_Device>)";

// Wraps device elements in the root and the list element, with no declaration.
std::string gateway_file(const std::string& devices) {
    return "<LoRaWAN_Gateway><LoRaWAN_Devices_List>" + devices + "</LoRaWAN_Devices_List></LoRaWAN_Gateway>";
}

// Erases the first occurrence. If part is absent, the expectation fails and erase at npos throws
// std::out_of_range, which ends the test.
std::string without(std::string text, const std::string& part) {
    const size_t at = text.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    return text.erase(at, part.size());
}

int count(const std::string& text, const std::string& part) {
    int n = 0;
    // The search restarts one past each match, so overlapping matches count: "aa" occurs 3 times
    // in "aaaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

TEST_F(LoRaWANGatewayXml, ModeAndRX2ListFromParGen) {
    struct Case {
        const char* name;
        const char* par_gen; // nullptr: no file
        bool master;
        const char* rx2_first;
        size_t rx2_size;
    };
    // "End Node" is matched without regard to case, but not with a leading blank. A missing file
    // or one that is not XML gives gateway mode. Only the end-node US915 case gives the 7-entry
    // list starting at SF12BW500; every other case gives the 8-entry list.
    const Case cases[] = {
        {"no file", nullptr, true, "SF12BW125", 8},
        {"end node, US915",
         "<Par_Gen><LoRaWAN_Mode>End Node</LoRaWAN_Mode><LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band></Par_Gen>", false,
         "SF12BW500", 7},
        {"mode in other case, declaration first",
         "<?xml version=\"1.0\"?><!--x--><Par_Gen><LoRaWAN_Mode>end NODE</LoRaWAN_Mode></Par_Gen>", false, "SF12BW125",
         8},
        {"mode with a blank", "<Par_Gen><LoRaWAN_Mode> End Node</LoRaWAN_Mode></Par_Gen>", true, "SF12BW125", 8},
        {"gateway, band in other case",
         "<Par_Gen><LoRaWAN_Mode>Gateway</LoRaWAN_Mode><LoRaWAN_RF_Band>us915</LoRaWAN_RF_Band></Par_Gen>", true,
         "SF12BW125", 8},
        {"KR920", "<Par_Gen><LoRaWAN_RF_Band>KR920</LoRaWAN_RF_Band></Par_Gen>", true, "SF12BW125", 8},
        {"not XML", "<Par_Gen><LoRaWAN_Mode>End Node</LoRaWAN_Mode>", true, "SF12BW125", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_ / "ParGen.xml";
        fs::remove(file);
        if (c.par_gen != nullptr)
            write("ParGen.xml", c.par_gen);
        // The mode and the RX2 list are read separately from the same file, so each has its own
        // fallback when the file is missing or broken.
        EXPECT_EQ(Is_a_Master(file), c.master);
        const auto rx2 = read_rx2_list(file);
        // The size is asserted first, so front and back are only taken on a list of the expected
        // length. The last entry is an empty string in every case.
        ASSERT_EQ(rx2.size(), c.rx2_size);
        EXPECT_STREQ(rx2.front(), c.rx2_first);
        EXPECT_STREQ(rx2.back(), "");
    }
}

TEST_F(LoRaWANGatewayXml, GatewayModeReadsEveryAttributeRuleAndSavesTheExactFile) {
    LoRaWANDeviceList list;
    // A leftover in slot 5 shows that loading clears the whole list before it reads, not only the
    // slots it fills.
    list[5].FDeviceEUI = "left over from an earlier opening";
    const LoRaWANLoadResult result = load_lorawan_gateway(Data / "read_mixed.xml", true, list);
    // All three devices of read_mixed.xml are read and none is left out, so there are no warnings.
    EXPECT_EQ(result, (LoRaWANLoadResult{true, 3, 0, 0, 3}));
    EXPECT_TRUE(result.warnings().empty());

    EXPECT_EQ(list[0], mixed_device_1());
    EXPECT_FALSE(list[1].FEnable) << "a device's Enable must be exactly \"Y\"";
    EXPECT_EQ(list[1].FClassLoRa + list[1].FDiagTimeOut + list[1].FRX2Datarate, "");
    ASSERT_EQ(list[1].UpLinkRules.size(), 1u);
    const TRuleLoRa& no_test = list[1].UpLinkRules[0];
    EXPECT_TRUE(no_test.FEnable);
    EXPECT_EQ(no_test.FStartTest + no_test.FLenTest + no_test.FValueTest, "");
    EXPECT_FALSE(no_test.FHexTest);
    EXPECT_TRUE(list[1].DownLinkRules.empty());
    EXPECT_EQ(list[2].FDeviceEUI, "BBBBBBBBBBBBBBBB") << "element names are not checked";
    EXPECT_FALSE(list[2].FEnable);
    // The file has three devices, so slot 3 stays default.
    EXPECT_EQ(list[3], TDeviceLoRa{});
    EXPECT_EQ(list[5], TDeviceLoRa{}) << "loading starts from an empty list";

    const std::string expected = read_file_bytes(Data / "saved_mixed.xml");
    // The output must match saved_mixed.xml byte for byte, which fixes attribute order, flag
    // spelling and references.
    EXPECT_EQ(lorawan_gateway_xml(list), expected);

    // Saving goes to disk byte for byte, and the saved file reads back to the same list.
    const fs::path saved = dir_ / "LoRaWAN_Gateway.xml";
    save_lorawan_gateway(saved, list);
    // Saving writes exactly what lorawan_gateway_xml produces, and reading it back gives the same
    // list.
    EXPECT_EQ(read_file_bytes(saved), expected);
    LoRaWANDeviceList again;
    load_lorawan_gateway(saved, true, again);
    EXPECT_EQ(again, list);
}

TEST_F(LoRaWANGatewayXml, EndNodeModeReadsOnlyTheFirstDevice) {
    LoRaWANDeviceList list;
    const LoRaWANLoadResult result = load_lorawan_gateway(Data / "read_mixed.xml", false, list);
    // The sixth value is the mode: false here. The file has three devices, but only one is read.
    EXPECT_EQ(result, (LoRaWANLoadResult{true, 1, 0, 0, 3, false}));
    EXPECT_EQ(list[0], mixed_device_1());
    // The second device of the file is not read, so slot 1 stays default.
    EXPECT_EQ(list[1], TDeviceLoRa{});
}

TEST_F(LoRaWANGatewayXml, EndNodeDevice1GetsThePresetEUIWhenTheFileBringsNone) {
    struct Case {
        const char* name;
        const char* file; // nullptr: no file
        bool master;
        const char* eui;
    };
    const Case cases[] = {
        {"end node, no file", nullptr, false, End_Node_Device_EUI},
        {"end node, empty device list", "<LoRaWAN_Gateway><LoRaWAN_Devices_List/></LoRaWAN_Gateway>", false,
         End_Node_Device_EUI},
        {"gateway, no file", nullptr, true, ""},
        {"gateway, empty device list", "<LoRaWAN_Gateway><LoRaWAN_Devices_List/></LoRaWAN_Gateway>", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_ / "LoRaWAN_Gateway.xml";
        fs::remove(file);
        if (c.file != nullptr)
            write("LoRaWAN_Gateway.xml", c.file);
        LoRaWANDeviceList list;
        const LoRaWANLoadResult result = load_lorawan_gateway(file, c.master, list);
        // A file with an empty device list counts as found, yet no device is read from it.
        EXPECT_EQ(result.file_found, c.file != nullptr);
        EXPECT_EQ(result.devices_read, 0);
        TDeviceLoRa expected;
        expected.FDeviceEUI = c.eui;
        // Only the EUI is set. Device 1 gets the preset only in end-node mode, whether the file is
        // missing or holds no device.
        EXPECT_EQ(list[0], expected);
        EXPECT_EQ(list[1], TDeviceLoRa{});
    }
    // The preset makes device 1's rules reach the file.
    LoRaWANDeviceList list;
    // none.xml does not exist, so end-node loading leaves device 1 with the preset EUI.
    load_lorawan_gateway(dir_ / "none.xml", false, list);
    list[0].UpLinkRules.emplace_back().FPort = "5";
    // Exactly one rule element is written. Without the preset, the blank EUI would stop the saving
    // before device 1.
    EXPECT_EQ(count(lorawan_gateway_xml(list), "<Rule "), 1);
}

TEST_F(LoRaWANGatewayXml, SavingStopsAtTheFirstDeviceWithoutEUI) {
    LoRaWANDeviceList list;
    list[0].FDeviceEUI = "0000000000000001";
    // An EUI of only blanks and a tab counts as no EUI, so saving stops here. Device 3 is not
    // written, although it has an EUI and a rule.
    list[1].FDeviceEUI = " \t ";
    list[2].FDeviceEUI = "0000000000000003";
    list[2].UpLinkRules.emplace_back();
    const std::string xml = lorawan_gateway_xml(list);
    EXPECT_EQ(count(xml, "<LoRaWAN_Device "), 1);
    EXPECT_EQ(xml.find("0000000000000003"), std::string::npos);
    // Device 1 has no rules, so both of its lists are written as empty elements.
    EXPECT_NE(xml.find("<LoRaWAN_UpLink_Rules/><LoRaWAN_DownLink_Rules/>"), std::string::npos);

    // Even an empty list writes the root, an empty device list and the trailing version comment.
    EXPECT_EQ(lorawan_gateway_xml(LoRaWANDeviceList{}),
              "<LoRaWAN_Gateway><LoRaWAN_Devices_List/></LoRaWAN_Gateway><!--SW_VERSION = 1.000-->");
}

TEST_F(LoRaWANGatewayXml, ReadsUpToTheLimitsAndCountsTheRest) {
    std::string rules;
    // Max_Rules + 2 rules go after the device's own rule, so its uplink list holds Max_Rules + 3
    // rules.
    for (int i = 0; i < TDeviceLoRa::Max_Rules + 2; ++i)
        rules += "<Rule Enable=\"Y\" Port=\"" + std::to_string(i) +
                 "\" StartBit=\"0\" NumberBits=\"1\" PositionBit=\"0\" Mnemonic=\"\"/>";
    std::string big_device = Good_Device;
    big_device.insert(big_device.find("</LoRaWAN_UpLink_Rules>"), rules);
    std::string devices = big_device;
    // Together with the big device there are Size + 3 device elements. With 1000 devices read and
    // 3 left over, that is 1003 elements.
    for (int i = 1; i < LoRaWANDeviceList::Size + 3; ++i)
        devices += Good_Device;
    const fs::path file = write("LoRaWAN_Gateway.xml", gateway_file(devices));

    LoRaWANDeviceList list;
    const LoRaWANLoadResult result = load_lorawan_gateway(file, true, list);
    EXPECT_EQ(result, (LoRaWANLoadResult{true, 1000, 3, 3, 1003}));
    EXPECT_EQ(result.warnings(), (std::vector<LoRaWANFailure>{{Msg_LoRaWAN_Devices_Not_Loaded, {"3"}, {}},
                                                              {Msg_LoRaWAN_Rules_Not_Loaded, {"3"}, {}}}));
    // 1024 rules are kept and 3 dropped. The kept ones are the own rule, with Port 1, followed by
    // inserted ports 0 to 1022.
    ASSERT_EQ(list[0].UpLinkRules.size(), 1024u);
    EXPECT_EQ(list[0].UpLinkRules.back().FPort, "1022"); // the file's own rule comes first
    // The last slot is filled from a copy of Good_Device.
    EXPECT_EQ(list[999].FDeviceEUI, "1111111111111111");

    // End-node mode reads one device: OK keeps only it, which the warnings say at once.
    const LoRaWANLoadResult end_node = load_lorawan_gateway(file, false, list);
    // Only the big first device is read, so its 3 dropped rules are still counted while no device
    // counts as not loaded.
    EXPECT_EQ(end_node, (LoRaWANLoadResult{true, 1, 0, 3, 1003, false}));
    EXPECT_EQ(end_node.warnings(), (std::vector<LoRaWANFailure>{{Msg_LoRaWAN_Rules_Not_Loaded, {"3"}, {}},
                                                                {Msg_LoRaWAN_End_Node_Devices_Ignored, {"1003"}, {}}}));
}

// Device 1 carries Max_Rules + 2 uplink rules, so 2 are dropped. Device 2 lacks DeviceName, which
// stops a gateway-mode reading.
TEST_F(LoRaWANGatewayXml, WhatLiesBeyondTheTablesIsToldAlsoWhenALaterFaultStopsTheReading) {
    std::string rules;
    for (int i = 0; i < TDeviceLoRa::Max_Rules + 1; ++i)
        rules += "<Rule Enable=\"Y\" Port=\"1\" StartBit=\"0\" NumberBits=\"1\" PositionBit=\"0\" Mnemonic=\"\"/>";
    std::string devices = Good_Device;
    devices.insert(devices.find("</LoRaWAN_UpLink_Rules>"), rules);
    std::string broken = Good_Device;
    broken.erase(broken.find("DeviceName=\"N\" "), std::string("DeviceName=\"N\" ").size());
    devices += broken;
    const fs::path file = write("LoRaWAN_Gateway.xml", gateway_file(devices));
    for (bool master : {true, false}) {
        SCOPED_TRACE(master);
        LoRaWANDeviceList list;
        LoRaWANLoadResult result;
        // Only gateway mode reads device 2 and meets the missing attribute. End-node mode stops
        // after device 1 without an error.
        if (master)
            EXPECT_THROW(load_lorawan_gateway(file, master, list, result), Error);
        else
            load_lorawan_gateway(file, master, list, result);
        // The dropped-rule count of device 1 is still reported after the later error. End-node
        // mode adds the ignored-devices warning, naming 2.
        std::vector<LoRaWANFailure> expected{{Msg_LoRaWAN_Rules_Not_Loaded, {"2"}, {}}};
        if (!master)
            expected.push_back({Msg_LoRaWAN_End_Node_Devices_Ignored, {"2"}, {}});
        EXPECT_EQ(result.warnings(), expected);
        // Device 1 keeps a full table of rules in both modes.
        EXPECT_EQ(list[0].UpLinkRules.size(), 1024u);
    }
}

TEST_F(LoRaWANGatewayXml, MissingElementOrAttributeIsNamedAndWhatWasReadStays) {
    struct Case {
        const char* name;
        std::string second_device; // follows one good device
        const char* message;       // the error text after the file name
    };
    // Each message places the fault by 1-based positions: the device element within the list, then
    // the rule element within its list.
    const Case cases[] = {
        {"device attribute", without(Good_Device, R"( JoinEUI="J")"),
         R"(, device element 2 of LoRaWAN_Devices_List: attribute "JoinEUI" is missing)"},
        {"device Mnemonic", without(Good_Device, R"( Mnemonic="dev")"),
         R"(, device element 2 of LoRaWAN_Devices_List: attribute "Mnemonic" is missing)"},
        {"rules element", without(without(Good_Device, "<LoRaWAN_Rules>"), "</LoRaWAN_Rules>"),
         ", device element 2 of LoRaWAN_Devices_List: element LoRaWAN_Rules is missing"},
        {"uplink list", without(without(Good_Device, "<LoRaWAN_UpLink_Rules>"), "</LoRaWAN_UpLink_Rules>"),
         ", device element 2 of LoRaWAN_Devices_List: element LoRaWAN_UpLink_Rules is missing"},
        {"downlink list", without(without(Good_Device, "<LoRaWAN_DownLink_Rules>"), "</LoRaWAN_DownLink_Rules>"),
         ", device element 2 of LoRaWAN_Devices_List: element LoRaWAN_DownLink_Rules is missing"},
        {"uplink Port", without(Good_Device, R"( Port="1")"),
         R"(, device element 2 of LoRaWAN_Devices_List, rule element 1 of LoRaWAN_UpLink_Rules: attribute "Port" is missing)"},
        {"downlink OnTimer", without(Good_Device, R"( OnTimer="N")"),
         R"(, device element 2 of LoRaWAN_Devices_List, rule element 1 of LoRaWAN_DownLink_Rules: attribute "OnTimer" is missing)"},
        {"downlink Time", without(Good_Device, R"( Time="")"),
         R"(, device element 2 of LoRaWAN_Devices_List, rule element 1 of LoRaWAN_DownLink_Rules: attribute "Time" is missing)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good device comes first, so each case also shows what was read before the fault.
        const fs::path file = write("LoRaWAN_Gateway.xml", gateway_file(Good_Device + c.second_device));
        LoRaWANDeviceList list;
        try {
            load_lorawan_gateway(file, true, list);
            // Reached only if loading did not throw.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), "File " + file.string() + c.message);
        }
        EXPECT_EQ(list[0].FMnemonic, "dev");
        EXPECT_EQ(list[0].DownLinkRules.size(), 1u);
        // Even device 2, whose fault stops the reading, keeps its DeviceEUI in every case.
        EXPECT_EQ(list[1].FDeviceEUI, "1111111111111111");
    }
}

TEST_F(LoRaWANGatewayXml, BrokenDocumentIsAnError) {
    struct Case {
        const char* name;
        const char* body;
        const char* message; // part of the error text
    };
    // A wrong root, a missing device list and text that is not XML are each an error in both
    // modes.
    const Case cases[] = {
        {"other root", "<LoRaWAN><LoRaWAN_Devices_List/></LoRaWAN>", ": element LoRaWAN_Gateway is missing"},
        {"no device list", "<LoRaWAN_Gateway/>", ": element LoRaWAN_Devices_List is missing"},
        {"not XML", "<LoRaWAN_Gateway><LoRaWAN_Devices_List>", "is not valid XML"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = write("LoRaWAN_Gateway.xml", c.body);
        for (const bool master : {true, false}) {
            LoRaWANDeviceList list;
            try {
                load_lorawan_gateway(file, master, list);
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                // Only a part of the message is checked, since the full text starts with the file
                // path.
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            }
            // End-node mode keeps its preset, so the rules edited after the error are not lost on saving.
            EXPECT_EQ(list[0].FDeviceEUI, master ? "" : End_Node_Device_EUI);
        }
    }
}

TEST_F(LoRaWANGatewayXml, SaveIntoAMissingFolderThrows) {
    // A save whose folder does not exist throws Error.
    EXPECT_THROW(save_lorawan_gateway(dir_ / "no" / "LoRaWAN_Gateway.xml", LoRaWANDeviceList{}), Error);
}
