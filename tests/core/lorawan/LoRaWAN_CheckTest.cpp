/*
 * Tests Check_Data, which walks the device list in row order and returns the first failed step as
 * a message number, its arguments and the cell at fault. Most cases start from two valid devices
 * and change one field of device 2 or of its second uplink or downlink rule. They then compare the
 * first failure with the expected one, including its English text. Further tests cover which rows
 * are checked at all, the end-node device when the full check is off, the cell each failure points
 * at, and the codes of CheckStringHex.
 */
#include "core/lorawan/LoRaWAN_Check.h"

#include "core/lang/StringTable.h"
#include "core/lorawan/LoRaWAN_Tables.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tessera;

namespace {

// Thirty-two hex digits, the 16-byte length the session keys and the application key must have;
// the same text serves as both ABP session keys.
const std::string Key32 = "000102030405060708090A0B0C0D0E0F";

// Builds the smallest uplink rule that passes: a port, start byte 0 and one byte at position 0.
// The test fields stay at their defaults, and the valid case shows such a rule is not asked for
// any test value.
TRuleLoRa uplink(const char* port) {
    TRuleLoRa r;
    r.FPort = port;
    r.FStartBit = "0";
    r.FNumBits = "1";
    r.FPosBit = "0";
    return r;
}

// The same minimal rule with an empty time; the cases show the time is only checked when FOnTimer
// is set, so this rule still passes.
TRuleLoRa downlink(const char* port) {
    TRuleLoRa r = uplink(port);
    r.FTime = "";
    return r;
}

// Devices 1 and 2 pass every step, each with two rules per list; the cases break device 2 or its rules 2.
LoRaWANDeviceList valid_list() {
    // Only rows 1 and 2 (indices 0 and 1) get a Device EUI; every later row keeps none and so is
    // skipped by the check.
    LoRaWANDeviceList list;
    for (int i : {0, 1}) {
        TDeviceLoRa& d = list[i];
        // Fifteen digits plus the row index give two different 16-digit EUIs.
        d.FDeviceEUI = "001122334455667" + std::to_string(i);
        d.FJoinEUI = "8899AABBCCDDEEFF";
        // ABP makes the check look at the two session keys and not at the application key.
        d.FActMethod = Act_Meth_ABP;
        d.FNetSessKey = Key32;
        d.FAppSessKey = Key32;
        d.FDevAdd = "26011BDA";
        // Zero is the lowest time-out the check allows.
        d.FDiagTimeOut = "0";
        d.UpLinkRules = {uplink("1"), uplink("2")};
        d.DownLinkRules = {downlink("1"), downlink("2")};
    }
    return list;
}

// One edit of device 2 and the first failure it must cause. The edit runs on a fresh valid list,
// so each case sees only its own change.
struct CheckCase {
    const char* name;
    int message; // 0: every check passes
    // Device row first, then the rule number for rule steps, then any limits the text shows, e.g.
    // {"2", "2", "4", "8"} for a Value Test of 4 bytes in 8 hex digits.
    std::vector<std::string> args;
    const char* text; // as the English string table shows it
    // Receives device 2 and its second uplink and downlink rule as references into the list that
    // is then checked.
    std::function<void(TDeviceLoRa& device, TRuleLoRa& up, TRuleLoRa& down)> edit;
};

using D = TDeviceLoRa&;
using R = TRuleLoRa&;

// clang-format off
const CheckCase Cases[] = {
    {"valid", 0, {}, "", [](D, R, R) {}},
    // Device steps 1 to 10.
    {"EUI of 15 digits, device disabled", 5485, {"2"}, "Error Device 2!! Device EUI must have 8 bytes (16 characters)",
     [](D d, R, R) { d.FEnable = false; d.FDeviceEUI = "001122334455667"; }},
    {"EUI in lower case between blanks", 0, {}, "", [](D d, R, R) { d.FDeviceEUI = " 00112233445566aa\t"; }},
    {"EUI with G", 5486, {"2"}, "Error Device 2!! Device EUI must have only valid chatacter (0..9 and A..F)",
     [](D d, R, R) { d.FDeviceEUI = "001122334455667G"; }},
    {"EUI with an inner blank", 5486, {"2"}, "Error Device 2!! Device EUI must have only valid chatacter (0..9 and A..F)",
     [](D d, R, R) { d.FDeviceEUI = "0011223 44556677"; }},
    {"EUI of 16 characters, one not ASCII", 5485, {"2"}, "Error Device 2!! Device EUI must have 8 bytes (16 characters)",
     [](D d, R, R) { d.FDeviceEUI = "00112233445566\xC3\xA4"; }},
    {"Join EUI empty", 5487, {"2"}, "Error Device 2!! Join EUI must have 8 bytes (16 characters)",
     [](D d, R, R) { d.FJoinEUI = ""; }},
    {"Join EUI with a minus", 5488, {"2"}, "Error Device 2!! Join EUI must have only valid chatacter (0..9 and A..F)",
     [](D d, R, R) { d.FJoinEUI = "-899AABBCCDDEEFF"; }},
    {"activation method blank", 5489, {"2"}, "Error Device 2!! Activation Method must be selected",
     [](D d, R, R) { d.FActMethod = "  "; }},
    {"ABP network session key of 31", 5490, {"2"}, "Error Device 2!! Network Session Key must have 16 bytes (32 characters)",
     [](D d, R, R) { d.FNetSessKey.pop_back(); }},
    {"ABP network session key with X", 5491, {"2"}, "Error Device 2!! Network Session Key must have only valid chatacter (0..9 and A..F)",
     [](D d, R, R) { d.FNetSessKey.back() = 'X'; }},
    {"ABP application session key empty", 5492, {"2"}, "Error Device 2!! Application Session Key must have 16 bytes (32 characters)",
     [](D d, R, R) { d.FAppSessKey = ""; }},
    {"ABP application session key with Z", 5493, {"2"}, "Error Device 2!! Application Session Key must have only valid chatacter (0..9 and A..F)",
     [](D d, R, R) { d.FAppSessKey.front() = 'Z'; }},
    {"ABP ignores the application key", 0, {}, "", [](D d, R, R) { d.FAppKey = "junk"; }},
    {"OTAA ignores the session keys", 0, {}, "",
     [](D d, R, R) { d.FActMethod = Act_Meth_OTAA; d.FNetSessKey = d.FAppSessKey = ""; d.FAppKey = Key32; }},
    {"OTAA application key empty", 5494, {"2"}, "Error Device 2!! Application Key must have 16 bytes (32 characters)",
     [](D d, R, R) { d.FActMethod = Act_Meth_OTAA; }},
    {"any other method counts as OTAA", 5495, {"2"}, "Error Device 2!! Application Key must have only valid chatacter (0..9 and A..F)",
     [](D d, R, R) { d.FActMethod = "ABP"; d.FAppKey = std::string(31, '0') + "?"; }},
    {"device address empty", 5496, {"2"}, "Error Device 2!! Device Address must have 4 bytes (8 characters)",
     [](D d, R, R) { d.FDevAdd = ""; }},
    {"device address with a dot", 5514, {"2"}, "Error Device 2!! Device Address must have only valid chatacter (0..9 and A..F)",
     [](D d, R, R) { d.FDevAdd = "26.11BDA"; }},
    {"time-out empty", 5497, {"2"}, "Error Device 2!! Diag. TimeOut must be between 0 and 4294967295 milliseconds",
     [](D d, R, R) { d.FDiagTimeOut = ""; }},
    {"time-out 4294967295", 0, {}, "", [](D d, R, R) { d.FDiagTimeOut = "4294967295"; }},
    {"time-out $FFFFFFFF", 0, {}, "", [](D d, R, R) { d.FDiagTimeOut = "$FFFFFFFF"; }},
    {"time-out 4294967296", 5497, {"2"}, "Error Device 2!! Diag. TimeOut must be between 0 and 4294967295 milliseconds",
     [](D d, R, R) { d.FDiagTimeOut = "4294967296"; }},
    {"time-out -1", 5497, {"2"}, "Error Device 2!! Diag. TimeOut must be between 0 and 4294967295 milliseconds",
     [](D d, R, R) { d.FDiagTimeOut = "-1"; }},
    // Uplink steps U1 to U9.
    {"uplink port 65536", 5498, {"2", "2"}, "Error Device 2, UpLink Rule 2!! Port must be between 0 and 65535",
     [](D, R u, R) { u.FPort = "65536"; }},
    {"disabled uplink rule is not checked", 0, {}, "", [](D, R u, R) { u.FEnable = false; u.FPort = "70000"; u.FNumBits = ""; }},
    {"no test: test fields not checked", 0, {}, "",
     [](D, R u, R) { u.FStartTest = "  "; u.FLenTest = "abc"; u.FHexTest = true; u.FValueTest = "xyz"; }},
    {"start test not a number", 5499, {"2", "2"}, "Error Device 2, UpLink Rule 2!! Start Test must be a valid numeric value",
     [](D, R u, R) { u.FStartTest = "1.5"; }},
    {"len test empty", 5500, {"2", "2"}, "Error Device 2, UpLink Rule 2!! Len Test must be a valid numeric value",
     [](D, R u, R) { u.FStartTest = "0"; }},
    {"hex value of 8 digits for 4 bytes", 0, {}, "",
     [](D, R u, R) { u.FStartTest = "0"; u.FLenTest = "4"; u.FHexTest = true; u.FValueTest = " 0a0b0c0d "; }},
    {"hex value of 6 digits for 4 bytes", 5501, {"2", "2", "4", "8"}, "Error Device 2, UpLink Rule 2!! Value Test must have 4 bytes (8 characters)",
     [](D, R u, R) { u.FStartTest = "0"; u.FLenTest = "4"; u.FHexTest = true; u.FValueTest = "0A0B0C"; }},
    {"hex value with G", 5502, {"2", "2"}, "Error Device 2, UpLink Rule 2!! Value Test must have only valid chatacter (0..9 and A..F)",
     [](D, R u, R) { u.FStartTest = "0"; u.FLenTest = "4"; u.FHexTest = true; u.FValueTest = "0A0B0C0G"; }},
    {"text value of 3 letters", 0, {}, "",
     [](D, R u, R) { u.FStartTest = "0"; u.FLenTest = "3"; u.FValueTest = "abc"; }},
    {"text value of 2 letters and a blank", 0, {}, "",
     [](D, R u, R) { u.FStartTest = "0"; u.FLenTest = "3"; u.FValueTest = "ab "; }},
    {"text value counted in characters", 0, {}, "",
     [](D, R u, R) { u.FStartTest = "0"; u.FLenTest = "3"; u.FValueTest = "\xC3\xA4\xC3\xB6!"; }},
    {"text value of 2 letters", 5503, {"2", "2", "3"}, "Error Device 2, UpLink Rule 2!! Value Test must have 3 characters",
     [](D, R u, R) { u.FStartTest = "0"; u.FLenTest = "3"; u.FValueTest = "ab"; }},
    {"uplink start byte 501", 5504, {"2", "2"}, "Error Device 2, UpLink Rule 2!! Start Byte must be between 0 and 500",
     [](D, R u, R) { u.FStartBit = "501"; }},
    {"uplink number bytes 0", 5505, {"2", "2", "1536"}, "Error Device 2, UpLink Rule 2!! Number Bytes must be between 1 and 1536",
     [](D, R u, R) { u.FNumBits = "0"; }},
    {"uplink position byte 1536", 5506, {"2", "2", "1535"}, "Error Device 2, UpLink Rule 2!! Position Byte must be between 0 and 1535",
     [](D, R u, R) { u.FPosBit = "1536"; }},
    {"uplink 1536 bytes at 0", 0, {}, "", [](D, R u, R) { u.FNumBits = "1536"; u.FPosBit = "0"; }},
    {"uplink 1 byte at 1535", 0, {}, "", [](D, R u, R) { u.FNumBits = "1"; u.FPosBit = "1535"; }},
    {"uplink 2 bytes at 1535", 5507, {"2", "2", "1536"}, "Error Device 2, UpLink Rule 2!! Position Byte plus Number Bytes must be minor of 1536",
     [](D, R u, R) { u.FNumBits = "2"; u.FPosBit = "1535"; }},
    // Downlink steps D1 to D6.
    {"downlink port -1", 5508, {"2", "2"}, "Error Device 2, DownLink Rule 2!! Port must be between 0 and 65535",
     [](D, R, R w) { w.FPort = "-1"; }},
    {"disabled downlink rule is not checked", 0, {}, "", [](D, R, R w) { w.FEnable = false; w.FPort = "x"; }},
    {"downlink start byte empty", 5509, {"2", "2"}, "Error Device 2, DownLink Rule 2!! Start Byte must be between 0 and 500",
     [](D, R, R w) { w.FStartBit = ""; }},
    {"downlink number bytes 1537", 5510, {"2", "2", "1536"}, "Error Device 2, DownLink Rule 2!! Number Bytes must be between 1 and 1536",
     [](D, R, R w) { w.FNumBits = "1537"; }},
    {"time not checked without timer", 0, {}, "", [](D, R, R w) { w.FTime = "abc"; }},
    {"time abc with timer", 5511, {"2", "2"}, "Error Device 2, DownLink Rule 2!! Time must be between 0 and 100000000 milliseconds",
     [](D, R, R w) { w.FOnTimer = true; w.FTime = "abc"; }},
    {"time 100000000 with timer", 0, {}, "", [](D, R, R w) { w.FOnTimer = true; w.FTime = "100000000"; }},
    {"time 100000001 with timer", 5511, {"2", "2"}, "Error Device 2, DownLink Rule 2!! Time must be between 0 and 100000000 milliseconds",
     [](D, R, R w) { w.FOnTimer = true; w.FTime = "100000001"; }},
    {"downlink position byte 1536", 5512, {"2", "2", "1535"}, "Error Device 2, DownLink Rule 2!! Position Byte must be between 0 and 1535",
     [](D, R, R w) { w.FPosBit = "1536"; }},
    {"downlink 2 bytes at 1535", 5513, {"2", "2", "1536"}, "Error Device 2, DownLink Rule 2!! Position Byte plus Number Bytes must be minor of 1536",
     [](D, R, R w) { w.FNumBits = "2"; w.FPosBit = "1535"; }},
    // Order of the steps.
    {"device before its rules", 5496, {"2"}, "Error Device 2!! Device Address must have 4 bytes (8 characters)",
     [](D d, R u, R w) { d.FDevAdd = ""; u.FPort = w.FPort = ""; }},
    {"uplink before downlink", 5498, {"2", "2"}, "Error Device 2, UpLink Rule 2!! Port must be between 0 and 65535",
     [](D, R u, R w) { u.FPort = w.FPort = ""; }},
    {"port before start byte", 5498, {"2", "2"}, "Error Device 2, UpLink Rule 2!! Port must be between 0 and 65535",
     [](D, R u, R) { u.FPort = u.FStartBit = ""; }},
};
// clang-format on

} // namespace

TEST(LoRaWANCheck, EachStepWithItsMessage) {
    StringTable table;
    table.Build_Default_Strings();
    for (const CheckCase& c : Cases) {
        SCOPED_TRACE(c.name);
        LoRaWANDeviceList list = valid_list();
        // Index 1 is row 2 and rule 2 in the messages, which is why every expected argument list
        // starts with "2".
        c.edit(list[1], list[1].UpLinkRules[1], list[1].DownLinkRules[1]);
        // The second argument is true here; EndNodeDevice1KeepsOnlyItsRuleSteps shows what false
        // changes.
        const std::optional<LoRaWANFailure> f = Check_Data(list, true);
        if (c.message == 0) {
            // Google Test builds the streamed message only when the expectation fails, that is
            // when f holds a failure, so format is never called on an empty optional.
            EXPECT_FALSE(f.has_value()) << f->format(table);
            continue;
        }
        // ASSERT returns from the whole test, so one case that finds no failure stops the cases
        // after it.
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->message, c.message);
        EXPECT_EQ(f->args, c.args);
        // format fills the arguments into the English string table's text for the message number.
        EXPECT_EQ(f->format(table), c.text);
    }
}

TEST(LoRaWANCheck, WhichDevicesAreChecked) {
    // An empty list passes, and so does a list whose devices all lack a Device EUI, whatever else they hold.
    LoRaWANDeviceList list;
    // A default list has no Device EUI anywhere and so passes.
    EXPECT_FALSE(Check_Data(list, true));
    // A blank EUI counts as none, so row 4 and its rule of default fields are not checked.
    list[3].FDeviceEUI = "   ";
    list[3].UpLinkRules.push_back(TRuleLoRa{});
    EXPECT_FALSE(Check_Data(list, true));

    // A device without EUI is skipped, the ones after it are still checked; the lowest faulty row wins.
    list = valid_list();
    // Rows 3 and 5 both hold a one-digit EUI and row 4 has none. The failure names row 3 with 5485
    // and the Device EUI cell, with rule index 0 for a device field.
    list[2].FDeviceEUI = "1";
    list[4].FDeviceEUI = "2";
    EXPECT_EQ(Check_Data(list, true), (LoRaWANFailure{5485, {"3"}, {3, LoRaWANPlace::Devices, 0, dev_col::DeviceEUI}}));
    // Row 2 without an EUI is skipped even though its empty address would fail, so row 3 is still
    // the first fault.
    list[1].FDeviceEUI = "";
    list[1].FDevAdd = "";
    EXPECT_EQ(Check_Data(list, true), (LoRaWANFailure{5485, {"3"}, {3, LoRaWANPlace::Devices, 0, dev_col::DeviceEUI}}));
}

// End_Node_Device_EUI in row 1 with every other field empty; the second argument decides whether
// its device fields stop the check.
TEST(LoRaWANCheck, EndNodeDevice1KeepsOnlyItsRuleSteps) {
    LoRaWANDeviceList list;
    list[0].FDeviceEUI = End_Node_Device_EUI; // all the end-node device holds without a file
    // With false, none of the empty device fields is reported and the list passes.
    EXPECT_FALSE(Check_Data(list, false));
    // With true the EUI itself passes and step 2, the empty Join EUI, fails.
    EXPECT_EQ(Check_Data(list, true), (LoRaWANFailure{5487, {"1"}, {1, LoRaWANPlace::Devices, 0, dev_col::JoinEUI}}));

    // Rule steps still run with false: rule 1 of each list passes, and downlink rule 2 fails at
    // its port x.
    list[0].UpLinkRules = {uplink("1")};
    list[0].DownLinkRules = {downlink("1"), downlink("x")};
    EXPECT_EQ(Check_Data(list, false), (LoRaWANFailure{5508, {"1", "2"}, {1, LoRaWANPlace::Downlink, 2, down_col::Port}}));
    list[0].DownLinkRules.pop_back();
    // With the bad downlink rule gone, an empty Number Bytes in uplink rule 1 is the first fault
    // and carries the limit 1536.
    list[0].UpLinkRules[0].FNumBits = "";
    EXPECT_EQ(Check_Data(list, false), (LoRaWANFailure{5505, {"1", "1", "1536"}, {1, LoRaWANPlace::Uplink, 1, up_col::NumberBytes}}));
}

// Each edit breaks one field of device 2 or its rule 2, and the failure's place must name that
// row, table, rule and column.
TEST(LoRaWANCheck, FailureNamesTheCellOfItsField) {
    using P = LoRaWANPlace;
    struct Case {
        const char* name;
        std::function<void(TDeviceLoRa&, TRuleLoRa&, TRuleLoRa&)> edit;
        LoRaWANPlace place;
    };
    // A bad session key points at its own column, and switching to OTAA with no application key
    // points at AppKey. An empty hex Value Test for one byte points at ValueTest, and a position
    // plus number past 1535 points at PositionByte.
    const Case cases[] = {
        {"device EUI", [](D d, R, R) { d.FDeviceEUI = "0011"; }, {2, P::Devices, 0, dev_col::DeviceEUI}},
        {"session key", [](D d, R, R) { d.FAppSessKey = "xyz"; }, {2, P::Devices, 0, dev_col::AppSessKey}},
        {"application key of OTAA", [](D d, R, R) { d.FActMethod = Act_Meth_OTAA; }, {2, P::Devices, 0, dev_col::AppKey}},
        {"time-out", [](D d, R, R) { d.FDiagTimeOut = "-1"; }, {2, P::Devices, 0, dev_col::DiagTimeOut}},
        {"uplink hex value", [](D, R u, R) { u.FStartTest = "0"; u.FLenTest = "1"; u.FHexTest = true; },
         {2, P::Uplink, 2, up_col::ValueTest}},
        {"uplink sum", [](D, R u, R) { u.FNumBits = "2"; u.FPosBit = "1535"; }, {2, P::Uplink, 2, up_col::PositionByte}},
        {"downlink time", [](D, R, R w) { w.FOnTimer = true; w.FTime = ""; }, {2, P::Downlink, 2, down_col::Time}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoRaWANDeviceList list = valid_list();
        c.edit(list[1], list[1].UpLinkRules[1], list[1].DownLinkRules[1]);
        const std::optional<LoRaWANFailure> f = Check_Data(list, true);
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->place, c.place);
    }
}

// CheckStringHex returns 0 when the text, without outer blanks, has the given number of hex digits
// in either case. It returns 1 when the count differs and 2 when a character is not a hex digit.
TEST(LoRaWANCheck, CheckStringHex) {
    struct Case {
        const char* text;
        int64_t length;
        int result;
    };
    // An inner blank counts as a bad character, and a length beyond the range of int still only
    // gives a mismatch.
    const Case cases[] = {
        {"0123456789ABCDEF", 16, 0},
        {" abcdef01 ", 8, 0},
        {"", 0, 0},
        {"ABC", 4, 1},
        {"ABCDE", 4, 1},
        {"ABCG", 4, 2},
        {"AB-C", 4, 2},
        {"AB C", 4, 2},
        {"abc", 2 * 2147483647LL, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CheckStringHex(c.text, c.length), c.result);
    }
}
