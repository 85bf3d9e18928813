/*
 * Checks how the LoRaWAN rule and device grids turn into device data and back.
 * Save_UpLink_Rules_List and Save_DownLink_Rules_List read a grid into one device's rule list and
 * leave its other list alone. Show_Rules_Data paints a device's rules into both grids and reports
 * whether any cell changed. The device table goes out through Show_Data_Devices_Table and comes
 * back through Save_Device_List. Row insert and delete move each device together with its rules,
 * and the Take and Cut functions show what saving a table would drop. Each test builds its grid
 * with a make function and clears it before writing cells.
 */
#include "core/lorawan/LoRaWAN_Tables.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace tessera;

namespace {

// Writes `cells` into columns 1.. of `row`.
void set_row(RuleGrid& grid, int row, const std::vector<std::string>& cells) {
    // Cell i goes to column i + 1, so column 0 is never written and columns past cells.size() keep
    // whatever they held.
    for (size_t i = 0; i < cells.size(); ++i)
        grid.set_text(row, static_cast<int>(i) + 1, cells[i]);
}

// The EUI text runs through the mnemonic and through the port of the single uplink rule and the
// single downlink rule. After rows move, comparing a slot with device_with_rules("3") therefore
// tells which device landed there and that its own rules came with it.
TDeviceLoRa device_with_rules(const std::string& eui) {
    TDeviceLoRa d;
    d.FDeviceEUI = eui;
    d.FMnemonic = "device " + eui;
    d.UpLinkRules.emplace_back().FPort = "up of " + eui;
    d.DownLinkRules.emplace_back().FPort = "down of " + eui;
    return d;
}

} // namespace

TEST(LoRaWANTables, UplinkTableIntoTheList) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> rows; // columns 1..10 of rows 1, 2, ...
        std::vector<std::string> ports;             // ports of the rules taken
    };
    // In the first case row 3's Port " " and Start Test "\t" are both blank, so reading stops
    // after row 2 and neither the rest of row 3 nor row 4's port "9" is taken. In the second case
    // an empty Port alone does not stop reading, because Start Test holds "0".
    const Case cases[] = {
        {"Port and Start Test both empty end the list",
         {{"Y", "1"}, {"Y", "2"}, {"Y", " ", "\t", "4", "Y", "AB", "0", "1", "0", "lost"}, {"Y", "9"}},
         {"1", "2"}},
        {"a test without port is kept", {{"Y", "", "0"}, {"Y", "2"}}, {"", "2"}},
        {"empty table", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuleGrid grid = make_uplink_table();
        Clear_Rules_Table(grid);
        for (size_t r = 0; r < c.rows.size(); ++r)
            set_row(grid, static_cast<int>(r) + 1, c.rows[r]);
        // The device starts with one uplink rule whose port is "up of old". No expected list
        // contains it, so saving replaces the uplink list instead of adding to it, and the empty
        // table leaves the list empty.
        TDeviceLoRa device = device_with_rules("old");
        Save_UpLink_Rules_List(grid, device);
        std::vector<std::string> ports;
        for (const TRuleLoRa& rule : device.UpLinkRules)
            ports.push_back(rule.FPort);
        EXPECT_EQ(ports, c.ports);
        EXPECT_EQ(device.DownLinkRules.size(), 1u) << "the other list stays";
    }

    // Every cell lands in its field, texts as they stand; check cells are "Y" in any case, nothing else.
    RuleGrid grid = make_uplink_table();
    Clear_Rules_Table(grid);
    // The expected rule below maps columns 1 to 10 to Enable, Port, Start Test, Len Test, Hex,
    // Value Test, Start Bit, Num Bits, Pos Bit and Mnemonic. The lowercase "y" in Enable and Hex
    // reads as checked, and " 7 " and " m " keep their blanks.
    set_row(grid, 1, {"y", " 7 ", "1", "2", "y", "0A0B", "3", "4", "5", " m "});
    // " Y" with a leading blank is not taken as checked, and "N" in Hex gives false. The empty
    // Start Test does not end the list here because Port holds "8".
    set_row(grid, 2, {" Y", "8", "", "", "N"});
    TDeviceLoRa device;
    Save_UpLink_Rules_List(grid, device);
    ASSERT_EQ(device.UpLinkRules.size(), 2u);
    // Only the typed fields are set here, so the comparison also requires FEnable's default to
    // equal the "y" read from row 1 and every downlink-only field to stay at its default.
    TRuleLoRa expected;
    expected.FPort = " 7 ";
    expected.FStartTest = "1";
    expected.FLenTest = "2";
    expected.FHexTest = true;
    expected.FValueTest = "0A0B";
    expected.FStartBit = "3";
    expected.FNumBits = "4";
    expected.FPosBit = "5";
    expected.FMnemonic = " m ";
    EXPECT_EQ(device.UpLinkRules[0], expected);
    EXPECT_FALSE(device.UpLinkRules[1].FEnable);
    EXPECT_FALSE(device.UpLinkRules[1].FHexTest);
}

// Going by the expected rule for row 1, downlink columns 1 to 10 are Enable, Port, Start Bit, Num
// Bits, On Change, On CMD, On Timer, Time, Pos Bit and Mnemonic.
TEST(LoRaWANTables, DownlinkTableIntoTheList) {
    RuleGrid grid = make_downlink_table();
    Clear_Rules_Table(grid);
    set_row(grid, 1, {"Y", "20", "1", "2", "y", "N", "Y", "500", "3", "valve"});
    // Lowercase "n" unchecks Enable and On Timer, while "Y" and "y" check On Change and On CMD.
    set_row(grid, 2, {"n", "21", "", "", "Y", "y", "n"});
    // Unlike the uplink table, a blank Port ends the downlink list on its own. Row 3 has its Start
    // Bit typed and is still not taken, so row 4 is not taken either and the size is 2.
    set_row(grid, 3, {"Y", "  ", "1", "2", "Y", "Y", "Y", "9", "9", "lost"});
    set_row(grid, 4, {"Y", "23"});
    TDeviceLoRa device = device_with_rules("old");
    Save_DownLink_Rules_List(grid, device);
    ASSERT_EQ(device.DownLinkRules.size(), 2u);
    TRuleLoRa first;
    first.FPort = "20";
    first.FStartBit = "1";
    first.FNumBits = "2";
    first.FOnChange = true;
    first.FOnTimer = true;
    first.FTime = "500";
    first.FPosBit = "3";
    first.FMnemonic = "valve";
    EXPECT_EQ(device.DownLinkRules[0], first);
    const TRuleLoRa& second = device.DownLinkRules[1];
    EXPECT_FALSE(second.FEnable);
    EXPECT_TRUE(second.FOnChange);
    EXPECT_TRUE(second.FOnCMD);
    EXPECT_FALSE(second.FOnTimer);
    EXPECT_EQ(device.UpLinkRules.size(), 1u) << "the other list stays";
}

TEST(LoRaWANTables, RulesShownAndTakenBackUnchanged) {
    TDeviceLoRa device;
    TRuleLoRa up;
    up.FEnable = false;
    up.FPort = "1";
    up.FStartTest = "0";
    up.FLenTest = "1";
    up.FHexTest = true;
    up.FValueTest = "AA";
    up.FStartBit = "2";
    up.FNumBits = "3";
    up.FPosBit = "4";
    up.FMnemonic = "u";
    TRuleLoRa down;
    down.FPort = "5";
    down.FStartBit = "6";
    down.FNumBits = "7";
    down.FOnCMD = true;
    down.FTime = "8";
    down.FPosBit = "9";
    down.FMnemonic = "d";
    // Two equal uplink rules are stored, and the round trip at the end gives both back, so
    // duplicates are neither merged nor dropped.
    device.UpLinkRules = {up, up};
    device.DownLinkRules = {down};

    RuleGrid uplink = make_uplink_table();
    RuleGrid downlink = make_downlink_table();
    set_row(uplink, 5, {"Y", "left over"});
    // The result is true because cells changed. FEnable false shows as "N" and a true flag as "Y".
    EXPECT_TRUE(Show_Rules_Data(device, uplink, downlink));
    EXPECT_EQ(uplink.text(1, up_col::Enable), "N");
    EXPECT_EQ(uplink.text(1, up_col::Hex), "Y");
    EXPECT_EQ(downlink.text(1, down_col::OnCMD), "Y");
    // Rows past the rules are in their opening state.
    EXPECT_EQ(uplink.text(5, up_col::Enable), "Y");
    // The "left over" Port typed into row 5 before showing is gone, so Show_Rules_Data rewrites
    // the rows past the rules as well as the rule rows.
    EXPECT_EQ(uplink.text(5, up_col::Port), "");
    EXPECT_EQ(uplink.text(5, up_col::Hex), "N");
    for (const int c : {down_col::OnChange, down_col::OnCMD, down_col::OnTimer})
        EXPECT_EQ(downlink.text(2, c), "N");

    // The same rules again change no cell, and the window paints nothing again; a rule less clears its row.
    const RuleGrid shown = uplink;
    EXPECT_FALSE(Show_Rules_Data(device, uplink, downlink));
    EXPECT_EQ(uplink, shown);
    TDeviceLoRa shorter = device;
    shorter.UpLinkRules.pop_back();
    // With one uplink rule left, row 2 changes and the call reports true. Calling again with the
    // same shorter device changes nothing and reports false.
    EXPECT_TRUE(Show_Rules_Data(shorter, uplink, downlink));
    EXPECT_EQ(uplink.text(2, up_col::Port), "");
    EXPECT_FALSE(Show_Rules_Data(shorter, uplink, downlink));
    // Showing the full device again puts both uplink rules back in the grid before it is read back
    // below.
    Show_Rules_Data(device, uplink, downlink);

    TDeviceLoRa back;
    Save_UpLink_Rules_List(uplink, back);
    Save_DownLink_Rules_List(downlink, back);
    // Reading both grids into an empty device gives exactly the lists that were shown, including
    // the uplink rule's FEnable false and the downlink rule's On CMD.
    EXPECT_EQ(back.UpLinkRules, device.UpLinkRules);
    EXPECT_EQ(back.DownLinkRules, device.DownLinkRules);
}

TEST(LoRaWANTables, DeviceTableAndKeyCells) {
    LoRaWANDeviceList list;
    list[0] = device_with_rules("1");
    list[0].FActMethod = Act_Meth_OTAA;
    list[0].FNetSessKey = "kept";
    list[1] = device_with_rules("2");
    list[1].FEnable = false;
    list[1].FActMethod = Act_Meth_ABP;
    list[1].FRX2Datarate = "not in the list";

    RuleGrid grid = make_device_table(rx2_list_for_band("US915"));
    // The US915 list gives the RX2 Datarate column 7 items. Device 2 holds a datarate text outside
    // that list, and it still comes back unchanged in the final comparison.
    EXPECT_EQ(grid.column_items(dev_col::RX2Datarate).size(), 7u);
    Clear_Devices_Table(grid);
    Show_Data_Devices_Table(list, grid);
    struct Case {
        int row;
        bool net, app_sess, app_key; // read-only flags of columns 6, 7, 8
    };
    // Row 1 is OTAA, so its two session keys are read-only and App Key is editable. Row 2 is ABP
    // and gets the opposite flags. Row 3 holds a device left at its defaults and gets the same
    // flags as the ABP row.
    const Case cases[] = {{1, true, true, false}, {2, false, false, true}, {3, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(grid.read_only(c.row, dev_col::NetSessKey), c.net);
        EXPECT_EQ(grid.read_only(c.row, dev_col::AppSessKey), c.app_sess);
        EXPECT_EQ(grid.read_only(c.row, dev_col::AppKey), c.app_key);
    }
    EXPECT_EQ(grid.text(1, dev_col::NetSessKey), "kept") << "read-only cells keep their text";
    EXPECT_FALSE(grid.checked(2, dev_col::Enable));
    EXPECT_TRUE(grid.checked(3, dev_col::Enable));

    // Choosing a method flips the flags of its row only; the texts stay.
    Set_Key_Cells_Read_Only(grid, 1, Act_Meth_ABP);
    // After Set_Key_Cells_Read_Only with ABP, row 1's flags match row 2's.
    EXPECT_FALSE(grid.read_only(1, dev_col::NetSessKey));
    EXPECT_TRUE(grid.read_only(1, dev_col::AppKey));
    EXPECT_EQ(grid.text(1, dev_col::NetSessKey), "kept");

    // Taking the table back changes the texts and Enable, never the rules.
    grid.set_text(2, dev_col::Mnemonic, "edited");
    grid.set_checked(2, dev_col::Enable, true);
    LoRaWANDeviceList back = list;
    Save_Device_List(grid, back);
    EXPECT_EQ(back[1].FMnemonic, "edited");
    EXPECT_TRUE(back[1].FEnable);
    back[1].FMnemonic = list[1].FMnemonic;
    back[1].FEnable = list[1].FEnable;
    // Once the two edited fields are restored, back equals list. So saving touched no rules, kept
    // device 2's datarate text, and left row 1's method as OTAA although its flags had been
    // switched to ABP.
    EXPECT_EQ(back, list);
}

// Grid row r shows list[r - 1]. The list has 1000 slots, and slots 0 to 3 and 999 hold devices.
TEST(LoRaWANTables, DeviceRowInsertAndDeleteKeepEachDevicesRules) {
    LoRaWANDeviceList list;
    for (int i = 0; i < 4; ++i)
        list[i] = device_with_rules(std::to_string(i + 1));
    list[999] = device_with_rules("1000");
    RuleGrid grid = make_device_table(rx2_list_for_band("EU868"));
    Clear_Devices_Table(grid);
    Show_Data_Devices_Table(list, grid);

    // Deleting row 2 removes device "2" with its rules and moves every later device up one slot,
    // so "1000" goes from slot 999 to 998 and the last slot is left empty.
    Delete_Device_Row(grid, list, 2);
    EXPECT_EQ(list[0], device_with_rules("1"));
    EXPECT_EQ(list[1], device_with_rules("3"));
    EXPECT_EQ(list[2], device_with_rules("4"));
    EXPECT_EQ(list[998], device_with_rules("1000"));
    EXPECT_EQ(list[999], TDeviceLoRa{});
    EXPECT_EQ(grid.text(2, dev_col::DeviceEUI), "3");
    EXPECT_EQ(grid.text(999, dev_col::DeviceEUI), "1000");
    // The emptied last row, 1000, is checked in Enable and read-only in every data column from 1
    // on.
    EXPECT_TRUE(grid.checked(1000, dev_col::Enable));
    for (int c = 1; c < dev_col::Count; ++c)
        EXPECT_TRUE(grid.read_only(1000, c)) << "column " << c;

    // Inserting at row 1 puts an empty device in slot 0 and shifts the rest down, which brings
    // "1000" back to slot 999. The new row is checked and its App Key is editable, as for a
    // default device.
    Insert_Device_Row(grid, list, 1);
    EXPECT_EQ(list[0], TDeviceLoRa{});
    EXPECT_EQ(list[1], device_with_rules("1"));
    EXPECT_EQ(list[2], device_with_rules("3"));
    EXPECT_EQ(list[999], device_with_rules("1000"));
    EXPECT_TRUE(grid.checked(1, dev_col::Enable));
    EXPECT_FALSE(grid.read_only(1, dev_col::AppKey));

    // A full list drops the last device with its rules.
    Insert_Device_Row(grid, list, 1);
    // With slot 999 taken by "1000", a second insert pushes that device out of the list along with
    // its rules. Slot 999 then holds what was in slot 998, an empty device.
    EXPECT_EQ(list[999].FDeviceEUI, "");
    EXPECT_TRUE(list[999].UpLinkRules.empty());
    EXPECT_EQ(list[2], device_with_rules("1"));

    // The next opening makes the rows left read-only editable again.
    Clear_Devices_Table(grid);
    Show_Data_Devices_Table(list, grid);
    EXPECT_FALSE(grid.read_only(1000, dev_col::DeviceEUI));
}

TEST(LoRaWANTables, DeviceListRowOperationsAtTheEdges) {
    LoRaWANDeviceList list;
    list[999] = device_with_rules("last");
    // Inserting at the last slot pushes its own device out and leaves an empty one in its place.
    list.Insert_Device_In_List(999);
    EXPECT_EQ(list[999], TDeviceLoRa{});
    list[999] = device_with_rules("last");
    // Deleting the last slot has nothing to move up, so it only empties that slot.
    list.Delete_Device_From_List(999);
    EXPECT_EQ(list[999], TDeviceLoRa{});
    EXPECT_EQ(static_cast<int>(list.devices().size()), LoRaWANDeviceList::Size);
    // The list keeps Size slots after both calls. Index 1000 is one past slot 999 and -1 is below
    // slot 0, and both throw std::out_of_range.
    EXPECT_THROW(list.Delete_Device_From_List(1000), std::out_of_range);
    EXPECT_THROW(list.Insert_Device_In_List(-1), std::out_of_range);
}

TEST(LoRaWANTables, RuleTablesFollowTheSelectedDevice) {
    LoRaWANDeviceList list;
    EXPECT_EQ(rules_device(list, false, 0), &list[0]) << "end-node mode: always device 1";
    EXPECT_EQ(rules_device(list, false, 7), &list[0]);
    // In master mode grid row r maps to list[r - 1], so row 7 gives slot 6. Rows 0 and 1001 lie
    // outside rows 1 to 1000 and give nullptr.
    EXPECT_EQ(rules_device(list, true, 7), &list[6]);
    EXPECT_EQ(rules_device(list, true, 0), nullptr) << "no data row selected";
    EXPECT_EQ(rules_device(list, true, 1001), nullptr);
}

TEST(LoRaWANTables, DevicesLeavingTheListComeBackWhole) {
    LoRaWANDeviceList list;
    for (int i = 0; i < 3; ++i)
        list[i] = device_with_rules(std::to_string(i + 1));
    list[999] = device_with_rules("1000");
    const LoRaWANDeviceList original = list;

    // put_device(1, d) stores d in slot 1, shifts slots 1 to 998 down by one and returns the
    // device pushed out of slot 999, here "1000". Device "2" moves to slot 2.
    TDeviceLoRa dropped = list.put_device(1, TDeviceLoRa{});
    EXPECT_EQ(dropped, device_with_rules("1000"));
    EXPECT_EQ(list[2], device_with_rules("2"));
    // take_device(1) undoes this by shifting slots 2 to 999 up. Writing the returned device back
    // into slot 999 then restores the original list, rules included.
    list.take_device(1);
    list[999] = std::move(dropped);
    EXPECT_EQ(list, original);

    // take_device(0) returns device "1" and leaves slot 999 empty. Putting it back at slot 0
    // pushes out only that empty device.
    TDeviceLoRa taken = list.take_device(0);
    EXPECT_EQ(taken, device_with_rules("1"));
    EXPECT_EQ(list[999], TDeviceLoRa{});
    list.put_device(0, std::move(taken));
    EXPECT_EQ(list, original);
}

// Device_Hex_Digits gives 16, 16, 32 and 8 digits for the EUI, Join EUI, App Key and address
// columns and -1 for Device Name. Uplink_Hex_Digits gives twice Len Test for Value Test when Hex
// is "Y": Len Test "4" gives 8, and Len Test "four" gives 0. It gives -1 when Hex is "N" or when
// the column is not Value Test.
TEST(LoRaWANTables, HexadecimalCellsAndTheirDigits) {
    RuleGrid devices = make_device_table(rx2_list_for_band("EU868"));
    RuleGrid uplink = make_uplink_table();
    uplink.set_text(1, up_col::Hex, "Y");
    uplink.set_text(1, up_col::LenTest, "4");
    uplink.set_text(2, up_col::Hex, "Y");
    uplink.set_text(2, up_col::LenTest, "four");
    uplink.set_text(3, up_col::Hex, "N");
    uplink.set_text(3, up_col::LenTest, "4");
    struct Case {
        const RuleGrid& grid;
        int (*digits)(const RuleGrid&, int, int);
        int row, col, expect;
    };
    const Case cases[] = {
        {devices, Device_Hex_Digits, 1, dev_col::DeviceEUI, 16}, {devices, Device_Hex_Digits, 1, dev_col::JoinEUI, 16},
        {devices, Device_Hex_Digits, 1, dev_col::AppKey, 32},    {devices, Device_Hex_Digits, 1, dev_col::DevAdd, 8},
        {devices, Device_Hex_Digits, 1, dev_col::DeviceName, -1}, {uplink, Uplink_Hex_Digits, 1, up_col::ValueTest, 8},
        {uplink, Uplink_Hex_Digits, 2, up_col::ValueTest, 0},    {uplink, Uplink_Hex_Digits, 3, up_col::ValueTest, -1},
        {uplink, Uplink_Hex_Digits, 1, up_col::Mnemonic, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        EXPECT_EQ(c.digits(c.grid, c.row, c.col), c.expect);
    }
}

TEST(LoRaWANTables, TablesTakenWholeAndWhatSavingWouldDrop) {
    struct Case {
        const char* name;
        bool uplink;
        std::vector<std::vector<std::string>> rows; // columns 1.. of rows 1, 2, ...
        std::vector<std::string> mnemonics;         // of the rules taken whole
        RowsCut cut;
    };
    // Take reads a table up to its last typed row, even past the row where saving stops. In "rule
    // after a gap", row 2 holds only an unchecked Enable, so saving stops there and the cut is {2,
    // 3}, while Take still gives three rules. A Port of blanks, Enable "N" and On Change "Y" count
    // as nothing typed, so that case takes only row 1 and cuts nothing.
    const Case cases[] = {
        {"only a start byte typed", true, {{"Y", "", "", "", "N", "", "5"}}, {""}, {1, 1}},
        {"only a mnemonic typed", false, {{"Y", "", "", "", "N", "N", "N", "", "", "m"}}, {"m"}, {1, 1}},
        {"rule after a gap", true, {{"Y", "1", "", "", "N", "", "", "", "", "a"}, {"N"}, {"Y", "2", "", "", "N", "", "",
                                                                                   "", "", "c"}},
         {"a", "", "c"}, {2, 3}},
        {"blanks and switched boxes are nothing typed", false, {{"Y", "1"}, {"N", "  ", "", "", "Y"}}, {""}, {}},
        {"complete rules", true, {{"Y", "1", "", "", "N", "", "", "", "", "a"}}, {"a"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuleGrid grid = c.uplink ? make_uplink_table() : make_downlink_table();
        Clear_Rules_Table(grid);
        for (size_t r = 0; r < c.rows.size(); ++r)
            set_row(grid, static_cast<int>(r) + 1, c.rows[r]);
        TDeviceLoRa device;
        if (c.uplink)
            Take_UpLink_Rules(grid, device);
        else
            Take_DownLink_Rules(grid, device);
        const std::vector<TRuleLoRa>& rules = c.uplink ? device.UpLinkRules : device.DownLinkRules;
        std::vector<std::string> mnemonics;
        for (const TRuleLoRa& rule : rules)
            mnemonics.push_back(rule.FMnemonic);
        EXPECT_EQ(mnemonics, c.mnemonics);
        // The cut is {} when saving keeps everything the table holds.
        EXPECT_EQ(c.uplink ? UpLink_Rules_Cut(device) : DownLink_Rules_Cut(device), c.cut);

        // Cutting leaves what saving the table keeps.
        TDeviceLoRa saved;
        if (c.uplink)
            Save_UpLink_Rules_List(grid, saved);
        else
            Save_DownLink_Rules_List(grid, saved);
        // Cut_Rules trims the taken list to what saving keeps, so the device equals one filled by
        // Save from the same grid. In "only a start byte typed", both end with no uplink rules.
        Cut_Rules(device);
        EXPECT_EQ(device, saved);
    }

    LoRaWANDeviceList list;
    // An empty list gives {1, 0}: saving stops at row 1, the first row without a Device EUI.
    EXPECT_EQ(Devices_Cut(list), (RowsCut{1, 0}));
    list[0].FDeviceEUI = "0011223344556677";
    list[2].UpLinkRules.emplace_back(); // a device without EUI still owns its rules
    // Row 1 now has an EUI, so saving stops at row 2, and the rules in row 3 make the second
    // number 3.
    EXPECT_EQ(Devices_Cut(list), (RowsCut{2, 3}));
    list[1].FDeviceName = "named";
    // Naming device 2 gives row 2 data of its own, and the second number becomes 2.
    EXPECT_EQ(Devices_Cut(list), (RowsCut{2, 2}));
}
