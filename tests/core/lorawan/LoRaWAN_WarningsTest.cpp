/*
 * Checks LoRaWAN_Warnings on a device list in master mode for four problems: a Device EUI used
 * twice, a Device Address shared by two ABP devices, a Device Name longer than 16 characters, and
 * uplink rules of different devices writing the same bytes. Each RowWarning names its table,
 * owner, row and column, and formatting it with the default English strings gives the message
 * compared here. Cases start from three_devices and change only what their title names. End-node
 * mode gives no warnings at all.
 */
#include "core/lorawan/LoRaWAN_Warnings.h"

#include "core/lang/StringTable.h"
#include "core/lorawan/LoRaWAN_Tables.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tessera;

namespace {

// The table is built once, on the first call, and shared by all tests in this file.
// Build_Default_Strings fills in the English texts the expected messages are written in.
const StringTable& english() {
    static const StringTable table = [] {
        StringTable t;
        t.Build_Default_Strings();
        return t;
    }();
    return table;
}

// Every device gets the same Join EUI and name, so only the EUI, the address and the activation
// method tell devices apart.
TDeviceLoRa device(const std::string& eui, const std::string& address, bool otaa) {
    TDeviceLoRa d;
    d.FDeviceEUI = eui;
    d.FJoinEUI = "70B3D57ED0000000";
    d.FDeviceName = "Sensor";
    d.FActMethod = otaa ? Act_Meth_OTAA : Act_Meth_ABP;
    d.FDevAdd = address;
    return d;
}

// A rule writes bytes FPosBit to FPosBit + FNumBits - 1: position "7" with count "2" is reported
// as "Position Byte 7 to 8".
TRuleLoRa uplink(const std::string& position, const std::string& count, bool enabled = true) {
    TRuleLoRa r;
    r.FEnable = enabled;
    r.FPort = "1";
    r.FStartBit = "0";
    r.FPosBit = position;
    r.FNumBits = count;
    return r;
}

// Three ABP devices with distinct identities, uplink rules on distinct bytes.
LoRaWANDeviceList three_devices() {
    LoRaWANDeviceList list;
    list[0] = device("0004A30B001C0530", "26011BDA", false);
    list[1] = device("0004A30B001C0531", "26011BDB", false);
    list[2] = device("0004A30B001C0532", "26011BDC", false);
    list[0].UpLinkRules = {uplink("0", "4")};
    list[1].UpLinkRules = {uplink("4", "4")};
    // The three ranges are bytes 0-3, 4-7 and 8-11, touching but never sharing a byte, so the
    // unedited list gives no warning.
    list[2].UpLinkRules = {uplink("8", "4")};
    return list;
}

std::vector<std::string> shown(const std::vector<RowWarning>& warnings) {
    std::vector<std::string> out;
    for (const RowWarning& w : warnings)
        out.push_back(w.format(english()));
    return out;
}

} // namespace

TEST(LoRaWAN_Warnings, BetweenDevicesAndTheirRules) {
    struct Case {
        const char* name;
        std::function<void(LoRaWANDeviceList&)> edit;
        std::vector<std::string> expected;
    };
    // The EUI " 0004a30b001c0530 " matches device 1's once case and blanks are ignored. The
    // message quotes it in lowercase without the blanks and puts the warning on the later device,
    // 3. In the byte case, device 3's rule 2 shares only byte 7 with device 2's bytes 4-7, yet the
    // message gives the warned rule's whole range, 7 to 8.
    const Case cases[] = {
        {"distinct devices", [](LoRaWANDeviceList&) {}, {}},
        {"same EUI, other case and blanks",
         [](LoRaWANDeviceList& l) { l[2].FDeviceEUI = " 0004a30b001c0530 "; },
         {"Warning Device 3!! Device EUI 0004a30b001c0530 is also used by Device 1"}},
        {"same EUI on a disabled device",
         [](LoRaWANDeviceList& l) {
             l[2].FDeviceEUI = l[0].FDeviceEUI;
             l[2].FEnable = false;
         },
         {}},
        {"same EUI after the first empty EUI (not saved)",
         [](LoRaWANDeviceList& l) {
             // Device 2's EUI is only a blank, so the list ends there and device 3's repeat of
             // device 1's EUI is never checked.
             l[1].FDeviceEUI = " ";
             l[2].FDeviceEUI = l[0].FDeviceEUI;
         },
         {}},
        {"same address on two ABP devices",
         [](LoRaWANDeviceList& l) { l[1].FDevAdd = "26011bda"; },
         {"Warning Device 2!! Device Address 26011bda is also used by Device 1"}},
        {"same address, one device OTAA",
         [](LoRaWANDeviceList& l) {
             l[1].FDevAdd = l[0].FDevAdd;
             l[1].FActMethod = Act_Meth_OTAA;
         },
         {}},
        {"OTAA devices sharing an empty address",
         [](LoRaWANDeviceList& l) {
             for (int i = 0; i < 3; ++i) {
                 l[i].FActMethod = Act_Meth_OTAA;
                 l[i].FDevAdd = "";
             }
         },
         {}},
        {"name of 17 characters; 16 with multi-byte letters are kept",
         [](LoRaWANDeviceList& l) {
             // "Temperatur-Fühler" has 17 characters in 18 bytes and "Temperatur-Fühle" has 16
             // characters in 17 bytes. Only the first is warned, so the limit counts characters,
             // not bytes.
             l[0].FDeviceName = "Temperatur-Fühler";
             l[1].FDeviceName = "Temperatur-Fühle";
         },
         {"Warning Device 1!! Device Name has 17 characters: the converter keeps only the first 16"}},
        {"uplink rules of two devices overlapping by one byte",
         [](LoRaWANDeviceList& l) { l[2].UpLinkRules = {uplink("12", "2"), uplink("7", "2")}; },
         {"Warning Device 3, UpLink Rule 2!! Position Byte 7 to 8 is also written by Device 2, UpLink Rule 1"}},
        {"rules of one device on the same bytes",
         [](LoRaWANDeviceList& l) { l[0].UpLinkRules.push_back(uplink("2", "2")); },
         {}},
        {"overlap with a disabled rule or a disabled device",
         [](LoRaWANDeviceList& l) {
             // Device 2's rule is disabled and device 3 is disabled, so neither range counts even
             // though both cover device 1's bytes 0-3.
             l[1].UpLinkRules = {uplink("0", "4", false)};
             l[2].UpLinkRules = {uplink("0", "4")};
             l[2].FEnable = false;
         },
         {}},
        {"another device found behind the same device's earlier rule",
         [](LoRaWANDeviceList& l) {
             // Devices 2 and 3 each write bytes 0-1, inside device 1's 0-3. Each gets one warning
             // naming device 1's rule, and device 3's warning names device 1 rather than device 2.
             l[1].UpLinkRules = {uplink("0", "2")};
             l[2].UpLinkRules = {uplink("0", "2")};
         },
         {"Warning Device 2, UpLink Rule 1!! Position Byte 0 to 1 is also written by Device 1, UpLink Rule 1",
          "Warning Device 3, UpLink Rule 1!! Position Byte 0 to 1 is also written by Device 1, UpLink Rule 1"}},
        {"uplink ranges that touch without overlapping", [](LoRaWANDeviceList& l) { l[1].UpLinkRules = {uplink("4", "4")}; },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoRaWANDeviceList list = three_devices();
        c.edit(list);
        EXPECT_EQ(shown(LoRaWAN_Warnings(list, true)), c.expected);
    }
}

// Device 3 repeats device 1's EUI, and device 2 gains a second rule on byte 1, inside device 1's
// bytes 0-3. For a rule warning, owner is the device number and row is the rule number. For the
// device table, owner is 0 and row is the device's row.
TEST(LoRaWAN_Warnings, PointAtTheWarnedCell) {
    LoRaWANDeviceList list = three_devices();
    list[2].FDeviceEUI = list[0].FDeviceEUI;
    list[1].UpLinkRules.push_back(uplink("1", "1"));
    const std::vector<RowWarning> w = LoRaWAN_Warnings(list, true);
    ASSERT_EQ(w.size(), 2u);
    // Device order: device 2's rule comes before device 3's EUI.
    EXPECT_EQ((std::vector<int>{w[0].table, w[0].owner, w[0].row, w[0].column}),
              (std::vector<int>{Warn_Uplink, 2, 2, up_col::PositionByte}));
    EXPECT_EQ((std::vector<int>{w[1].table, w[1].owner, w[1].row, w[1].column}),
              (std::vector<int>{Warn_Devices, 0, 3, dev_col::DeviceEUI}));
}

// Passing false selects end-node mode, which gives no warning for a repeated EUI or a 30-character
// name.
TEST(LoRaWAN_Warnings, EndNodeModeHasOneIdentity) {
    LoRaWANDeviceList list = three_devices();
    list[1].FDeviceEUI = list[0].FDeviceEUI;
    list[0].FDeviceName = "A name far longer than sixteen";
    EXPECT_TRUE(LoRaWAN_Warnings(list, false).empty());
}
