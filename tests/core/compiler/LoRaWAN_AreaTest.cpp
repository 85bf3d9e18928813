/*
 * Exercises Read_LoRaWAN_Gateway, which reads a gateway XML file into a TLoRaWAN_Infos of devices,
 * rules and table addresses, plus a list of text lines. Each test builds the XML with the device
 * and uplink helpers and writes it as LoRaWAN_Gateway.xml in a TempDir. It then reads the file
 * back with base address 0x87000, through read_area or a direct call. The checks cover field
 * conversion and fallbacks, gateway versus end-node mode, skipping of disabled entries, the
 * address layout and the messages of errors that stop a read. The last test checks that
 * Store_LoRaWAN_Area gives the same bytes with or without an XML declaration.
 */
#include "core/compiler/LoRaWAN_Area.h"
#include "core/compiler/GeneralBlock.h"

#include "core/common/Error.h"

#include "CompilerTestSupport.h"

#include <gtest/gtest.h>

using namespace tessera;
using compiler_test::TempDir;

namespace {

// The full set of attributes an enabled device must carry in gateway mode; removing any one of
// them stops the read, as the stopping test checks. Its ABP activation and empty session keys are
// the baseline the option and data rate cases start from.
const std::string Device_Attributes =
    R"(DeviceEUI="0004A30B001C0530" JoinEUI="70B3D57ED0000001" DeviceName="Pump" )"
    R"(ActivationMethod="Activation by Personalization [ABP]" NetworkSessionKey="" ApplicationSessionKey="" )"
    R"(ApplicationKey="00112233445566778899AABBCCDDEEFF" DeviceAddress="26011BDA" Mnemonic="")";

// base can be swapped for other attributes or emptied; the end-node test passes an empty base to
// get a device element with none of them.
std::string device(const std::string& extra, const std::string& uplinks = "", const std::string& downlinks = "",
                   const std::string& base = Device_Attributes) {
    // Both rule sections are always emitted, even when empty, because a device lacking
    // LoRaWAN_Rules or either rule list stops the read.
    return "<LoRaWAN_Device " + extra + " " + base + "><LoRaWAN_Rules><LoRaWAN_UpLink_Rules>" + uplinks +
           "</LoRaWAN_UpLink_Rules><LoRaWAN_DownLink_Rules>" + downlinks +
           "</LoRaWAN_DownLink_Rules></LoRaWAN_Rules></LoRaWAN_Device>";
}

std::string uplink(const std::string& attributes) {
    return "<Rule " + attributes + "/>";
}

const std::string Uplink_Base = R"(Enable="Y" Port="10" StartBit="1" NumberBits="2" PositionBit="3" Mnemonic="")";
// Unlike uplinks, a downlink needs OnChange, OnCommand, OnTimer and Time; the stopping test
// removes each one from this set in turn.
const std::string Downlink_Base = R"(Enable="Y" Port="11" StartBit="4" NumberBits="5" OnChange="N" OnCommand="N" )"
                                  R"(OnTimer="N" Time="0" PositionBit="6" Mnemonic="")";

// text receives the second output list of Read_LoRaWAN_Gateway, the one Store_LoRaWAN_Area later
// takes as conf.
struct AreaResult {
    TLoRaWAN_Infos infos;
    std::vector<std::string> text;
};

AreaResult read_area(const std::string& devices, TLoRaWAN_ParGen pg = Default_LoRaWAN_ParGen(),
                     uint8_t header_data_rate = 0) {
    TempDir dir("area");
    // The wrapper supplies the LoRaWAN_Gateway root and LoRaWAN_Devices_List that the reader
    // requires, with the SW_VERSION comment after the root as in written files.
    compiler_test::write_text(dir / "LoRaWAN_Gateway.xml",
                              "<LoRaWAN_Gateway><LoRaWAN_Devices_List>" + devices +
                                  "</LoRaWAN_Devices_List></LoRaWAN_Gateway><!--SW_VERSION = 1.000-->");
    AreaResult r;
    // DataRate is preset because the reader falls back to it for DL_settings when RX2_Datarate is
    // empty or not listed for the band.
    r.infos.DataRate = header_data_rate;
    r.infos.Freq_SubBand = 1;
    // With base 0x87000 the device list lands at 0x87024 and the rule list at 0x895A4, as the
    // Addresses test checks.
    Read_LoRaWAN_Gateway(dir / "LoRaWAN_Gateway.xml", 0x87000, pg, r.infos, r.text);
    return r;
}

// Turns a fixed array into a vector so EXPECT_EQ can compare it with a brace list and print both
// sides.
template <size_t N> std::vector<uint8_t> v(const std::array<uint8_t, N>& a) {
    return {a.begin(), a.end()};
}

} // namespace

TEST(LoRaWAN_Area, GatewayDeviceFields) {
    const AreaResult r =
        read_area(device(R"(Enable="Y" Class="C" DiagTimeOut="4294967295" RX2_Datarate="sf9bw125 ")", "", "",
                         R"(DeviceEUI=" 0004A30B001C0530 " JoinEUI="1C0530" )"
                         R"(DeviceName="A very long device name" )"
                         R"(ActivationMethod=" over-the-air activation [otaa] " )"
                         R"(NetworkSessionKey="01" ApplicationSessionKey="02" )"
                         R"(ApplicationKey="00112233445566778899AABBCCDDEEFF" )"
                         R"(DeviceAddress="26011BDA" Mnemonic="")"));
    ASSERT_EQ(r.infos.Num_Devices, 1u);
    const TLoRaWAN_Device& d = r.infos.Devices_List[0];
    // DevEUI is trimmed and stored in reversed byte order; the six-digit JoinEUI is first
    // zero-padded on the left to 16 digits, so its three given bytes come first after the
    // reversal.
    EXPECT_EQ(v(d.DevEUI), (std::vector<uint8_t>{0x30, 0x05, 0x1C, 0x00, 0x0B, 0xA3, 0x04, 0x00}));
    EXPECT_EQ(v(d.JoinEUI), (std::vector<uint8_t>{0x30, 0x05, 0x1C, 0, 0, 0, 0, 0}));
    // DevNAME keeps only the first 16 characters.
    EXPECT_EQ(std::string(d.DevNAME.begin(), d.DevNAME.end()), "A very long devi");
    // AppKey keeps text order, unlike the EUIs and DeviceAddress; NwkSKey "01" is padded on the
    // left, so it lands in the last byte.
    EXPECT_EQ(d.AppKey[0], 0x00);
    EXPECT_EQ(d.AppKey[1], 0x11);
    EXPECT_EQ(d.AppKey[15], 0xFF);
    EXPECT_EQ(d.NwkSKey[15], 0x01);
    EXPECT_EQ(d.AppSKey[15], 0x02);
    EXPECT_EQ(v(d.DevADDR), (std::vector<uint8_t>{0xDA, 0x1B, 0x01, 0x26}));
    // 0x122 comes with class C and the trimmed, lower-case OTAA text; the next test gets 0x20 for
    // classes A, B, lower-case c and none under the base ABP attributes.
    EXPECT_EQ(d.options, 0x122u);
    // The largest uint32 value is kept as the timeout.
    EXPECT_EQ(d.timeout, 4294967295u);
    // A lower-case RX2_Datarate with a trailing blank still maps to 3, the code DataRate_Code
    // gives SF9BW125 in band 0.
    EXPECT_EQ(d.DL_settings, 3);
}

TEST(LoRaWAN_Area, DeviceOptionsTimeoutAndDataRate) {
    struct Case {
        const char* attributes;
        int32_t band;
        uint32_t options;
        uint32_t timeout;
        uint8_t dl_settings;
    };
    // The header's data rate is 9 in every case; it stands in for a missing or unknown RX2 data rate.
    const Case cases[] = {
        {R"(Class="A")", 0, 0x20, 0, 9},
        {R"(Class="B")", 0, 0x20, 0, 9},
        {R"(Class="c")", 0, 0x20, 0, 9},
        {"", 0, 0x20, 0, 9},
        {R"(DiagTimeOut="2147483648")", 0, 0x20, 2147483648u, 9},
        {R"(DiagTimeOut="$10")", 0, 0x20, 16, 9},
        {R"(DiagTimeOut="10 ")", 0, 0x20, 0, 9},
        {R"(RX2_Datarate="SF7BW250")", 2, 0x20, 0, 9},
        {R"(RX2_Datarate="SF7BW250")", 0, 0x20, 0, 6},
        {R"(RX2_Datarate="SF8BW500")", 1, 0x20, 0, 12},
        {R"(RX2_Datarate="")", 0, 0x20, 0, 9},
    };
    // A $ prefix marks hex, so $10 gives 16, and 2147483648 is kept above the int32 range; a
    // trailing blank makes the timeout 0. SF7BW250 maps to 6 in band 0 but falls back in band 2,
    // and SF8BW500 maps to 12 in band 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        TLoRaWAN_ParGen pg = Default_LoRaWAN_ParGen();
        pg.RF_Band = c.band;
        const AreaResult r = read_area(device(std::string(R"(Enable="Y" )") + c.attributes), pg, 9);
        ASSERT_EQ(r.infos.Devices_List.size(), 1u);
        EXPECT_EQ(r.infos.Devices_List[0].options, c.options);
        EXPECT_EQ(r.infos.Devices_List[0].timeout, c.timeout);
        EXPECT_EQ(r.infos.Devices_List[0].DL_settings, c.dl_settings);
    }
}

TEST(LoRaWAN_Area, UplinkRules) {
    struct Case {
        std::string attributes;
        uint16_t port, start_test, len_test;
        std::vector<uint8_t> test;
    };
    // HexTest accepts Y in any case with blanks around it. An odd-length hex value gains a leading
    // 0, so ABC becomes 0A BC. A non-hex value gives one byte per character, trailing blank
    // included.
    const Case cases[] = {
        {R"(Enable="Y" Port="10" StartTest="2" LenTest="3" HexTest="Y" ValueTest="ABC")", 10, 2, 3, {0x0A, 0xBC}},
        {R"(Enable="Y" Port="10" StartTest="2" LenTest="3" HexTest=" y " ValueTest="ABC")", 10, 2, 3, {0x0A, 0xBC}},
        {R"(Enable="Y" Port="10" StartTest="2" LenTest="3" HexTest="N" ValueTest="ABC")", 10, 2, 3, {0x41, 0x42, 0x43}},
        // The check accepts hexadecimal digits with blanks around them; the blanks are no test bytes.
        {R"(Enable="Y" Port="10" StartTest="0" LenTest="2" HexTest="Y" ValueTest=" 0a1B&#9;")", 10, 0, 2, {0x0A, 0x1B}},
        {R"(Enable="Y" Port="10" StartTest="0" LenTest="3" HexTest="N" ValueTest="AB ")", 10, 0, 3, {0x41, 0x42, 0x20}},
        {R"(Enable="Y" Port="10" ValueTest="AB")", 10, 0xFFFF, 0xFFFF, {0x41, 0x42}},
        {R"(Enable="Y" Port="x" StartTest="" LenTest="-2")", 0xFFFF, 0xFFFF, 0xFFFE, {}},
        {R"(Enable="Y" Port="70000" StartTest="$10")", 70000 & 0xFFFF, 16, 0xFFFF, {}},
    };
    // Absent StartTest and LenTest become 0xFFFF, as do an empty StartTest and Port x. LenTest -2
    // wraps to 0xFFFE, and Port 70000 keeps its low 16 bits, 4464. Without HexTest the value is
    // taken as characters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const AreaResult r = read_area(
            device(R"(Enable="Y")", uplink(c.attributes + R"( StartBit="1" NumberBits="2" PositionBit="3")")));
        ASSERT_EQ(r.infos.Num_Rules, 1u);
        const TLoRaWAN_Rule& rule = r.infos.Rules_List[0];
        EXPECT_EQ(rule.port, c.port);
        EXPECT_EQ(rule.start_test, c.start_test);
        EXPECT_EQ(rule.len_test, c.len_test);
        // data_test yields the test bytes stored in infos for this rule.
        const auto bytes = r.infos.data_test(rule);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), c.test);
        // StartBit, NumberBits and PositionBit of 1, 2 and 3 land in these three fields; an uplink
        // gets options 0 and no poll time.
        EXPECT_EQ(rule.byte_offset_frame, 1);
        EXPECT_EQ(rule.num_bytes, 2);
        EXPECT_EQ(rule.byte_offset_memory, 3);
        EXPECT_EQ(rule.options, 0);
        EXPECT_EQ(rule.time_poll, 0u);
    }
}

TEST(LoRaWAN_Area, DownlinkRules) {
    struct Case {
        const char* flags;
        uint16_t options;
        uint32_t time_poll;
    };
    // Each expected value keeps 0x08. OnChange alone adds 0x01 and OnCommand alone adds 0x02, each
    // with blanks and lower case accepted, and all three flags give 0x0F. A non-numeric Time
    // becomes 0.
    const Case cases[] = {
        {R"(OnChange="Y" OnCommand="N" OnTimer="N" Time="100")", 0x09, 100},
        {R"(OnChange="n" OnCommand=" y" OnTimer="N" Time="x")", 0x0A, 0},
        {R"(OnChange="Y" OnCommand="Y" OnTimer="Y" Time="100000000")", 0x0F, 100000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const AreaResult r =
            read_area(device(R"(Enable="Y")", "",
                             std::string(R"(<Rule Enable="Y" Port="11" StartBit="4" NumberBits="5" PositionBit="6" )") +
                                 c.flags + "/>"));
        ASSERT_EQ(r.infos.Num_Rules, 1u);
        const TLoRaWAN_Rule& rule = r.infos.Rules_List[0];
        EXPECT_EQ(rule.options, c.options);
        EXPECT_EQ(rule.time_poll, c.time_poll);
        EXPECT_EQ(rule.port, 11);
        EXPECT_EQ(rule.byte_offset_frame, 4);
        EXPECT_EQ(rule.num_bytes, 5);
        EXPECT_EQ(rule.byte_offset_memory, 6);
        // A downlink carries no test, so these are 0 rather than the 0xFFFF an uplink gets when
        // they are absent.
        EXPECT_EQ(rule.start_test, 0);
        EXPECT_EQ(rule.len_test, 0);
        EXPECT_EQ(rule.data_test_length, 0u);
    }
}

TEST(LoRaWAN_Area, DisabledDevicesAndRulesInGatewayMode) {
    const std::string up = uplink(Uplink_Base);
    const AreaResult r = read_area(
        device(R"(Enable="Y")", up + uplink(R"(Enable=" n " Port="99")")) + device(R"(Enable="y")", up) +
        "<!-- comment -->" +
        device(R"(Enable="Y")", uplink(R"(Enable=" y " Port="20" StartBit="1" NumberBits="2" PositionBit="3")"),
               "<Rule " + Downlink_Base + "/>"));
    // Of three device elements only the two whose Enable is an upper-case Y count, while a rule's
    // Enable accepts blanks and lower case. The comment node between devices is ignored.
    EXPECT_EQ(r.infos.Num_Devices, 2u);
    ASSERT_EQ(r.infos.Num_Rules, 3u);
    // num_device indexes the counted devices, so the third element is device 1, and its uplink is
    // listed before its downlink.
    EXPECT_EQ(r.infos.Rules_List[0].num_device, 0);
    EXPECT_EQ(r.infos.Rules_List[1].num_device, 1);
    EXPECT_EQ(r.infos.Rules_List[1].port, 20);
    EXPECT_EQ(r.infos.Rules_List[2].num_device, 1);
    EXPECT_EQ(r.infos.Rules_List[2].options, Rule_Downlink);
}

TEST(LoRaWAN_Area, EndNodeCompilesEveryDeviceWithTheNodeIdentity) {
    TLoRaWAN_ParGen pg = Default_LoRaWAN_ParGen();
    pg.ModeMaster = false;
    pg.LoRaWAN_Class = 2;
    pg.Activation_method = 1;
    pg.JoinEUI = {1, 2, 3, 4, 5, 6, 7, 8};
    pg.AppKey[3] = 0x33;
    pg.NwkSKey[4] = 0x44;
    pg.AppSKey[5] = 0x55;
    pg.Dev_Address = {0xDA, 0x1B, 0x01, 0x26};
    // In end-node mode the device attributes are not read, so a device element without them compiles.
    const AreaResult r = read_area(
        device(R"(Enable="N" Class="A" RX2_Datarate="SF9BW125")", uplink(Uplink_Base)) + device("", "", "", ""), pg, 5);
    // Both devices count, the disabled one too. Each takes its identity from pg: zero DevEUI and
    // name, no timeout, DL_settings 0 despite header rate 5 and options 0x122 for class 2 with
    // activation method 1.
    ASSERT_EQ(r.infos.Num_Devices, 2u);
    for (const TLoRaWAN_Device& d : r.infos.Devices_List) {
        EXPECT_EQ(d.options, 0x122u);
        EXPECT_EQ(d.DevEUI, (std::array<uint8_t, 8>{}));
        EXPECT_EQ(d.JoinEUI, pg.JoinEUI);
        EXPECT_EQ(d.DevNAME, (std::array<uint8_t, 16>{}));
        EXPECT_EQ(d.AppKey, pg.AppKey);
        EXPECT_EQ(d.NwkSKey, pg.NwkSKey);
        EXPECT_EQ(d.AppSKey, pg.AppSKey);
        EXPECT_EQ(d.DevADDR, pg.Dev_Address);
        EXPECT_EQ(d.timeout, 0u);
        EXPECT_EQ(d.DL_settings, 0);
    }
    // The uplink of the disabled device is still read in this mode.
    EXPECT_EQ(r.infos.Num_Rules, 1u);
}

TEST(LoRaWAN_Area, Addresses) {
    std::string hundred;
    for (int i = 0; i < 100; ++i)
        hundred += device(R"(Enable="Y")");
    struct Case {
        const char* name;
        std::string devices;
        uint32_t dev_list, rule_list, conf_file;
        std::vector<uint32_t> test_addresses;
    };
    const std::string test_rule =
        uplink(R"(Enable="Y" Port="1" ValueTest="ABCD" StartBit="0" NumberBits="1" PositionBit="0")");
    const std::string empty_test =
        uplink(R"(Enable="Y" Port="1" ValueTest="" StartBit="0" NumberBits="1" PositionBit="0")");
    // The device table reserves 100 slots of 96 bytes: 0x895A4 - 0x87024 = 0x2580 = 9600 = 100 ×
    // 96, so a 101st device moves the rule list by 96. Rules take 24 bytes each, with their test
    // bytes after the table. With three rules the first test starts at +72, and its four bytes
    // push the next to +76. The empty test adds nothing, and the last four end at +80, where the
    // configuration file begins.
    const Case cases[] = {
        {"no devices", "", 0x87024, 0x895A4, 0x895A4, {}},
        {"100 devices", hundred, 0x87024, 0x895A4, 0x895A4, {}},
        {"101 devices", hundred + device(R"(Enable="Y")"), 0x87024, 0x895A4 + 96, 0x895A4 + 96, {}},
        {"test bytes after the rules",
         device(R"(Enable="Y")", test_rule + empty_test + test_rule),
         0x87024,
         0x895A4,
         0x895A4 + 3 * 24 + 8,
         {0x895A4 + 72, 0x895A4 + 76, 0x895A4 + 76}},
        {"empty test value last",
         device(R"(Enable="Y")", test_rule + empty_test),
         0x87024,
         0x895A4,
         0x895A4 + 48 + 4,
         {0x895A4 + 48, 0x895A4 + 52}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AreaResult r = read_area(c.devices);
        EXPECT_EQ(r.infos.Address_DevList, c.dev_list);
        EXPECT_EQ(r.infos.Address_RuleList, c.rule_list);
        EXPECT_EQ(r.infos.Address_ConfFile, c.conf_file);
        std::vector<uint32_t> addresses;
        for (const TLoRaWAN_Rule& rule : r.infos.Rules_List)
            addresses.push_back(rule.data_test_add);
        EXPECT_EQ(addresses, c.test_addresses);
    }
}

TEST(LoRaWAN_Area, MissingFileStillBuildsAddressesAndText) {
    TempDir dir("area_missing");
    TLoRaWAN_Infos infos;
    std::vector<std::string> text{"stale"};
    Read_LoRaWAN_Gateway(dir / "LoRaWAN_Gateway.xml", 0x87000, Default_LoRaWAN_ParGen(), infos, text);
    // A missing file is not an error: the addresses still come out as for an empty list.
    EXPECT_EQ(infos.Num_Devices, 0u);
    EXPECT_EQ(infos.Address_RuleList, 0x895A4u);
    EXPECT_EQ(infos.Address_ConfFile, 0x895A4u);
    EXPECT_FALSE(text.empty());
    // The earlier contents of text do not remain at its front.
    EXPECT_NE(text.front(), "stale");
}

TEST(LoRaWAN_Area, StoppingCasesNameFileElementAndAttribute) {
    const auto without = [](std::string text, const std::string& attribute) {
        // Removes the blank, the name and the quoted value; callers prefix a blank so the first
        // attribute of a list can be removed too.
        const size_t at = text.find(" " + attribute + "=\"");
        const size_t end = text.find('"', text.find('"', at) + 1);
        return text.erase(at, end - at + 1);
    };
    const auto with_value = [](std::string text, const std::string& attribute, const std::string& value) {
        // Replaces only the quoted value of the first match, keeping the name and quotes.
        const size_t first = text.find(attribute + "=\"") + attribute.size() + 2;
        return text.replace(first, text.find('"', first) - first, value);
    };
    const std::string up = R"(Enable="Y" Port="1" StartBit="1" NumberBits="2" PositionBit="3")";
    struct Case {
        std::string document;
        std::vector<std::string> expected;
    };
    // Each expected part is a substring the message must contain; structural faults are named by
    // the missing tag and, in the cases listed, by the device's position counted from one.
    std::vector<Case> cases = {
        {"<Other/>", {"LoRaWAN_Gateway"}},
        {"<LoRaWAN_Gateway/>", {"LoRaWAN_Devices_List"}},
        {R"(<LoRaWAN_Gateway><LoRaWAN_Devices_List><LoRaWAN_Device Enable="Y" )" + Device_Attributes +
             "/></LoRaWAN_Devices_List></LoRaWAN_Gateway>",
         {"device element 1", "LoRaWAN_Rules"}},
        {R"(<LoRaWAN_Gateway><LoRaWAN_Devices_List><LoRaWAN_Device Enable="Y" )" + Device_Attributes +
             "><LoRaWAN_Rules><LoRaWAN_UpLink_Rules/></LoRaWAN_Rules></LoRaWAN_Device></LoRaWAN_Devices_List>"
             "</LoRaWAN_Gateway>",
         {"device element 1", "LoRaWAN_DownLink_Rules"}},
        {R"(<LoRaWAN_Gateway><LoRaWAN_Devices_List><LoRaWAN_Device Enable="Y" )" + Device_Attributes +
             "><LoRaWAN_Rules><LoRaWAN_DownLink_Rules/></LoRaWAN_Rules></LoRaWAN_Device></LoRaWAN_Devices_List>"
             "</LoRaWAN_Gateway>",
         {"LoRaWAN_UpLink_Rules"}},
        {"<LoRaWAN_Gateway><LoRaWAN_Devices_List><LoRaWAN_Device>", {"not valid XML"}},
    };
    // Each attribute is removed from the second device only, so the message must report device
    // element 2.
    for (const char* attribute : {"DeviceEUI", "JoinEUI", "DeviceName", "ActivationMethod", "NetworkSessionKey",
                                  "ApplicationSessionKey", "ApplicationKey", "DeviceAddress"})
        cases.push_back({"<LoRaWAN_Gateway><LoRaWAN_Devices_List>" + device(R"(Enable="Y")") +
                             device(R"(Enable="Y")", "", "", without(" " + Device_Attributes, attribute)) +
                             "</LoRaWAN_Devices_List></LoRaWAN_Gateway>",
                         {"device element 2", std::string("\"") + attribute + "\" is missing"}});
    // Missing uplink attributes are checked on the second rule, which the message names by its
    // position in LoRaWAN_UpLink_Rules.
    for (const char* attribute : {"Enable", "Port", "StartBit", "NumberBits", "PositionBit"})
        cases.push_back({"<LoRaWAN_Gateway><LoRaWAN_Devices_List>" +
                             device(R"(Enable="Y")", uplink(up) + uplink(without(" " + up, attribute))) +
                             "</LoRaWAN_Devices_List></LoRaWAN_Gateway>",
                         {"device element 1", "rule element 2 of LoRaWAN_UpLink_Rules",
                          std::string("\"") + attribute + "\" is missing"}});
    // A fractional bit value stops the read and is quoted, whereas UplinkRules shows a non-numeric
    // uplink Port falling back to 0xFFFF.
    for (const char* attribute : {"StartBit", "NumberBits", "PositionBit"})
        cases.push_back({"<LoRaWAN_Gateway><LoRaWAN_Devices_List>" +
                             device(R"(Enable="Y")", uplink(with_value(up, attribute, "1.5"))) +
                             "</LoRaWAN_Devices_List></LoRaWAN_Gateway>",
                         {std::string("\"") + attribute + "\" is not an integer: \"1.5\""}});
    // Every downlink attribute is required to be present, although a present Time of x is read as
    // 0, as DownlinkRules shows.
    for (const char* attribute :
         {"Enable", "Port", "StartBit", "NumberBits", "OnChange", "OnCommand", "OnTimer", "Time", "PositionBit"})
        cases.push_back(
            {"<LoRaWAN_Gateway><LoRaWAN_Devices_List>" +
                 device(R"(Enable="Y")", "", "<Rule " + without(" " + Downlink_Base, attribute) + "/>") +
                 "</LoRaWAN_Devices_List></LoRaWAN_Gateway>",
             {"rule element 1 of LoRaWAN_DownLink_Rules", std::string("\"") + attribute + "\" is missing"}});
    // Downlink Port is checked as an integer, unlike uplink Port.
    for (const char* attribute : {"Port", "StartBit", "NumberBits", "PositionBit"})
        cases.push_back(
            {"<LoRaWAN_Gateway><LoRaWAN_Devices_List>" +
                 device(R"(Enable="Y")", "", "<Rule " + with_value(Downlink_Base, attribute, "abc") + "/>") +
                 "</LoRaWAN_Devices_List></LoRaWAN_Gateway>",
             {std::string("\"") + attribute + "\" is not an integer: \"abc\""}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        TempDir dir("area_stop");
        compiler_test::write_text(dir / "LoRaWAN_Gateway.xml", c.document);
        TLoRaWAN_Infos infos;
        std::vector<std::string> text;
        try {
            Read_LoRaWAN_Gateway(dir / "LoRaWAN_Gateway.xml", 0x87000, Default_LoRaWAN_ParGen(), infos, text);
            // Reached only if the read returns normally, which every case here counts as a
            // failure.
            ADD_FAILURE() << "expected an error";
        } catch (const Error& e) {
            const std::string what = e.what();
            // Every message must name the file as well as the expected parts.
            EXPECT_NE(what.find("LoRaWAN_Gateway.xml"), std::string::npos) << what;
            for (const std::string& part : c.expected)
                EXPECT_NE(what.find(part), std::string::npos) << what << " lacks " << part;
        }
    }
}

TEST(LoRaWAN_Area, DisabledDevicesAndRulesAreNotChecked) {
    // A disabled device is neither checked nor counted, so the bare element passes; disabled rules
    // in an enabled device are skipped too, even with no Port or with Port x.
    const AreaResult r = read_area("<LoRaWAN_Device Enable=\"N\"/>" +
                                   device(R"(Enable="Y")", uplink(R"(Enable="N")"), R"(<Rule Enable="N" Port="x"/>)"));
    EXPECT_EQ(r.infos.Num_Devices, 1u);
    EXPECT_EQ(r.infos.Num_Rules, 0u);
}

namespace {

// Elements with every attribute in the order the program writes them: such a file is read without a document.
std::string written_device(const std::string& enable, const std::string& name, const std::string& uplinks,
                           const std::string& downlinks = "", const std::string& options = "") {
    // JoinEUI is single-quoted with blanks and lower-case digits, and a newline precedes
    // LoRaWAN_Rules, so both ways of reading must agree on these. options replaces the whole
    // Class, DiagTimeOut and RX2_Datarate group.
    return "<LoRaWAN_Device Enable=\"" + enable +
           R"(" DeviceEUI="0004A30B001C0530" JoinEUI=' 70b3d57ed0000001 ' DeviceName=")" + name +
           R"(" ActivationMethod=" over-the-air activation [otaa] " NetworkSessionKey="" ApplicationSessionKey="")"
           R"( ApplicationKey="00112233445566778899AABBCCDDEEFF" DeviceAddress="26011BDA" )" +
           (options.empty() ? R"(Class="C" DiagTimeOut="4294967295" RX2_Datarate="SF10BW125")" : options) +
           R"( Mnemonic="m">)"
           "\n  <LoRaWAN_Rules><LoRaWAN_UpLink_Rules>" +
           uplinks + "</LoRaWAN_UpLink_Rules><LoRaWAN_DownLink_Rules>" + downlinks +
           "</LoRaWAN_DownLink_Rules></LoRaWAN_Rules></LoRaWAN_Device>";
}

std::string written_uplink(const std::string& enable, const std::string& hex, const std::string& value,
                           const std::string& start_bit = "2") {
    // LenTest is empty and Mnemonic holds an entity; start_bit lets the bad-number case put a
    // non-integer into StartBit.
    return "<Rule Enable=\"" + enable + R"(" Port="7" StartTest="1" LenTest="" HexTest=")" + hex + "\" ValueTest=\"" +
           value + "\" StartBit=\"" + start_bit + R"(" NumberBits="4" PositionBit="5" Mnemonic="up &amp; down"/>)";
}

std::string written_downlink(const std::string& enable, const std::string& on_change) {
    // Closed with an explicit end tag rather than a self-closing one.
    return "<Rule Enable=\"" + enable + R"(" Port="8" StartBit="1" NumberBits="2" OnChange=")" + on_change +
           R"(" OnCommand=" y" OnTimer="n" Time="1000" PositionBit="3" Mnemonic=""></Rule>)";
}

} // namespace

// The same file read through a document (a declaration in front is all it takes) must compile to the same bytes
// or stop with the same message.
TEST(LoRaWAN_Area, TheWrittenShapeCompilesAsThroughADocument) {
    std::string many;
    for (int i = 0; i < 1100; ++i) // more than a rule table holds
        many += written_uplink("Y", "N", std::to_string(i));
    // Mixes entities in the device name, blanks and case in Enable and HexTest, a comment and a
    // tab between rules, a disabled rule and a value holding an entity; the lower-case y device is
    // left out in gateway mode.
    const std::string mixed =
        written_device("Y", "A &amp; B &lt;1&gt; &quot;x&quot; &apos;'",
                       written_uplink(" y ", "y", " 0a1B ") + "\n<!-- a note -->\t" + written_uplink("N", "Y", "zz") +
                           written_uplink("Y", "N", "abc&gt;"),
                       written_downlink("Y", "Y") + written_downlink(" n", "N")) +
        written_device("y", "skipped in gateway mode", written_uplink("Y", "N", "")) +
        written_device("Y", "Third", "", "", R"(Class="A" DiagTimeOut="60" RX2_Datarate="SF12BW125")");
    TLoRaWAN_ParGen end_node = Default_LoRaWAN_ParGen();
    end_node.ModeMaster = false;
    struct Case {
        const char* name;
        std::string devices;
        TLoRaWAN_ParGen pg;
    } cases[] = {
        {"mixed values", mixed, Default_LoRaWAN_ParGen()},
        {"end node", written_device("N", "Node", written_uplink("Y", "Y", "01"), written_downlink("Y", "N")), end_node},
        {"end node with more devices", mixed, end_node},
        {"rules beyond a table", written_device("Y", "Many", many, ""), Default_LoRaWAN_ParGen()},
        {"bad number", written_device("Y", "D", "") + written_device("Y", "E", written_uplink("Y", "N", "", "x")),
         Default_LoRaWAN_ParGen()},
        {"no devices", "", Default_LoRaWAN_ParGen()},
    };
    TempDir dir("written_shape");
    const std::filesystem::path file = dir / "LoRaWAN_Gateway.xml";
    // Turns either outcome into one string, the stored area or the error message prefixed with
    // "stopped: ", so a compiled file and a stopped one compare alike.
    const auto compile = [&](const std::string& text, const TLoRaWAN_ParGen& pg) {
        compiler_test::write_text(file, text);
        try {
            TLoRaWAN_Infos infos;
            infos.Freq_SubBand = 1;
            std::vector<std::string> conf;
            Read_LoRaWAN_Gateway(file, 0x87000, pg, infos, conf);
            // The buffer is sized by LoRaWAN_Area_Size for the same infos and text, and the store
            // starts at offset 0, so the string is exactly the area.
            std::vector<uint8_t> bytes(LoRaWAN_Area_Size(infos, conf));
            Store_LoRaWAN_Area(infos, conf, 0, bytes);
            return std::string(bytes.begin(), bytes.end());
        } catch (const Error& e) {
            return std::string("stopped: ") + e.what();
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = "<LoRaWAN_Gateway>\n<LoRaWAN_Devices_List>" + c.devices +
                                 "</LoRaWAN_Devices_List></LoRaWAN_Gateway><!--SW_VERSION = 1.000-->\n";
        const std::string direct = compile(text, c.pg);
        // The XML declaration in front is the only difference between the two reads.
        EXPECT_EQ(direct, compile("<?xml version=\"1.0\"?>" + text, c.pg));
        // Only the bad StartBit stops; 1100 rules and an empty device list both compile.
        EXPECT_EQ(direct.starts_with("stopped: "), std::string(c.name) == "bad number") << direct;
    }
}
