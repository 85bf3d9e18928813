/*
 * Builds the LoRaWAN window's device table and its uplink and downlink rule tables, and copies
 * data between those grids and a LoRaWANDeviceList or one TDeviceLoRa in both directions. The Show
 * functions write the model into cells, and the Save and Take functions read cells back into the
 * model. The cut functions find the first row or device that ends a saved list and the first entry
 * after it that would be lost. The hex-digit functions give the digit count that a cell is
 * expected to hold.
 */
#include "core/lorawan/LoRaWAN_Tables.h"

#include "core/common/Text.h"
#include "core/common/WholeNumber.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tessera {
namespace {

using Kind = RuleGrid::ColumnKind;

// Copies the C-string list into owned strings, which set_column_items takes.
std::vector<std::string> items(std::span<const char* const> list) {
    return {list.begin(), list.end()};
}

const char* yes_no(bool on) {
    return on ? "Y" : "N";
}

// Case-insensitive, but untrimmed, so " Y" counts as no.
bool is_yes(const std::string& cell) {
    return to_upper_ascii(cell) == "Y";
}

// A cell holding only whitespace counts as empty.
bool blank(const std::string& cell) {
    return trim_view(cell).empty();
}

// Device field of each text column 2..13, in column order.
constexpr std::string TDeviceLoRa::*Device_Texts[] = {
    &TDeviceLoRa::FDeviceEUI,  &TDeviceLoRa::FJoinEUI,     &TDeviceLoRa::FDeviceName,  &TDeviceLoRa::FActMethod,
    &TDeviceLoRa::FNetSessKey, &TDeviceLoRa::FAppSessKey,  &TDeviceLoRa::FAppKey,      &TDeviceLoRa::FDevAdd,
    &TDeviceLoRa::FClassLoRa,  &TDeviceLoRa::FDiagTimeOut, &TDeviceLoRa::FRX2Datarate, &TDeviceLoRa::FMnemonic,
};

} // namespace

// One row per device slot of LoRaWANDeviceList. The activation, class and RX2 columns become
// drop-down lists, with the RX2 items supplied by the caller (for example from read_rx2_list).
RuleGrid make_device_table(std::span<const char* const> rx2_list) {
    RuleGrid grid(RuleGrid::Variant::Check, LoRaWANDeviceList::Size, dev_col::Count);
    grid.set_column_kind(dev_col::Enable, Kind::CellCheck);
    grid.set_column_kind(dev_col::ActMethod, Kind::List);
    grid.set_column_items(dev_col::ActMethod, items(activation_method_list()));
    grid.set_column_kind(dev_col::Class, Kind::List);
    grid.set_column_items(dev_col::Class, items(device_class_list()));
    grid.set_column_kind(dev_col::RX2Datarate, Kind::List);
    grid.set_column_items(dev_col::RX2Datarate, items(rx2_list));
    return grid;
}

// Enable and Hex are DataCheck columns, which hold the texts "Y"/"N" that yes_no writes and is_yes
// reads, unlike the device table's CellCheck column.
RuleGrid make_uplink_table() {
    RuleGrid grid(RuleGrid::Variant::Rule, TDeviceLoRa::Max_Rules, up_col::Count);
    for (const int c : {up_col::Enable, up_col::Hex})
        grid.set_column_kind(c, Kind::DataCheck);
    return grid;
}

RuleGrid make_downlink_table() {
    RuleGrid grid(RuleGrid::Variant::Rule, TDeviceLoRa::Max_Rules, down_col::Count);
    for (const int c : {down_col::Enable, down_col::OnChange, down_col::OnCMD, down_col::OnTimer})
        grid.set_column_kind(c, Kind::DataCheck);
    return grid;
}

void Clear_Devices_Table(RuleGrid& devices) {
    // Rows left read-only by a delete during an earlier opening become editable again: each opening starts
    // from the file.
    devices.clear_rows(true);
}

// Starting at row 1 clears every row.
void Clear_Rules_Table(RuleGrid& rules) {
    Clear_Rules_Rows(rules, 1);
}

// Builds each column's empty value once: column 1 gets "Y", DataCheck columns "N", the others "".
// Column 0 is never written. A `first` below 1 is clamped to 1, and a `first` past the last row
// clears nothing and returns false. The result is true when any put_text reported a changed cell.
bool Clear_Rules_Rows(RuleGrid& rules, int first) {
    std::vector<std::string_view> empty(static_cast<size_t>(rules.column_count()));
    for (int c = 1; c <= rules.last_column(); ++c)
        empty[static_cast<size_t>(c)] = c == 1 ? "Y" : rules.column_kind(c) == Kind::DataCheck ? "N" : "";
    bool changed = false;
    for (int r = std::max(first, 1); r <= rules.row_count(); ++r)
        for (int c = 1; c <= rules.last_column(); ++c)
            changed |= rules.put_text(r, c, empty[static_cast<size_t>(c)]);
    return changed;
}

// The comparison is exact. OTAA locks both session keys and frees AppKey; any other text,
// including an empty one, does the reverse.
void Set_Key_Cells_Read_Only(RuleGrid& devices, int row, std::string_view act_method) {
    const bool otaa = act_method == Act_Meth_OTAA;
    devices.set_read_only(row, dev_col::NetSessKey, otaa);
    devices.set_read_only(row, dev_col::AppSessKey, otaa);
    devices.set_read_only(row, dev_col::AppKey, !otaa);
}

// Rows stop at the smaller of the grid's rows and the list's size. Text columns map to
// Device_Texts by their offset from DeviceEUI, so column 2 reads index 0.
void Show_Data_Devices_Table(const LoRaWANDeviceList& list, RuleGrid& devices) {
    const std::span<const TDeviceLoRa> all = list.devices();
    for (int r = 1; r <= devices.row_count() && r <= LoRaWANDeviceList::Size; ++r) {
        const TDeviceLoRa& d = all[static_cast<size_t>(r - 1)];
        devices.set_checked(r, dev_col::Enable, d.FEnable);
        for (int c = dev_col::DeviceEUI; c < dev_col::Count; ++c)
            devices.put_text(r, c, d.*Device_Texts[c - dev_col::DeviceEUI]);
        // The lock state follows the activation cell just written.
        Set_Key_Cells_Read_Only(devices, r, devices.text(r, dev_col::ActMethod));
    }
}

bool Show_Rules_Data(const TDeviceLoRa& device, RuleGrid& uplink, RuleGrid& downlink) {
    // Rows that get a rule are written over and only the rows below them cleared, so that showing the same
    // rules again changes no cell.
    bool changed = false;
    for (int k = 1; k <= static_cast<int>(device.UpLinkRules.size()) && k <= uplink.row_count(); ++k) {
        const TRuleLoRa& r = device.UpLinkRules[static_cast<size_t>(k - 1)];
        changed |= uplink.put_text(k, up_col::Enable, yes_no(r.FEnable));
        changed |= uplink.put_text(k, up_col::Port, r.FPort);
        changed |= uplink.put_text(k, up_col::StartTest, r.FStartTest);
        changed |= uplink.put_text(k, up_col::LenTest, r.FLenTest);
        changed |= uplink.put_text(k, up_col::Hex, yes_no(r.FHexTest));
        changed |= uplink.put_text(k, up_col::ValueTest, r.FValueTest);
        changed |= uplink.put_text(k, up_col::StartByte, r.FStartBit);
        changed |= uplink.put_text(k, up_col::NumberBytes, r.FNumBits);
        changed |= uplink.put_text(k, up_col::PositionByte, r.FPosBit);
        changed |= uplink.put_text(k, up_col::Mnemonic, r.FMnemonic);
    }
    for (int k = 1; k <= static_cast<int>(device.DownLinkRules.size()) && k <= downlink.row_count(); ++k) {
        const TRuleLoRa& r = device.DownLinkRules[static_cast<size_t>(k - 1)];
        changed |= downlink.put_text(k, down_col::Enable, yes_no(r.FEnable));
        changed |= downlink.put_text(k, down_col::Port, r.FPort);
        changed |= downlink.put_text(k, down_col::StartByte, r.FStartBit);
        changed |= downlink.put_text(k, down_col::NumberBytes, r.FNumBits);
        changed |= downlink.put_text(k, down_col::OnChange, yes_no(r.FOnChange));
        changed |= downlink.put_text(k, down_col::OnCMD, yes_no(r.FOnCMD));
        changed |= downlink.put_text(k, down_col::OnTimer, yes_no(r.FOnTimer));
        changed |= downlink.put_text(k, down_col::Time, r.FTime);
        changed |= downlink.put_text(k, down_col::PositionByte, r.FPosBit);
        changed |= downlink.put_text(k, down_col::Mnemonic, r.FMnemonic);
    }
    // The first row below the shown rules: with 3 uplink rules, rows 4 and on are cleared. When
    // the rules fill every row, that start lies past the end and nothing is cleared.
    const auto shown = [](const std::vector<TRuleLoRa>& rules) { return static_cast<int>(rules.size()) + 1; };
    changed |= Clear_Rules_Rows(uplink, shown(device.UpLinkRules));
    changed |= Clear_Rules_Rows(downlink, shown(device.DownLinkRules));
    return changed;
}

// In end-node mode the rules always belong to device 0, whatever the row. In gateway mode the row
// is 1-based, and a row out of range gives nullptr, which callers must check.
TDeviceLoRa* rules_device(LoRaWANDeviceList& list, bool mode_master, int selected_row) {
    if (!mode_master)
        return &list[0];
    if (selected_row < 1 || selected_row > LoRaWANDeviceList::Size)
        return nullptr;
    return &list[selected_row - 1];
}

// Writes every row back, including rows after a blank Device EUI, and leaves the devices' rule
// lists untouched.
void Save_Device_List(const RuleGrid& devices, LoRaWANDeviceList& list) {
    const std::span<TDeviceLoRa> all = list.devices();
    for (int r = 1; r <= devices.row_count() && r <= LoRaWANDeviceList::Size; ++r) {
        TDeviceLoRa& d = all[static_cast<size_t>(r - 1)];
        d.FEnable = devices.checked(r, dev_col::Enable);
        for (int c = dev_col::DeviceEUI; c < dev_col::Count; ++c)
            d.*Device_Texts[c - dev_col::DeviceEUI] = devices.text(r, c);
    }
}

namespace {

bool uplink_ends(const RuleGrid& g, int r) {
    // A rule with a test but no port is kept, so that the check can name its port.
    return blank(g.text(r, up_col::Port)) && blank(g.text(r, up_col::StartTest));
}

bool downlink_ends(const RuleGrid& g, int r) {
    return blank(g.text(r, down_col::Port));
}

// The rows a rule table gives its device: up to the row before the one that ends saving, or (`whole`) up to
// the last row holding anything typed.
int rows_taken(const RuleGrid& grid, bool (*ends)(const RuleGrid&, int), bool whole) {
    // At most Max_Rules rows are taken. Without `whole`, a cut at row 4 takes 3 rules, and no cut
    // takes all rows. With `whole`, the cut is ignored and trailing unused rows are dropped: typed
    // rows 1, 2 and 5 give 5 rules, with the blank rows 3 and 4 included.
    const RowsCut cut = Rows_Cut_By_Saving(grid, ends);
    int rows = std::min(grid.row_count(), TDeviceLoRa::Max_Rules);
    if (cut.stop > 0 && !whole)
        return cut.stop - 1;
    if (whole)
        while (rows > 0 && !grid.row_used(rows))
            --rows;
    return rows;
}

// Rebuilds the list from scratch; `rows` must not exceed the grid's rows.
void take_uplink(const RuleGrid& uplink, TDeviceLoRa& device, int rows) {
    device.UpLinkRules.clear();
    for (int k = 1; k <= rows; ++k) {
        TRuleLoRa& r = device.UpLinkRules.emplace_back();
        r.FEnable = is_yes(uplink.text(k, up_col::Enable));
        r.FPort = uplink.text(k, up_col::Port);
        r.FStartTest = uplink.text(k, up_col::StartTest);
        r.FLenTest = uplink.text(k, up_col::LenTest);
        r.FHexTest = is_yes(uplink.text(k, up_col::Hex));
        r.FValueTest = uplink.text(k, up_col::ValueTest);
        r.FStartBit = uplink.text(k, up_col::StartByte);
        r.FNumBits = uplink.text(k, up_col::NumberBytes);
        r.FPosBit = uplink.text(k, up_col::PositionByte);
        r.FMnemonic = uplink.text(k, up_col::Mnemonic);
    }
}

void take_downlink(const RuleGrid& downlink, TDeviceLoRa& device, int rows) {
    device.DownLinkRules.clear();
    for (int k = 1; k <= rows; ++k) {
        TRuleLoRa& r = device.DownLinkRules.emplace_back();
        r.FEnable = is_yes(downlink.text(k, down_col::Enable));
        r.FPort = downlink.text(k, down_col::Port);
        r.FStartBit = downlink.text(k, down_col::StartByte);
        r.FNumBits = downlink.text(k, down_col::NumberBytes);
        r.FOnChange = is_yes(downlink.text(k, down_col::OnChange));
        r.FOnCMD = is_yes(downlink.text(k, down_col::OnCMD));
        r.FOnTimer = is_yes(downlink.text(k, down_col::OnTimer));
        r.FTime = downlink.text(k, down_col::Time);
        r.FPosBit = downlink.text(k, down_col::PositionByte);
        r.FMnemonic = downlink.text(k, down_col::Mnemonic);
    }
}

// Only the text fields count, so a rule whose only non-default content is its Y/N flags holds
// nothing.
bool rule_holds_text(const TRuleLoRa& r) {
    for (const std::string* text : {&r.FPort, &r.FStartTest, &r.FLenTest, &r.FValueTest, &r.FStartBit, &r.FNumBits,
                                    &r.FPosBit, &r.FMnemonic})
        if (!blank(*text))
            return true;
    return false;
}

// `stop` is the 1-based index of the first entry that ends the list. `dropped` is the first entry
// from `stop` on that holds anything, and this can be the stop entry itself. For example, entries
// [kept, ends, empty, text] give stop 2 and dropped 4. With no ending entry, both stay 0.
template <class Entries, class Ends, class Holds>
RowsCut cut_of(const Entries& entries, Ends ends, Holds holds) {
    RowsCut cut;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (cut.stop == 0 && ends(entries[i]))
            cut.stop = static_cast<int>(i) + 1;
        if (cut.stop > 0 && holds(entries[i])) {
            cut.dropped = static_cast<int>(i) + 1;
            break;
        }
    }
    return cut;
}

} // namespace

// Keeps only the rows before the first row that ends the list.
void Save_UpLink_Rules_List(const RuleGrid& uplink, TDeviceLoRa& device) {
    take_uplink(uplink, device, rows_taken(uplink, uplink_ends, false));
}

void Save_DownLink_Rules_List(const RuleGrid& downlink, TDeviceLoRa& device) {
    take_downlink(downlink, device, rows_taken(downlink, downlink_ends, false));
}

// Keeps every typed row, even past an ending row, so that a later check can see it.
void Take_UpLink_Rules(const RuleGrid& uplink, TDeviceLoRa& device) {
    take_uplink(uplink, device, rows_taken(uplink, uplink_ends, true));
}

void Take_DownLink_Rules(const RuleGrid& downlink, TDeviceLoRa& device) {
    take_downlink(downlink, device, rows_taken(downlink, downlink_ends, true));
}

// Applies the same end test as uplink_ends, but to the stored rules.
RowsCut UpLink_Rules_Cut(const TDeviceLoRa& device) {
    return cut_of(
        device.UpLinkRules, [](const TRuleLoRa& r) { return blank(r.FPort) && blank(r.FStartTest); }, rule_holds_text);
}

RowsCut DownLink_Rules_Cut(const TDeviceLoRa& device) {
    return cut_of(device.DownLinkRules, [](const TRuleLoRa& r) { return blank(r.FPort); }, rule_holds_text);
}

// Truncates each list just before its first ending rule. Entries that the cut counts in `dropped`
// are lost too.
void Cut_Rules(TDeviceLoRa& device) {
    if (const RowsCut up = UpLink_Rules_Cut(device); up.stop > 0)
        device.UpLinkRules.resize(static_cast<size_t>(up.stop - 1));
    if (const RowsCut down = DownLink_Rules_Cut(device); down.stop > 0)
        device.DownLinkRules.resize(static_cast<size_t>(down.stop - 1));
}

// A device ends the list at a blank Device EUI, the same point where lorawan_gateway_xml stops
// writing. It holds something if it has any rule or any non-blank text field; FEnable is ignored.
RowsCut Devices_Cut(const LoRaWANDeviceList& list) {
    return cut_of(
        list.devices(), [](const TDeviceLoRa& d) { return blank(d.FDeviceEUI); },
        [](const TDeviceLoRa& d) {
            if (!d.UpLinkRules.empty() || !d.DownLinkRules.empty())
                return true;
            for (int c = dev_col::DeviceEUI; c < dev_col::Count; ++c)
                if (!blank(d.*Device_Texts[c - dev_col::DeviceEUI]))
                    return true;
            return false;
        });
}

// Grid first, then list, then the whole grid is copied back into the list, so the device texts
// follow the grid while the rule lists stay with their shifted devices.
void Insert_Device_Row(RuleGrid& devices, LoRaWANDeviceList& list, int row) {
    Insert_Table_Row(devices, row, true);
    list.Insert_Device_In_List(row - 1);
    Save_Device_List(devices, list);
}

// Row numbers are 1-based in the grid and 0-based in the list; no copy-back follows.
void Delete_Device_Row(RuleGrid& devices, LoRaWANDeviceList& list, int row) {
    Delete_Table_Row(devices, row, true);
    list.Delete_Device_From_List(row - 1);
}

// Hex digits per cell: 16 for the EUIs (8 bytes), 32 for the keys (16 bytes), 8 for the device
// address, and -1 for columns without a hex format. The grid and row are not consulted.
int Device_Hex_Digits(const RuleGrid&, int, int col) {
    switch (col) {
    case dev_col::DeviceEUI:
    case dev_col::JoinEUI:
        return 16;
    case dev_col::NetSessKey:
    case dev_col::AppSessKey:
    case dev_col::AppKey:
        return 32;
    case dev_col::DevAdd:
        return 8;
    default:
        return -1;
    }
}

// Only a value-test cell whose Hex cell is "Y", trimmed and in any case, gets a count. That count
// is two digits per byte of LenTest, so a length of 4 gives 8. A length that is unreadable, not
// positive, or above 1024 gives 0, as opposed to -1 for other cells.
int Uplink_Hex_Digits(const RuleGrid& grid, int row, int col) {
    if (col != up_col::ValueTest || to_upper_ascii(trim(grid.text(row, up_col::Hex))) != "Y")
        return -1;
    const int len = read_whole_number(grid.text(row, up_col::LenTest), -1);
    return len > 0 && len <= 1024 ? 2 * len : 0;
}

} // namespace tessera
