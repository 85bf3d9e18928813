#pragma once

#include "core/common/RuleGrid.h"
#include "core/lorawan/DeviceLoRa.h"

#include <span>
#include <string_view>

namespace tessera {

// Columns of the device table (check table, row r = device r).
namespace dev_col {
constexpr int Enable = 1; // cell check box
constexpr int DeviceEUI = 2;
constexpr int JoinEUI = 3;
constexpr int DeviceName = 4;
constexpr int ActMethod = 5; // drop-down of activation_method_list()
constexpr int NetSessKey = 6;
constexpr int AppSessKey = 7;
constexpr int AppKey = 8;
constexpr int DevAdd = 9;
constexpr int Class = 10; // drop-down of device_class_list()
constexpr int DiagTimeOut = 11;
constexpr int RX2Datarate = 12; // drop-down of the RX2 list
constexpr int Mnemonic = 13;
constexpr int Count = 14;
} // namespace dev_col

// Columns of the uplink table (rule table, row k = uplink rule k).
namespace up_col {
constexpr int Enable = 1; // "Y"/"N"
constexpr int Port = 2;
constexpr int StartTest = 3;
constexpr int LenTest = 4;
constexpr int Hex = 5; // "Y"/"N"
constexpr int ValueTest = 6;
constexpr int StartByte = 7;
constexpr int NumberBytes = 8;
constexpr int PositionByte = 9;
constexpr int Mnemonic = 10;
constexpr int Count = 11;
} // namespace up_col

// Columns of the downlink table (rule table, row k = downlink rule k).
namespace down_col {
constexpr int Enable = 1; // "Y"/"N"
constexpr int Port = 2;
constexpr int StartByte = 3;
constexpr int NumberBytes = 4;
constexpr int OnChange = 5; // "Y"/"N"
constexpr int OnCMD = 6;    // "Y"/"N"
constexpr int OnTimer = 7;  // "Y"/"N"
constexpr int Time = 8;
constexpr int PositionByte = 9;
constexpr int Mnemonic = 10;
constexpr int Count = 11;
} // namespace down_col

// The three tables with their column kinds and drop-down entries; titles are the window's (Set_Lang).
RuleGrid make_device_table(std::span<const char* const> rx2_list);
RuleGrid make_uplink_table();
RuleGrid make_downlink_table();

// Opening state of the device table: every Enable box checked, columns 2 to 13 empty, every cell editable.
void Clear_Devices_Table(RuleGrid& devices);
// Opening state of a rule table: Enable "Y", the other check-box columns "N", every other cell empty.
void Clear_Rules_Table(RuleGrid& rules);
// The same for rows `first` to the last; true when a cell changed.
bool Clear_Rules_Rows(RuleGrid& rules, int first);

// The key cells follow the activation method: with exactly the OTAA text the session keys (columns 6, 7) are
// read-only and the application key (column 8) editable, with any other text the other way round. The cell
// texts stay, so they are still saved.
void Set_Key_Cells_Read_Only(RuleGrid& devices, int row, std::string_view act_method);

// Fills the device table from the list: Enable box, the twelve texts, the key cells' read-only flags.
void Show_Data_Devices_Table(const LoRaWANDeviceList& list, RuleGrid& devices);
// Fills both rule tables with the rules of `device` and clears the rows below them; true when a cell changed.
bool Show_Rules_Data(const TDeviceLoRa& device, RuleGrid& uplink, RuleGrid& downlink);

// The device whose rules the rule tables show: device 1 in end-node mode, else the device of the selected row
// of the device table; nullptr when no data row is selected in gateway mode.
TDeviceLoRa* rules_device(LoRaWANDeviceList& list, bool mode_master, int selected_row);

// Takes every row of the device table into the list: Enable from the box, the twelve texts as they stand.
// The devices' rules are not touched.
void Save_Device_List(const RuleGrid& devices, LoRaWANDeviceList& list);
// Replaces the device's uplink rules by the table rows up to the first whose Port and Start Test are both
// empty after trimming.
void Save_UpLink_Rules_List(const RuleGrid& uplink, TDeviceLoRa& device);
// Replaces the device's downlink rules by the table rows up to the first whose Port is empty after trimming.
void Save_DownLink_Rules_List(const RuleGrid& downlink, TDeviceLoRa& device);

// While the window is open a rule table goes into its device whole: every row up to the last one holding
// anything typed, the row that ends saving and those after it included, so that nothing typed is lost when
// another device is selected. Saving keeps what Save_UpLink_Rules_List and Save_DownLink_Rules_List keep:
// the window asks before Cut_Rules drops the rest.
void Take_UpLink_Rules(const RuleGrid& uplink, TDeviceLoRa& device);
void Take_DownLink_Rules(const RuleGrid& downlink, TDeviceLoRa& device);

// Where saving ends in the device's rule lists (rules counted from 1) and the first rule from there on holding
// any text, which saving would drop.
RowsCut UpLink_Rules_Cut(const TDeviceLoRa& device);
RowsCut DownLink_Rules_Cut(const TDeviceLoRa& device);
// Drops the rules from each list's end rule on.
void Cut_Rules(TDeviceLoRa& device);
// Where the file's devices end (the first device without Device EUI) and the first device from there on with
// any text or rule, which saving would drop; devices counted from 1.
RowsCut Devices_Cut(const LoRaWANDeviceList& list);

// Insert Row on the device table at `row`: an enabled, editable empty row and a new empty device there; the
// last row and the last device with its rules drop out. Then the table is taken into the list.
void Insert_Device_Row(RuleGrid& devices, LoRaWANDeviceList& list, int row);
// Delete Row on the device table at `row`, after the user said Yes: the rows and devices below move up with
// their rules; the new last row is read-only with its Enable box checked, the new last device empty.
void Delete_Device_Row(RuleGrid& devices, LoRaWANDeviceList& list, int row);

// Hexadecimal cells and their digits (-1: not hexadecimal, 0: no fixed count): EUIs, keys and address of the
// devices; the test value of an uplink rule with Hex ticked, two digits per byte of Len Test (no fixed count
// while Len Test is not a number).
int Device_Hex_Digits(const RuleGrid& devices, int row, int col);
int Uplink_Hex_Digits(const RuleGrid& uplink, int row, int col);

} // namespace tessera
