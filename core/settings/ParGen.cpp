/*
 * Maps a ParGenRecord to and from the flat ParGen.xml document through one table of field
 * descriptors, built once in file order. Loading walks the table and looks up each element by key,
 * then converts its text by kind: flags, free texts and fixed lists matched exactly. The band
 * element resets the data-rate and RX2 choices, and the later band-dependent elements are matched
 * against the band already read. Saving walks the same table through par_gen_elements, so the
 * table order is the element order of the written file, and Fixed elements are only ever written.
 */
#include "core/settings/ParGen.h"

#include "core/common/AtomicFile.h"
#include "core/common/Error.h"
#include "core/common/Text.h"
#include "core/common/Xml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <vector>

namespace tessera {
namespace {

constexpr const char* RF_Bands[] = {"EU868", "US915", "KR920", "AS923"};
constexpr const char* Network_Types[] = {"Private", "Public"};
constexpr const char* Transmission_Types[] = {"Unconfirmed", "Confirmed"};
constexpr const char* Classes[] = {"A", "B", "C"};
constexpr const char* Sub_Bands[] = {"1", "2", "3", "4", "5", "6", "7", "8"};

// Entries are whole display texts, tabs and spacing included; match compares them exactly, so a
// stored text that differs only in whitespace loads as no selection.
constexpr const char* DataRates_EU868[] = {
    "0 -\tLoRa: SF12/125kHz 250 [bit/s]", "1 -\tLoRa: SF11/125kHz 440 [bit/s]", "2 -\tLoRa: SF10/125kHz 980 [bit/s]",
    "3 -\tLoRa: SF9/125kHz 1760 [bit/s]", "4 -\tLoRa: SF8/125kHz 3125 [bit/s]", "5 -\tLoRa: SF7/125kHz 5470 [bit/s]",
    "6 - LoRa: SF7/250kHz 11000 [bit/s]", "7 - FSK: 50kbps 50000 [bit/s]",
};
constexpr const char* DataRates_US915[] = {
    "0  -\tLoRa: SF10/125kHz 980 [bit/s]",  "1  -\tLoRa: SF9/125kHz 1760 [bit/s]",
    "2  -\tLoRa: SF8/125kHz 3125 [bit/s]",  "3  -\tLoRa: SF7/125kHz 5470 [bit/s]",
    "4  -\tLoRa: SF8/500kHz 12500 [bit/s]", "8  -\tLoRa: SF12/500kHz 980 [bit/s]",
    "9  -\tLoRa: SF11/500kHz 1760 [bit/s]", "10 - LoRa: SF10/500kHz 3900 [bit/s]",
    "11 - LoRa: SF9/500kHz 7000 [bit/s]",   "12 - LoRa: SF8/500kHz 12500 [bit/s]",
    "13 - LoRa: SF7/500kHz 21900 [bit/s]",
};
constexpr const char* RX2_EU868[] = {"SF12BW125", "SF11BW125", "SF10BW125", "SF9BW125",
                                     "SF8BW125",  "SF7BW125",  "SF7BW250"};
constexpr const char* RX2_US915[] = {"SF12BW500", "SF11BW500", "SF10BW500", "SF9BW500", "SF8BW500", "SF7BW500"};
// Shared by KR920 and AS923, which have RX2 entries but no data-rate list.
constexpr const char* RX2_Other[] = {"SF12BW125", "SF11BW125", "SF10BW125", "SF9BW125", "SF8BW125", "SF7BW125"};

constexpr const char* Comment_Text = "SW_VERSION = 1.000";

// BandDataRate and BandRX2 are matched against the band already in the record, so the Band element
// must come before them in the table.
enum class Kind {
    Text,         // taken and written unchanged
    Flag,         // set exactly by "1"
    Fixed,        // constant of this model: not read, always written as `fixed`
    List,         // matched against `list()`
    Band,         // the RF band: matched, then both band lists rebuilt
    BandDataRate, // matched against the data-rate list of the band already read
    BandRX2,      // matched against the RX2 list of the band already read
};

using Quad = std::array<std::string, 4>;

// Which pointer is set depends on the kind: `text`, or `quad` with `index`, for string values,
// `flag` for Flag, `fixed` for Fixed, and `list` for List.
struct Field {
    std::string key;
    Kind kind;
    std::string ParGenRecord::*text = nullptr;
    Quad ParGenRecord::*quad = nullptr;
    int index = 0;
    bool ParGenRecord::*flag = nullptr;
    const char* fixed = nullptr;
    std::span<const char* const> (*list)() = nullptr;

    // `quad` wins over `text`; Flag and Fixed fields set neither, so both callers handle those
    // kinds before reaching value().
    const std::string& value(const ParGenRecord& r) const { return quad ? (r.*quad)[index] : r.*text; }
    std::string& value(ParGenRecord& r) const { return quad ? (r.*quad)[index] : r.*text; }
};

// Also builds the Band, BandDataRate and BandRX2 fields, which keep their value in a plain string
// member.
Field text(const char* key, std::string ParGenRecord::*member, Kind kind = Kind::Text) {
    Field f{key, kind};
    f.text = member;
    return f;
}
Field list(const char* key, std::string ParGenRecord::*member, std::span<const char* const> (*entries)()) {
    Field f = text(key, member, Kind::List);
    f.list = entries;
    return f;
}
Field flag(const char* key, bool ParGenRecord::*member) {
    Field f{key, Kind::Flag};
    f.flag = member;
    return f;
}
Field fixed(const char* key, const char* value) {
    Field f{key, Kind::Fixed};
    f.fixed = value;
    return f;
}
// Adds four Text fields with 1-based key suffixes over indexes 0..3; the stem
// "Eth_Conn_Primary_DNS" gives keys "Eth_Conn_Primary_DNS1" to "Eth_Conn_Primary_DNS4".
void add_quad(std::vector<Field>& fields, const char* stem, Quad ParGenRecord::*member) {
    for (int i = 0; i < 4; ++i) {
        Field f{std::string(stem) + std::to_string(i + 1), Kind::Text};
        f.quad = member;
        f.index = i;
        fields.push_back(f);
    }
}

// The 48 elements in file order.
const std::vector<Field>& fields() {
    // Built on the first call; C++ runs a function-local static's initializer once, even with
    // concurrent callers. The table must hold exactly 48 entries, because par_gen_elements writes
    // entry i into a 48-element array.
    static const std::vector<Field> table = [] {
        using R = ParGenRecord;
        std::vector<Field> f;
        f.push_back(text("Eth_Conn_Device_Name", &R::Eth_Conn_Device_Name));
        f.push_back(flag("Eth_Conn_DHCP_Cable", &R::Eth_Conn_DHCP_Cable));
        f.push_back(fixed("Eth_Conn_DHCP_WiFi", "0"));
        f.push_back(flag("Eth_Conn_Enable_DNS", &R::Eth_Conn_Enable_DNS));
        add_quad(f, "Eth_Conn_Primary_DNS", &R::Eth_Conn_Primary_DNS);
        add_quad(f, "Eth_Conn_Secondary_DNS", &R::Eth_Conn_Secondary_DNS);
        f.push_back(fixed("LoRaWAN_Mode", ParGen_Mode));
        // Placed before LoRaWAN_DataRate and LoRaWAN_RX2_Datarate, because loading the band resets
        // both.
        f.push_back(text("LoRaWAN_RF_Band", &R::LoRaWAN_RF_Band, Kind::Band));
        f.push_back(text("LoRaWAN_Server_Address", &R::LoRaWAN_Server_Address));
        f.push_back(text("LoRaWAN_Server_Port_Up", &R::LoRaWAN_Server_Port_Up));
        f.push_back(text("LoRaWAN_Server_Port_Down", &R::LoRaWAN_Server_Port_Down));
        f.push_back(text("LoRaWAN_KeepAlive_Interval", &R::LoRaWAN_KeepAlive_Interval));
        f.push_back(list("LoRaWAN_Network_Type", &R::LoRaWAN_Network_Type, network_type_list));
        f.push_back(flag("LoRaWAN_Adaptive_DataRate", &R::LoRaWAN_Adaptive_DataRate));
        f.push_back(text("LoRaWAN_DataRate", &R::LoRaWAN_DataRate, Kind::BandDataRate));
        f.push_back(list("LoRaWAN_Transmission_Type", &R::LoRaWAN_Transmission_Type, transmission_type_list));
        f.push_back(text("LoRaWAN_Join_EUI", &R::LoRaWAN_Join_EUI));
        f.push_back(fixed("LoRaWAN_Activation_Method", ParGen_Activation_Method));
        f.push_back(text("LoRaWAN_Device_Address", &R::LoRaWAN_Device_Address));
        f.push_back(text("LoRaWAN_Network_Session_Key", &R::LoRaWAN_Network_Session_Key));
        f.push_back(text("LoRaWAN_Application_Session_Key", &R::LoRaWAN_Application_Session_Key));
        f.push_back(text("LoRaWAN_Application_Key", &R::LoRaWAN_Application_Key));
        f.push_back(list("LoRaWAN_Class", &R::LoRaWAN_Class, lorawan_class_list));
        f.push_back(text("LoRaWAN_Diagostic_Position", &R::LoRaWAN_Diagostic_Position));
        f.push_back(text("LoRaWAN_RX2_Datarate", &R::LoRaWAN_RX2_Datarate, Kind::BandRX2));
        f.push_back(list("LoRaWAN_Frequency_Sub_Band", &R::LoRaWAN_Frequency_Sub_Band, frequency_sub_band_list));
        add_quad(f, "S7_Protocol_IP", &R::S7_Protocol_IP);
        add_quad(f, "S7_Protocol_SM", &R::S7_Protocol_SM);
        add_quad(f, "S7_Protocol_GAT", &R::S7_Protocol_GAT);
        f.push_back(flag("S7_Protocol_EN_GAT", &R::S7_Protocol_EN_GAT));
        f.push_back(text("S7_Protocol_TimeOut", &R::S7_Protocol_TimeOut));
        f.push_back(flag("S7_Protocol_Enable_Reset_TimeOut", &R::S7_Protocol_Enable_Reset_TimeOut));
        f.push_back(text("S7_Protocol_Reset_TimeOut", &R::S7_Protocol_Reset_TimeOut));
        return f;
    }();
    return table;
}

// The stored text when it is an entry of `entries`, else "" (no selection).
std::string match(std::span<const char* const> entries, const std::string& stored) {
    const bool found = std::any_of(entries.begin(), entries.end(), [&](const char* e) { return stored == e; });
    return found ? stored : std::string();
}

// Gives "" for an empty list, so KR920 leaves the data rate unselected.
std::string first_entry(std::span<const char* const> entries) {
    return entries.empty() ? std::string() : std::string(entries.front());
}

} // namespace

std::span<const char* const> rf_band_list() {
    return RF_Bands;
}
std::span<const char* const> network_type_list() {
    return Network_Types;
}
std::span<const char* const> transmission_type_list() {
    return Transmission_Types;
}
std::span<const char* const> lorawan_class_list() {
    return Classes;
}
std::span<const char* const> frequency_sub_band_list() {
    return Sub_Bands;
}

// Only EU868 and US915 have data-rate entries; every other text, including the bands KR920 and
// AS923, gets an empty list.
std::span<const char* const> data_rate_list(std::string_view rf_band) {
    if (rf_band == "EU868")
        return DataRates_EU868;
    if (rf_band == "US915")
        return DataRates_US915;
    return {};
}

// Any text outside the four bands, including "", gets an empty list.
std::span<const char* const> rx2_datarate_list(std::string_view rf_band) {
    if (rf_band == "EU868")
        return RX2_EU868;
    if (rf_band == "US915")
        return RX2_US915;
    if (rf_band == "KR920" || rf_band == "AS923")
        return RX2_Other;
    return {};
}

// Both lists are looked up from the argument. An unmatched band loaded as "" therefore sets all
// three members to "".
void select_rf_band(ParGenRecord& record, std::string_view rf_band) {
    record.LoRaWAN_RF_Band = std::string(rf_band);
    record.LoRaWAN_DataRate = first_entry(data_rate_list(rf_band));
    record.LoRaWAN_RX2_Datarate = first_entry(rx2_datarate_list(rf_band));
}

// Entry i comes from table entry i. The key pointers point into the static table, so they stay
// valid for the rest of the run. Flags are written as "1" or "0", and texts as held, "" included.
std::array<std::pair<const char*, std::string>, 48> par_gen_elements(const ParGenRecord& record) {
    std::array<std::pair<const char*, std::string>, 48> out;
    const std::vector<Field>& table = fields();
    for (size_t i = 0; i < table.size(); ++i) {
        const Field& f = table[i];
        if (f.kind == Kind::Fixed)
            out[i] = {f.key.c_str(), std::string(f.fixed)};
        else if (f.kind == Kind::Flag)
            out[i] = {f.key.c_str(), std::string((record.*f.flag) ? "1" : "0")};
        else
            out[i] = {f.key.c_str(), f.value(record)};
    }
    return out;
}

ParGenRecord load_par_gen(const std::filesystem::path& file) {
    ParGenRecord record;
    pugi::xml_document doc;
    // When load_xml_file reports no document, the defaults are returned without touching
    // par_gen_root.
    if (!load_xml_file(doc, file))
        return record;
    // The first element is the root even after a declaration or comment: an edited file must not load as
    // defaults and then be overwritten by them.
    const pugi::xml_node root = par_gen_root(doc, file);
    for (const Field& f : fields()) {
        const pugi::xml_node node = root.child(f.key.c_str());
        // An absent element keeps the member's default; Fixed elements are never read.
        if (!node || f.kind == Kind::Fixed)
            continue;
        const std::string stored = element_text(node);
        switch (f.kind) {
        case Kind::Flag:
            // Only the exact text "1" is true; "true", " 1" or "" read as false.
            record.*f.flag = stored == "1";
            break;
        case Kind::Text:
            f.value(record) = stored;
            break;
        case Kind::List:
            // A text outside the list replaces the default with "", no selection.
            f.value(record) = match(f.list(), stored);
            break;
        case Kind::Band:
            // This also overwrites DataRate and RX2 with the band's first entries. If the file
            // then lacks LoRaWAN_DataRate, the first entry of the stored band stays rather than
            // the record's default.
            select_rf_band(record, match(rf_band_list(), stored));
            break;
        case Kind::BandDataRate:
            // The band here is the one loaded from the file, or the default EU868 when the file
            // has no band element.
            record.LoRaWAN_DataRate = match(data_rate_list(record.LoRaWAN_RF_Band), stored);
            break;
        case Kind::BandRX2:
            record.LoRaWAN_RX2_Datarate = match(rx2_datarate_list(record.LoRaWAN_RF_Band), stored);
            break;
        case Kind::Fixed:
            break;
        }
    }
    return record;
}

// Accepts a root named Par_Gen, or any root holding at least one of the 48 keys as a child. Any
// other root throws.
pugi::xml_node par_gen_root(const pugi::xml_document& doc, const std::filesystem::path& file) {
    const pugi::xml_node root = root_element(doc);
    if (std::string_view(root.name()) == "Par_Gen")
        return root;
    for (const Field& f : fields())
        if (root.child(f.key.c_str()))
            return root;
    throw UnusableFileError("File " + file.string() + " is not a communication settings file: its root element is " +
                            root.name() + " instead of Par_Gen, and it holds none of the settings");
}

std::string par_gen_xml(const ParGenRecord& record) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Par_Gen");
    // Appended after the root, so the comment follows the root element at document level.
    doc.append_child(pugi::node_comment).set_value(Comment_Text);
    for (const auto& [key, value] : par_gen_elements(record)) {
        pugi::xml_node element = root.append_child(key);
        // An empty value leaves the element without a text node, written as an empty element.
        if (!value.empty())
            element.text().set(value.c_str());
    }
    return to_compact_xml(doc);
}

void save_par_gen(const ParGenRecord& record, const std::filesystem::path& file) {
    // The whole text is built before the file is touched.
    write_file_atomically(file, par_gen_xml(record));
}

// Reads the root element directly, without the par_gen_root check. Any exception or failed load
// counts as gateway mode, and "end node" in any letter case counts as end node.
bool par_gen_is_master(const std::filesystem::path& file) {
    try {
        pugi::xml_document doc;
        if (!load_xml_file(doc, file))
            return true;
        return to_upper_ascii(element_text(root_element(doc).child("LoRaWAN_Mode"))) != "END NODE";
    } catch (const std::exception&) {
        return true;
    }
}

} // namespace tessera
