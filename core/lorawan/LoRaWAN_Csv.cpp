/*
 * Reads and writes the LoRaWAN device, uplink and downlink tables as CSV. Each table field has a
 * list of accepted column names, and the first name is the one written. CsvColumns maps a file's
 * header onto those fields. Export writes the devices up to the first empty Device EUI, with their
 * rules. Import works on a copy of the current list: import_devices or import_rules fill
 * out.result and a preview of added, refused and noted rows, and a replace that adds nothing keeps
 * the current list.
 */
#include "core/lorawan/LoRaWAN_Csv.h"

#include "core/common/HexText.h"
#include "core/common/Text.h"
#include "core/lorawan/DeviceAddresses.h"
#include "core/lorawan/LoRaWAN_Check.h"
#include "core/lorawan/LoRaWAN_Tables.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tessera {
namespace {

using Names = std::vector<std::vector<const char*>>;

// Device columns: the network servers' names first (the name written), then the device table's titles.
enum DevCol : size_t { D_Enable, D_EUI, D_Join, D_Name, D_Act, D_NwkS, D_AppS, D_AppKey, D_Addr, D_Class, D_Diag, D_RX2, D_Mnemonic };
// The outer list is indexed by DevCol, so its order must match the enum's. A column is found under
// any of its names.
const Names& device_names() {
    static const Names names{
        {"enable"},
        {"dev_eui", "Device EUI"},
        {"join_eui", "app_eui", "Join EUI"},
        {"name", "Device Name"},
        {"activation", "Activation Method"},
        {"nwk_s_key", "f_nwk_s_int_key", "Network Session Key"},
        {"app_s_key", "Application Session Key"},
        {"app_key", "Application Key"},
        {"dev_addr", "Device Address"},
        {"class"},
        {"diag_timeout", "Diag. TimeOut"},
        {"rx2_datarate", "RX2 Datarate"},
        {"mnemonic"},
    };
    return names;
}

// Columns of the network servers that the table holds otherwise: read, never written.
enum ServerCol : size_t { S_Class_C, S_Class_B };
// Indexed by ServerCol; these names have no field in the device table.
const Names& server_names() {
    static const Names names{{"supports_class_c"}, {"supports_class_b"}};
    return names;
}

enum UpCol : size_t { U_EUI, U_Enable, U_Port, U_StartTest, U_LenTest, U_Hex, U_Value, U_Start, U_Num, U_Pos, U_Mnemonic };
// Indexed by UpCol. The *_bit names are read as the same byte columns, but only the first name is
// written.
const Names& uplink_names() {
    static const Names names{
        {"dev_eui", "Device EUI"}, {"enable"},       {"port"},         {"start_test"},
        {"len_test"},              {"hex", "hex_test"}, {"value_test"}, {"start_byte", "start_bit"},
        {"number_bytes", "number_bits"}, {"position_byte", "position_bit"}, {"mnemonic"},
    };
    return names;
}

enum DownCol : size_t { W_EUI, W_Enable, W_Port, W_Start, W_Num, W_Change, W_Cmd, W_Timer, W_Time, W_Pos, W_Mnemonic };
// Indexed by DownCol; time_ms is the name written for Time.
const Names& downlink_names() {
    static const Names names{
        {"dev_eui", "Device EUI"}, {"enable"}, {"port"}, {"start_byte", "start_bit"}, {"number_bytes", "number_bits"},
        {"on_change"}, {"on_cmd", "on_command"}, {"on_timer"}, {"time_ms", "time", "Time (ms)"},
        {"position_byte", "position_bit"}, {"mnemonic"},
    };
    return names;
}

// Any value other than Devices and Uplink gets the downlink names.
const Names& names_of(LoRaWANCsvTable table) {
    switch (table) {
    case LoRaWANCsvTable::Devices:
        return device_names();
    case LoRaWANCsvTable::Uplink:
        return uplink_names();
    default:
        return downlink_names();
    }
}

std::string flag(bool on) {
    return on ? "Y" : "N";
}

// EUIs are compared trimmed and upper-cased, so a lower-case EUI in a file matches the same EUI in
// upper case in the table.
std::string eui_key(std::string_view eui) {
    return to_upper_ascii(trim_view(eui));
}

// Devices up to the first empty Device EUI: the ones the file save writes.
int used_devices(const LoRaWANDeviceList& list) {
    int n = 0;
    for (const TDeviceLoRa& d : list.devices()) {
        if (trim_view(d.FDeviceEUI).empty())
            break;
        ++n;
    }
    return n;
}

// Each refusal made here carries one message; line is the record's line in the file.
ImportRefusal refusal(int line, int message, std::vector<std::string> args) {
    return {line, {TableMessage{message, std::move(args)}}};
}

ImportRefusal refusal(int line, const LoRaWANFailure& f) {
    return refusal(line, f.message, f.args);
}

// Reads the flag columns listed; the first text that is not a flag gives the refusal.
struct FlagColumn {
    size_t column;
    bool empty;
    bool* value;
};
std::optional<ImportRefusal> read_flags(const CsvColumns& cols, const CsvRecord& rec, const Names& names,
                                        std::initializer_list<FlagColumn> flags) {
    // Flags are read in the listed order, and the first bad one refuses the record, naming the
    // column's written name and the text found. Flags read before it may already have been stored
    // through their pointers.
    for (const FlagColumn& f : flags) {
        const std::string& text = cols.get(rec, f.column);
        if (!read_csv_flag(text, f.empty, *f.value))
            return refusal(rec.line, Msg_Import_Bad_Flag, {names[f.column].front(), text});
    }
    return std::nullopt;
}

std::vector<std::string> device_cells(const TDeviceLoRa& d) {
    // The cell order matches device_names, so the rows line up under the header from
    // lorawan_csv_header.
    return {flag(d.FEnable), d.FDeviceEUI, d.FJoinEUI,    d.FDeviceName,  d.FActMethod,
            d.FNetSessKey,   d.FAppSessKey, d.FAppKey,    d.FDevAdd,      d.FClassLoRa,
            d.FDiagTimeOut,  d.FRX2Datarate, d.FMnemonic};
}

std::vector<std::string> uplink_cells(const std::string& eui, const TRuleLoRa& r) {
    // The cell order matches uplink_names: the device's EUI first, then the rule's fields.
    return {eui, flag(r.FEnable), r.FPort, r.FStartTest, r.FLenTest, flag(r.FHexTest),
            r.FValueTest, r.FStartBit, r.FNumBits, r.FPosBit, r.FMnemonic};
}

std::vector<std::string> downlink_cells(const std::string& eui, const TRuleLoRa& r) {
    // The cell order matches downlink_names, with the three trigger flags before Time.
    return {eui, flag(r.FEnable), r.FPort, r.FStartBit, r.FNumBits, flag(r.FOnChange),
            flag(r.FOnCMD), flag(r.FOnTimer), r.FTime, r.FPosBit, r.FMnemonic};
}

// The message of a required field left empty, in the order the check meets them: the device's number and the
// column as the file names it.
std::optional<ImportRefusal> missing_value(const CsvColumns& cols, const CsvDocument& csv, const CsvRecord& rec,
                                           const TDeviceLoRa& d, int number, bool address_assigned) {
    // Any non-empty method other than ABP counts as OTAA, as check_device reads it. An empty
    // method requires neither set of keys.
    const bool abp = d.FActMethod == Act_Meth_ABP;
    const bool otaa = !abp && !trim_view(d.FActMethod).empty();
    // A null pointer marks a field this device does not need: session keys only for ABP, App Key
    // only for OTAA, and Device Address only when none will be assigned.
    const std::pair<size_t, const std::string*> required[] = {
        {D_EUI, &d.FDeviceEUI},
        {D_Join, &d.FJoinEUI},
        {D_NwkS, abp ? &d.FNetSessKey : nullptr},
        {D_AppS, abp ? &d.FAppSessKey : nullptr},
        {D_AppKey, otaa ? &d.FAppKey : nullptr},
        {D_Addr, address_assigned ? nullptr : &d.FDevAdd},
        {D_Diag, &d.FDiagTimeOut},
    };
    for (const auto& [column, text] : required) {
        if (text == nullptr || !trim_view(*text).empty())
            continue;
        // An empty activation is named by the check's own message first.
        if (column != D_EUI && column != D_Join && trim_view(d.FActMethod).empty())
            return std::nullopt;
        const int field = cols.field(column);
        // The column is named as the file's header spells it when the file has it, and by its
        // written name otherwise.
        const std::string name = field >= 0 ? csv.header[static_cast<size_t>(field)] : device_names()[column].front();
        return refusal(rec.line, Msg_Import_No_Value, {std::to_string(number), name});
    }
    return std::nullopt;
}

// Fills out.result from the records in file order: from row 1 on replace, or after the last used
// row on append. Every refused row is recorded and skipped, so one bad row does not stop the rest.
void import_devices(const CsvDocument& csv, ImportMode mode, uint32_t address_from, LoRaWANImport& out) {
    const CsvColumns cols(csv.header, device_names());
    const CsvColumns server(csv.header, server_names());
    out.preview.take_reading(csv, cols);
    for (size_t h = 0; h < out.preview.matches.size(); ++h)
        if (out.preview.matches[h] < 0 && server.matches()[h] >= 0)
            out.preview.matches[h] = D_Class; // the network servers' class columns set the class
    // The preview shows Diag. TimeOut filled with 0 when the file lacks the column.
    if (!cols.present(D_Diag))
        out.preview.filled.emplace_back(D_Diag, "0");
    LoRaWANDeviceList& list = out.result;

    // Addresses no assigned one may take: every device's of the table and of the file.
    AddressPool addresses(address_from);
    // Table addresses are held in both modes, so on replace an assigned address never takes one of
    // the replaced devices' addresses.
    for (const TDeviceLoRa& d : list.devices())
        if (!trim_view(d.FDeviceEUI).empty())
            addresses.hold(d.FDevAdd);
    std::unordered_set<uint32_t> file_addresses;
    // Every file address is held before any row is read, so an address assigned to an early row
    // cannot clash with one a later row brings. file_addresses alone decides whether a replaced
    // device may keep its old address.
    for (const CsvRecord& rec : csv.records) {
        const std::string address = clean_hex_field(cols.get(rec, D_Addr));
        addresses.hold(address);
        if (const std::optional<uint32_t> value = device_address_value(address))
            file_addresses.insert(*value);
    }

    // Devices already in the table, by EUI: refused on append, their rules kept on replace.
    std::unordered_map<std::string, TDeviceLoRa> old_devices;
    std::unordered_map<std::string, int> seen; // EUI -> first line in the file
    int next = 0;
    if (mode == ImportMode::Replace) {
        // Devices are moved out before the reset, so their rules and addresses can go back to the
        // same EUI below.
        for (TDeviceLoRa& d : list.devices())
            if (!trim_view(d.FDeviceEUI).empty())
                old_devices.emplace(eui_key(d.FDeviceEUI), std::move(d));
        list.reset();
    } else {
        for (int i = 0; i < LoRaWANDeviceList::Size; ++i)
            if (!trim_view(list[i].FDeviceEUI).empty()) {
                next = i + 1;
                seen.emplace(eui_key(list[i].FDeviceEUI), 0);
            }
    }
    for (const CsvRecord& rec : csv.records) {
        TDeviceLoRa d;
        bool class_c = false;
        bool class_b = false;
        if (auto r = read_flags(cols, rec, device_names(), {{D_Enable, true, &d.FEnable}})) {
            out.preview.refused.push_back(*r);
            continue;
        }
        if (auto r = read_flags(server, rec, server_names(),
                                {{S_Class_C, false, &class_c}, {S_Class_B, false, &class_b}})) {
            out.preview.refused.push_back(*r);
            continue;
        }
        d.FDeviceEUI = clean_hex_field(cols.get(rec, D_EUI));
        d.FJoinEUI = clean_hex_field(cols.get(rec, D_Join));
        d.FDeviceName = cols.get(rec, D_Name);
        d.FNetSessKey = clean_hex_field(cols.get(rec, D_NwkS));
        d.FAppSessKey = clean_hex_field(cols.get(rec, D_AppS));
        d.FAppKey = clean_hex_field(cols.get(rec, D_AppKey));
        d.FDevAdd = clean_hex_field(cols.get(rec, D_Addr));
        // Network servers know no diagnostic time-out; without the column it is 0, as the compiler reads a
        // missing one.
        d.FDiagTimeOut = cols.present(D_Diag) ? cols.get(rec, D_Diag) : "0";
        d.FRX2Datarate = cols.get(rec, D_RX2);
        d.FMnemonic = cols.get(rec, D_Mnemonic);

        const std::string& act = cols.get(rec, D_Act);
        // The full texts or the short forms ABP and OTAA are accepted. A text that is not listed
        // refuses the row.
        const std::optional<std::string> method =
            list_entry(act, {Act_Meth_ABP, Act_Meth_OTAA}, {"ABP", "OTAA"});
        if (!method) {
            out.preview.refused.push_back(
                refusal(rec.line, Msg_Import_Not_Listed, {device_names()[D_Act].front(), act}));
            continue;
        }
        d.FActMethod = *method;
        // An empty method is taken from the keys: an App Key gives OTAA, and otherwise a session
        // key gives ABP.
        if (d.FActMethod.empty() && !trim_view(d.FAppKey).empty())
            d.FActMethod = Act_Meth_OTAA;
        else if (d.FActMethod.empty() && (!trim_view(d.FNetSessKey).empty() || !trim_view(d.FAppSessKey).empty()))
            d.FActMethod = Act_Meth_ABP;

        // number is the row this device would take, used in messages before it is known to be
        // added.
        const int number = next + 1;
        if (cols.present(D_Class)) {
            const std::string& cls = cols.get(rec, D_Class);
            const std::optional<std::string> entry = list_entry(cls, {"A", "C", "B"});
            if (!entry) {
                out.preview.refused.push_back(
                    refusal(rec.line, Msg_Import_Not_Listed, {device_names()[D_Class].front(), cls}));
                continue;
            }
            // Class B is not kept: the device gets class A, and a note tells the user.
            d.FClassLoRa = *entry == "B" ? "A" : *entry;
            if (*entry == "B")
                out.preview.notes.push_back(refusal(rec.line, Msg_Import_Class_B, {std::to_string(number)}));
        } else if (server.present(S_Class_C) || server.present(S_Class_B)) {
            // Without a Class column, the servers' flags decide: C when supports_class_c is set,
            // else A, even when only class B is claimed. With no such column at all, the class
            // stays empty.
            d.FClassLoRa = class_c ? "C" : "A";
        }

        // The limit is tested after the row's flags, method and class, so a row that is bad there
        // gets that refusal rather than the limit's.
        if (next >= LoRaWANDeviceList::Size) {
            out.preview.refused.push_back(refusal(rec.line, Msg_Import_Device_Limit, {std::to_string(next)}));
            continue;
        }
        const std::string key = eui_key(d.FDeviceEUI);
        // An empty EUI skips the duplicate test; missing_value refuses it next.
        if (!key.empty()) {
            if (const auto it = seen.find(key); it != seen.end()) {
                out.preview.refused.push_back(
                    it->second == 0 ? refusal(rec.line, Msg_Import_EUI_In_Table, {trim(d.FDeviceEUI)})
                                    : refusal(rec.line, Msg_Import_EUI_Twice,
                                              {trim(d.FDeviceEUI), std::to_string(it->second)}));
                continue;
            }
        }
        // An OTAA device has no address before it joins; the converter needs one all the same.
        bool assign = d.FActMethod == Act_Meth_OTAA && trim_view(d.FDevAdd).empty();
        // Imported again in place of the table, it keeps the address it was given, unless the file gives that
        // to another device.
        if (const auto old = old_devices.find(key); assign && old != old_devices.end()) {
            const std::optional<uint32_t> before = device_address_value(old->second.FDevAdd);
            if (before && !file_addresses.contains(*before)) {
                d.FDevAdd = trim(old->second.FDevAdd);
                assign = false;
            }
        }
        if (auto r = missing_value(cols, csv, rec, d, number, assign)) {
            out.preview.refused.push_back(*r);
            continue;
        }
        std::optional<uint32_t> address;
        if (assign) {
            // peek only looks; the address is taken only after the check passes, so a refused row
            // leaves it free for the next row.
            address = addresses.peek();
            if (!address) {
                out.preview.refused.push_back(
                    refusal(rec.line, Msg_Import_No_Address, {device_address_text(address_from)}));
                continue;
            }
            d.FDevAdd = device_address_text(*address);
        }
        // The full device check runs with any assigned address already in place, so it names the
        // same failures a save would.
        if (auto f = check_device_fields(d, number)) {
            out.preview.refused.push_back(refusal(rec.line, *f));
            continue;
        }
        if (address) {
            addresses.take(*address);
            out.preview.notes.push_back(
                refusal(rec.line, Msg_Import_Assigned, {std::to_string(number), trim(d.FDeviceEUI), d.FDevAdd}));
        }
        seen.emplace(key, rec.line);
        // On replace, the device gets back the rules its EUI had. On append old_devices is empty,
        // so new devices start without rules.
        if (const auto old = old_devices.find(key); old != old_devices.end()) {
            d.UpLinkRules = std::move(old->second.UpLinkRules);
            d.DownLinkRules = std::move(old->second.DownLinkRules);
        }
        out.preview.show_row(device_cells(d));
        list[next++] = std::move(d);
        ++out.preview.added;
    }
}

// Adds rules to the devices of out.result, matched by EUI, in file order. On replace, every used
// device's rules of this kind are cleared first, including devices no row names.
void import_rules(const CsvDocument& csv, bool uplink, ImportMode mode, LoRaWANImport& out) {
    const CsvColumns cols(csv.header, uplink ? uplink_names() : downlink_names());
    out.preview.take_reading(csv, cols);
    LoRaWANDeviceList& list = out.result;
    std::unordered_map<std::string, int> device_of;
    const int used = used_devices(list);
    // Only devices before the first empty EUI can receive rules.
    for (int i = 0; i < used; ++i) {
        device_of.emplace(eui_key(list[i].FDeviceEUI), i);
        if (mode == ImportMode::Replace)
            (uplink ? list[i].UpLinkRules : list[i].DownLinkRules).clear();
    }
    for (const CsvRecord& rec : csv.records) {
        TRuleLoRa r;
        // U_EUI and W_EUI are both 0, so one index serves either table.
        const std::string& eui = cols.get(rec, U_EUI); // both rule tables start with dev_eui
        std::optional<ImportRefusal> bad;
        if (uplink) {
            bad = read_flags(cols, rec, uplink_names(), {{U_Enable, true, &r.FEnable}, {U_Hex, false, &r.FHexTest}});
            r.FPort = cols.get(rec, U_Port);
            r.FStartTest = cols.get(rec, U_StartTest);
            r.FLenTest = cols.get(rec, U_LenTest);
            r.FValueTest = cols.get(rec, U_Value);
            r.FStartBit = cols.get(rec, U_Start);
            r.FNumBits = cols.get(rec, U_Num);
            r.FPosBit = cols.get(rec, U_Pos);
            r.FMnemonic = cols.get(rec, U_Mnemonic);
        } else {
            bad = read_flags(cols, rec, downlink_names(),
                             {{W_Enable, true, &r.FEnable},
                              {W_Change, false, &r.FOnChange},
                              {W_Cmd, false, &r.FOnCMD},
                              {W_Timer, false, &r.FOnTimer}});
            r.FPort = cols.get(rec, W_Port);
            r.FStartBit = cols.get(rec, W_Start);
            r.FNumBits = cols.get(rec, W_Num);
            r.FTime = cols.get(rec, W_Time);
            r.FPosBit = cols.get(rec, W_Pos);
            r.FMnemonic = cols.get(rec, W_Mnemonic);
        }
        if (bad) {
            out.preview.refused.push_back(*bad);
            continue;
        }
        // The file's EUI is cleaned and normalized as in the device import before the lookup, so
        // case and spacing differences still match.
        const auto dev = device_of.find(eui_key(clean_hex_field(eui)));
        if (dev == device_of.end()) {
            out.preview.refused.push_back(refusal(rec.line, Msg_Import_No_Device, {trim(eui)}));
            continue;
        }
        const int dev_number = dev->second + 1;
        auto& rules = uplink ? list[dev->second].UpLinkRules : list[dev->second].DownLinkRules;
        // A device whose list is full refuses further rows; rules already added stay.
        if (rules.size() >= static_cast<size_t>(TDeviceLoRa::Max_Rules)) {
            out.preview.refused.push_back(
                refusal(rec.line, Msg_Import_Rule_Limit, {trim(eui), std::to_string(TDeviceLoRa::Max_Rules)}));
            continue;
        }
        // rule_number is the 1-based row the rule would take, as the check messages name it.
        const int rule_number = static_cast<int>(rules.size()) + 1;
        // A rule without Port (and, uplink, without Start Test) would end the window's list: refuse it even when
        // disabled, with the Port message.
        const bool ends_list = trim_view(r.FPort).empty() && (!uplink || trim_view(r.FStartTest).empty());
        std::optional<LoRaWANFailure> f;
        if (ends_list)
            f = LoRaWANFailure{uplink ? 5498 : 5508,
                               {std::to_string(dev_number), std::to_string(rule_number)},
                               {dev_number, uplink ? LoRaWANPlace::Uplink : LoRaWANPlace::Downlink, rule_number,
                                uplink ? up_col::Port : down_col::Port}};
        else if (r.FEnable)
            f = uplink ? check_uplink_rule(r, dev_number, rule_number)
                       : check_downlink_rule(r, dev_number, rule_number);
        if (f) {
            out.preview.refused.push_back(refusal(rec.line, *f));
            continue;
        }
        // The preview shows the table's spelling of the EUI, not the file's.
        const std::string& device_eui = list[dev->second].FDeviceEUI;
        out.preview.show_row(uplink ? uplink_cells(device_eui, r) : downlink_cells(device_eui, r));
        rules.push_back(std::move(r));
        ++out.preview.added;
    }
}

} // namespace

std::vector<std::string> lorawan_csv_header(LoRaWANCsvTable table) {
    std::vector<std::string> header;
    // The header is the written (first) name of each field, in column order.
    for (const auto& names : names_of(table))
        header.emplace_back(names.front());
    return header;
}

std::string export_lorawan_csv(const LoRaWANDeviceList& list, LoRaWANCsvTable table, char delimiter) {
    std::vector<std::vector<std::string>> rows;
    // Devices after the first empty EUI, and their rules, are not written.
    const int used = used_devices(list);
    for (int i = 0; i < used; ++i) {
        const TDeviceLoRa& d = list[i];
        switch (table) {
        case LoRaWANCsvTable::Devices:
            rows.push_back(device_cells(d));
            break;
        case LoRaWANCsvTable::Uplink:
            for (const TRuleLoRa& r : d.UpLinkRules)
                rows.push_back(uplink_cells(d.FDeviceEUI, r));
            break;
        case LoRaWANCsvTable::Downlink:
            for (const TRuleLoRa& r : d.DownLinkRules)
                rows.push_back(downlink_cells(d.FDeviceEUI, r));
            break;
        }
    }
    return write_csv(lorawan_csv_header(table), rows, delimiter);
}

LoRaWANImport import_lorawan_csv(const LoRaWANDeviceList& current, bool mode_master, const CsvDocument& csv,
                                 LoRaWANCsvTable table, ImportMode mode, uint32_t address_from) {
    // The import starts from a copy of the current list, so the caller's list is not touched.
    LoRaWANImport out{{}, current, std::nullopt};
    // Devices cannot be imported in end-node mode; rule tables can.
    if (table == LoRaWANCsvTable::Devices && !mode_master) {
        out.error = TableMessage{Msg_Import_End_Node, {}};
        return out;
    }
    const CsvColumns cols(csv.header, names_of(table));
    const size_t eui_column = table == LoRaWANCsvTable::Devices ? size_t{D_EUI} : size_t{U_EUI};
    // Without an EUI column no row could be matched to a device, so the whole file is refused
    // before any row is read.
    if (!cols.present(eui_column)) {
        out.error = TableMessage{Msg_Csv_Missing_Column, {names_of(table)[eui_column].front()}};
        return out;
    }
    if (table == LoRaWANCsvTable::Devices)
        import_devices(csv, mode, address_from, out);
    else
        import_rules(csv, table == LoRaWANCsvTable::Uplink, mode, out);
    // Replacing by nothing would empty the table: a file whose every row is refused must not do that.
    if (mode == ImportMode::Replace && out.preview.nothing_to_import())
        out.result = current;
    return out;
}

} // namespace tessera
