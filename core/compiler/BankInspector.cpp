/*
 * Decodes a bank image into a tree of named values plus a list of problem texts, so that a
 * compiled bank1.bin or bank2.bin can be read and checked against the layout restated below.
 * Inspect_Bank picks the bank by the image's size and hands the bytes to a Decoder, whose methods
 * walk fixed offsets and append DumpNode children as they go. A mismatch with the expected layout
 * is recorded as a problem and decoding carries on; only a size that fits neither bank throws. The
 * DumpNode add methods build the tree, find walks it by a dotted path, and readable_value turns
 * one leaf into text.
 */
#include "core/compiler/BankInspector.h"

#include "core/common/AtomicFile.h"
#include "core/common/Error.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace tessera {

// The layouts are restated here on purpose instead of taken from the compiler's headers: a mistake in one
// of them then shows up as a disagreement instead of being repeated.
namespace {

// Only an image of exactly this size is decoded as bank 1.
constexpr size_t Bank1_Size = 2048;
// A larger bank 2 image is reported as a problem but still decoded.
constexpr size_t Bank2_Capacity = 524288;
// Bank 2 file offset 0 is device address 0x80000, so the area's address 0x87000 lies at file
// offset 0x7000, the same offset Area_Offset computes from the S7 table.
constexpr uint32_t Bank2_Address = 0x80000;
constexpr uint32_t Area_Address = 0x87000;
constexpr size_t S7_Entries = 1024;
constexpr size_t S7_Entry_Size = 28;
// 1024 entries of 28 bytes are 28672 bytes, which is 0x7000.
constexpr size_t Area_Offset = S7_Entries * S7_Entry_Size; // 0x7000
constexpr size_t Header_Size = 36;
constexpr size_t Device_Size = 96;
constexpr size_t Rule_Size = 24;
// The device list always reserves room for at least this many devices, however few are compiled.
constexpr uint32_t Min_Slots = 100;

using Bytes = std::span<const uint8_t>;

// Least significant byte first; callers choose offsets that lie inside the span.
uint16_t u16(Bytes b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
// For example, the bytes 00 00 08 00 give 0x80000.
uint32_t u32(Bytes b, size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Uppercase digits behind "0x", so 0x87000 prints as "0x87000"; 24 bytes hold the 18 characters of
// the largest 64-bit value and the NUL.
std::string hex_number(uint64_t v) {
    char buf[24];
    const int n = std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
    return std::string(buf, static_cast<size_t>(n));
}

// Image texts hold one byte per character; shown as the characters they stand for.
void append_latin1(std::string& out, uint8_t c) {
    // Latin-1 to UTF-8: a byte below 0x80 is kept, and a higher one becomes two bytes, e.g. 0xE9
    // becomes C3 A9.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// A NUL-terminated text of at most `size` bytes.
std::string field_text(Bytes b, size_t at, size_t size) {
    // Stops at the first NUL, or after `size` bytes when the field is full and has none.
    std::string s;
    for (size_t i = 0; i < size && b[at + i] != 0; ++i)
        append_latin1(s, b[at + i]);
    return s;
}

// With msb_first the bytes are printed last to first, so a value stored least significant byte
// first reads as a number: the bytes 01 02 print as "0201" with it and as "0102" without it.
std::string hex_bytes(Bytes b, size_t at, size_t size, bool msb_first, const char* separator = "") {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t c = b[msb_first ? at + size - 1 - i : at + i];
        if (i > 0)
            s += separator;
        s.push_back(Digits[c >> 4]);
        s.push_back(Digits[c & 15]);
    }
    return s;
}

// An IPv4 address stored first number first.
std::string dotted(Bytes b, size_t at) {
    // Printed in stored order, unlike the S7 PLC address, which is read as a u32 and printed from
    // its top byte.
    return std::to_string(b[at]) + "." + std::to_string(b[at + 1]) + "." + std::to_string(b[at + 2]) + "." +
           std::to_string(b[at + 3]);
}

// True for an empty range.
bool all_zero(Bytes b, size_t at, size_t size) {
    return std::all_of(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + size),
                       [](uint8_t c) { return c == 0; });
}

struct Code {
    uint32_t code;
    const char* name;
};

// Linear search for the first matching code; a code missing from the table gives "unknown" instead
// of failing.
template <size_t N> std::string name_of(const Code (&table)[N], uint32_t code) {
    for (const Code& c : table)
        if (c.code == code)
            return c.name;
    return "unknown";
}

constexpr Code PLC_Types[] = {{0, "S7200"},  {1, "Logo0BA8"}, {10, "S7300"},
                              {20, "S7400"}, {30, "S71200"},  {40, "S71500"}};
constexpr Code Data_Types[] = {{1, "Bit"},   {2, "Byte"}, {3, "Char"}, {4, "Word"},   {5, "Int"},
                               {6, "DWord"}, {7, "DInt"}, {8, "Real"}, {25, "String"}};
constexpr Code Data_Identifiers[] = {{8, "OB"},   {10, "DB"}, {11, "SDB"}, {12, "FC"},
                                     {13, "SFC"}, {14, "FB"}, {15, "SFB"}};
constexpr Code PLC_Areas[] = {
    {0x80, "Direct peripheral access (P)"}, {0x81, "Inputs (I)"}, {0x82, "Output (Q)"}, {0x83, "Flags (M) (Merker)"}};
constexpr Code RF_Bands[] = {{0, "EU868"}, {1, "US915"}, {2, "KR920"}, {3, "AS923"}};
constexpr Code Data_Rates[] = {{0, "SF12BW125"}, {1, "SF11BW125"},  {2, "SF10BW125"}, {3, "SF9BW125"},
                               {4, "SF8BW125"},  {5, "SF7BW125"},   {6, "SF7BW250"},  {8, "SF12BW500"},
                               {9, "SF11BW500"}, {10, "SF10BW500"}, {11, "SF9BW500"}, {12, "SF8BW500"},
                               {13, "SF7BW500"}};
constexpr Code Operating_Modes[] = {{0x1111, "gateway"}, {0x2100, "end node"}, {0, "none"}};

// Holds the image and the dump it fills; its methods share no other state, and each appends nodes
// to the tree it is given and problems to the dump.
class Decoder {
public:
    Decoder(Bytes bytes, BankDump& dump) : b_(bytes), dump_(dump) {}

    void bank1();
    void bank2();

private:
    // Problems are only collected, so a single run lists every disagreement instead of stopping at
    // the first.
    void problem(std::string text) { dump_.problems.push_back(std::move(text)); }
    void s7_table(DumpNode& root);
    void lorawan_area(DumpNode& root);
    void device(DumpNode& list, size_t index, size_t at);
    void concentrator_text(DumpNode& root, size_t at);
    // File offset of a device address in bank 2, or SIZE_MAX when outside the file.
    size_t offset_of(uint32_t address) const {
        // An address below the base or beyond the end gives SIZE_MAX; for example 0x87024 gives
        // 0x7024, and the end of the file itself is still accepted.
        if (address < Bank2_Address || address - Bank2_Address > b_.size())
            return SIZE_MAX;
        return address - Bank2_Address;
    }

    Bytes b_;
    BankDump& dump_;
};

// Decodes the fixed fields of the General_Block, then checks that every other byte is zero and
// that the checksum matches.
void Decoder::bank1() {
    DumpNode& g = dump_.root.add_object("General_Block");
    struct Fixed {
        const char* name;
        size_t at;
        size_t size;
        uint32_t expected;
    };
    // Each of these fields must hold its expected value; a size of 4 reads it as u32 and any other
    // size as u16.
    static constexpr Fixed Family[] = {{"Family_0", 0, 4, 250000},  {"Family_4", 4, 4, 250000},
                                       {"Family_12", 12, 4, 9600},  {"Family_52", 52, 2, 10000},
                                       {"Family_54", 54, 2, 10001}, {"Family_56", 56, 2, 10001}};
    for (const Fixed& f : Family) {
        const uint32_t v = f.size == 4 ? u32(b_, f.at) : u16(b_, f.at);
        g.add_number(f.name, v);
        if (v != f.expected)
            problem("family field at offset " + std::to_string(f.at) + " is " + std::to_string(v) + ", not " +
                    std::to_string(f.expected));
    }
    // Eight single bytes, each of which is expected to be 8.
    DumpNode& f436 = g.add_array("Family_436");
    for (size_t i = 0; i < 8; ++i) {
        f436.add_number("", b_[436 + i]);
        if (b_[436 + i] != 8)
            problem("family field at offset " + std::to_string(436 + i) + " is " + std::to_string(b_[436 + i]) +
                    ", not 8");
    }
    g.add_text("IP_Address", dotted(b_, 40));
    g.add_text("Subnet_Mask", dotted(b_, 44));
    g.add_text("Gateway", dotted(b_, 48));
    g.add_number("Reset_TimeOut_ms", u32(b_, 276));
    // Only bit 0, DHCP, may be set.
    const uint16_t flags = u16(b_, 1256);
    g.add_number("Flags", flags, true);
    g.add_bool("DHCP", (flags & 1) != 0);
    if ((flags & ~1u) != 0)
        problem("flags at offset 1256 have bits other than DHCP set: " + hex_number(flags));
    g.add_text("Device_Name", field_text(b_, 1300, 32));
    // Byte 1331 is the last one of the 32-byte name field; when it is not zero, field_text read
    // all 32 bytes and found no NUL.
    if (b_[1331] != 0)
        problem("device name at offset 1300 is not NUL-terminated");
    g.add_text("Secondary_DNS", dotted(b_, 1340));
    g.add_text("Primary_DNS", dotted(b_, 1420));
    g.add_number("S7_TimeOut", u16(b_, 1434));
    const uint32_t bank2_base = u32(b_, 1620);
    g.add_number("Bank2_Base", bank2_base, true);
    if (bank2_base != Bank2_Address)
        problem("Bank2_Base is " + hex_number(bank2_base) + ", not 0x80000");
    const uint32_t count = u32(b_, 1624);
    g.add_number("S7_Rule_Count", count);
    if (count > S7_Entries)
        problem("S7 rule count " + std::to_string(count) + " exceeds the 1024 entries of the table");
    g.add_text("Version", field_text(b_, 1644, 8));
    const uint32_t area = u32(b_, 1652);
    g.add_number("LoRaWAN_Area_Address", area, true);
    if (area != Area_Address)
        problem("LoRaWAN_Area_Address is " + hex_number(area) + ", not 0x87000");

    // Every byte outside the fields above is 0 in a sound block.
    static constexpr std::pair<size_t, size_t> Fields[] = {{0, 8},    {12, 4},   {40, 12},   {52, 6},   {276, 4},
                                                           {436, 8},  {1256, 2}, {1300, 32}, {1340, 4}, {1420, 4},
                                                           {1434, 2}, {1620, 8}, {1644, 12}};
    // The map covers bytes 0 to 2043 only: the checksum in bytes 2044 to 2047 is checked
    // separately below.
    std::array<bool, 2044> in_field{};
    for (const auto& [at, size] : Fields)
        std::fill_n(in_field.begin() + static_cast<std::ptrdiff_t>(at), size, true);
    for (size_t at = 0; at < in_field.size(); ++at)
        if (!in_field[at] && b_[at] != 0)
            problem("byte at offset " + std::to_string(at) + " is " + std::to_string(b_[at]) +
                    " where the block has no field");

    // A plain byte sum; at most 2044 times 255, which is 521220, so it cannot wrap a uint32_t.
    uint32_t sum = 0;
    for (size_t i = 0; i < 2044; ++i)
        sum += b_[i];
    const uint32_t stored = u32(b_, 2044);
    DumpNode& c = dump_.root.add_object("Checksum");
    c.add_number("Stored", stored);
    c.add_number("Computed", sum);
    c.add_bool("Valid", stored == sum);
    if (stored != sum)
        problem("checksum is " + std::to_string(stored) + " but the bytes 0 to 2043 add up to " + std::to_string(sum));
}

// The used entries are the leading ones that are not entirely zero; the first all-zero entry ends
// the table, and any nonzero entry after it is reported.
void Decoder::s7_table(DumpNode& root) {
    DumpNode& table = root.add_object("S7_Table");
    size_t used = 0;
    // For example, nonzero entries 0 and 1 followed by a zero entry 2 give 2 used entries.
    while (used < S7_Entries && !all_zero(b_, used * S7_Entry_Size, S7_Entry_Size))
        ++used;
    table.add_number("Used_Entries", used);
    for (size_t i = used; i < S7_Entries; ++i)
        if (!all_zero(b_, i * S7_Entry_Size, S7_Entry_Size))
            problem("S7 entry " + std::to_string(i) + " is not zero although entry " + std::to_string(used) +
                    " before it is unused");
    DumpNode& entries = table.add_array("Entries");
    for (size_t i = 0; i < used; ++i) {
        const size_t at = i * S7_Entry_Size;
        const Bytes e = b_.subspan(at, S7_Entry_Size);
        // Bit 0x20 of the options byte decides between a write rule and a read rule.
        const uint8_t options = e[23];
        const bool write = (options & 0x20) != 0;
        DumpNode& n = entries.add_object("Entry " + std::to_string(i));
        n.add_number("Index", i);
        n.add_text("Kind", write ? "write" : "read");
        // Read as a u32 and printed from its top byte down, so the stored bytes 1, 0, 168, 192
        // print as 192.168.0.1.
        const uint32_t ip = u32(e, 0);
        n.add_text("PLC_Address", std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 255) + "." +
                                      std::to_string((ip >> 8) & 255) + "." + std::to_string(ip & 255));
        n.add_number("PollTime", u32(e, 4));
        n.add_number("PLC_Add", u16(e, 8));
        n.add_number("DB_Number", u16(e, 10));
        n.add_number("PLC_Port", u16(e, 12));
        n.add_number("Position", u16(e, 14));
        n.add_number("Bit", e[18]);
        n.add_text("PLC_Type", name_of(PLC_Types, e[19]));
        n.add_number("PLC_Type_Code", e[19]);
        n.add_text("Data_Type", name_of(Data_Types, e[20]));
        n.add_number("Data_Type_Code", e[20]);
        n.add_text("Data_Identifier", name_of(Data_Identifiers, e[21]));
        n.add_number("Data_Identifier_Code", e[21]);
        n.add_number("Options", options, true);
        n.add_bool("OnChange", (options & 0x01) != 0);
        n.add_bool("Swap", (options & 0x04) != 0);
        n.add_bool("SwapWord", (options & 0x08) != 0);
        n.add_bool("OnCMD", (options & 0x10) != 0);
        n.add_number("PLC_Bit", e[24]);
        n.add_text("PLC_Area", name_of(PLC_Areas, e[25]));
        n.add_number("PLC_Area_Code", e[25], true);
        // Byte 26 holds the rack in its top three bits and the slot in its low five, so 0x22 gives
        // rack 1, slot 2.
        n.add_number("Rack", e[26] >> 5);
        n.add_number("Slot", e[26] & 31);
        n.add_number("Length", e[27]);

        const std::string where = "S7 entry " + std::to_string(i) + ": ";
        // Bytes 16, 17 and 22 are reserved and must be zero.
        if (e[16] != 0 || e[17] != 0 || e[22] != 0)
            problem(where + "reserved bytes are not 0");
        // Bits 0x80, 0x40 and 0x02 are never valid, and a read rule may set neither OnChange
        // (0x01) nor OnCMD (0x10).
        if ((options & 0xC2) != 0 || (!write && (options & 0x11) != 0))
            problem(where + "option bits " + hex_number(options) + " are not valid for a " +
                    (write ? "write" : "read") + " rule");
    }
}

// Decodes one 96-byte device record that starts at file offset `at`.
void Decoder::device(DumpNode& list, size_t index, size_t at) {
    const Bytes d = b_.subspan(at, Device_Size);
    DumpNode& n = list.add_object("Device " + std::to_string(index));
    n.add_number("Index", index);
    // The EUIs and DevADDR are shown most significant byte first; the keys are shown in their
    // stored byte order.
    n.add_text("DevEUI", hex_bytes(d, 0, 8, true));
    n.add_text("JoinEUI", hex_bytes(d, 8, 8, true));
    n.add_text("DevNAME", field_text(d, 16, 16));
    n.add_text("NwkSKey", hex_bytes(d, 32, 16, false));
    n.add_text("AppSKey", hex_bytes(d, 48, 16, false));
    n.add_text("AppKey", hex_bytes(d, 64, 16, false));
    n.add_text("DevADDR", hex_bytes(d, 80, 4, true));
    const uint32_t options = u32(d, 84);
    n.add_number("options", options, true);
    static constexpr const char* Classes[] = {"A", "B", "C", "unknown"};
    // The low two bits index the class names; the value 3 shows as "unknown" and is also reported
    // as a problem below.
    n.add_text("Class", Classes[options & 3]);
    n.add_text("Activation", (options & 0x100) != 0 ? "OTAA" : "ABP");
    n.add_number("timeout", u32(d, 88));
    n.add_number("DL_settings", d[92]);
    n.add_text("DL_settings_Name", name_of(Data_Rates, d[92]));

    const std::string where = "device " + std::to_string(index) + ": ";
    if ((options & 0x20) == 0)
        problem(where + "options lack the bit 0x20 of a compiled device");
    // The allowed bits are 0x1, 0x2, 0x20 and 0x100, which together make the mask 0x123.
    if ((options & ~0x123u) != 0 || (options & 3) == 3)
        problem(where + "options " + hex_number(options) + " have bits outside class, 0x20 and 0x100");
    if (!all_zero(d, 93, 3))
        problem(where + "spare bytes are not 0");
}

// The area at file offset 0x7000 holds a 36-byte header, the device slots, the rules, each rule's
// test bytes and finally the concentrator text. Every address stored in the header is checked
// against the position the counts give, and decoding stops early when a list does not fit the
// file.
void Decoder::lorawan_area(DumpNode& root) {
    const Bytes h = b_.subspan(Area_Offset, Header_Size);
    const uint32_t num_devices = u32(h, 0);
    const uint32_t num_rules = u32(h, 4);
    const uint32_t dev_list = u32(h, 8);
    const uint32_t rule_list = u32(h, 12);
    const uint32_t conf_file = u32(h, 16);
    const uint32_t mode = u32(h, 20);
    DumpNode& n = root.add_object("LoRaWAN_Header");
    n.add_number("Num_Devices", num_devices);
    n.add_number("Num_Rules", num_rules);
    n.add_number("Address_DevList", dev_list, true);
    n.add_number("Address_RuleList", rule_list, true);
    n.add_number("Address_ConfFile", conf_file, true);
    n.add_number("opzioni_funzionamento", mode, true);
    n.add_text("Operating_Mode", name_of(Operating_Modes, mode));
    n.add_number("RF_Band", h[24]);
    n.add_text("RF_Band_Name", name_of(RF_Bands, h[24]));
    n.add_number("DataRate", h[25]);
    n.add_text("DataRate_Name", name_of(Data_Rates, h[25]));
    n.add_number("Adaptive_DataRate", h[26]);
    n.add_number("Transmission_Type", h[27]);
    n.add_number("position_diagnostic", u32(h, 28));
    n.add_number("Freq_SubBand", h[32]);
    if (!all_zero(h, 33, 3))
        problem("LoRaWAN header: spare bytes are not 0");

    // The lists follow the header in a fixed order; every address must agree with the counts before it.
    const uint64_t slots = std::max(num_devices, Min_Slots);
    const uint64_t expected_rule_list = uint64_t{Area_Address} + Header_Size + slots * Device_Size;
    if (dev_list != Area_Address + Header_Size)
        problem("Address_DevList is " + hex_number(dev_list) + ", not " + hex_number(Area_Address + Header_Size));
    if (rule_list != expected_rule_list)
        problem("Address_RuleList is " + hex_number(rule_list) + ", but " + std::to_string(num_devices) +
                " devices put the rule list at " + hex_number(expected_rule_list));

    const size_t devices_at = Area_Offset + Header_Size;
    // Even the unused slots must lie inside the file.
    if (devices_at + slots * Device_Size > b_.size()) {
        problem("the device list of " + std::to_string(num_devices) + " devices does not fit the file");
        return;
    }
    DumpNode& devices = root.add_array("Devices");
    // Only the compiled devices are decoded; the slots after them must stay zero.
    for (size_t i = 0; i < num_devices; ++i)
        device(devices, i, devices_at + i * Device_Size);
    for (size_t i = num_devices; i < slots; ++i)
        if (!all_zero(b_, devices_at + i * Device_Size, Device_Size))
            problem("unused device slot " + std::to_string(i) + " is not zero");

    const size_t rules_at = devices_at + slots * Device_Size;
    // Computed in 64 bits so that a huge rule count cannot wrap before the size comparison.
    const uint64_t rules_end = rules_at + uint64_t{num_rules} * Rule_Size;
    if (rules_end > b_.size()) {
        problem("the rule list of " + std::to_string(num_rules) + " rules does not fit the file");
        return;
    }
    // Test bytes run from each rule's address to the next rule's (the last one's to the text).
    DumpNode& rules = root.add_array("Rules");
    // The first rule's test bytes begin right after the rule list. The expected address advances
    // only past a rule whose address agrees, so the rules after a bad one are checked against the
    // last good position.
    uint64_t expected_test_add = Bank2_Address + rules_end;
    for (size_t i = 0; i < num_rules; ++i) {
        const Bytes r = b_.subspan(rules_at + i * Rule_Size, Rule_Size);
        const uint32_t test_add = u32(r, 8);
        // A rule's test bytes end where the next rule's begin; the last rule's end at the
        // concentrator text.
        const uint32_t next_add = i + 1 < num_rules ? u32(b_, rules_at + (i + 1) * Rule_Size + 8) : conf_file;
        const uint16_t options = u16(r, 22);
        const bool downlink = (options & 0x08) != 0;
        DumpNode& rn = rules.add_object("Rule " + std::to_string(i));
        rn.add_number("Index", i);
        rn.add_text("Direction", downlink ? "downlink" : "uplink");
        rn.add_number("num_device", u16(r, 0));
        rn.add_number("port", u16(r, 2));
        // The value 0xFFFF is shown in hex, a plain number in decimal.
        rn.add_number("start_test", u16(r, 4), u16(r, 4) == 0xFFFF);
        rn.add_number("len_test", u16(r, 6), u16(r, 6) == 0xFFFF);
        rn.add_number("data_test_add", test_add, true);
        rn.add_number("time_poll", u32(r, 12));
        rn.add_number("byte_offset_frame", u16(r, 16));
        rn.add_number("byte_offset_memory", u16(r, 18));
        rn.add_number("num_bytes", u16(r, 20));
        rn.add_number("options", options, true);
        rn.add_bool("OnChange", (options & 0x01) != 0);
        rn.add_bool("OnCommand", (options & 0x02) != 0);
        rn.add_bool("OnTimer", (options & 0x04) != 0);

        const std::string where = "rule " + std::to_string(i) + ": ";
        const size_t test_at = offset_of(test_add);
        const size_t test_end = offset_of(next_add);
        // When the address disagrees or does not give a valid range, no test bytes are shown and
        // the expected address stays where it was.
        if (test_add != expected_test_add || test_at == SIZE_MAX || test_end == SIZE_MAX || test_end < test_at) {
            problem(where + "data_test_add " + hex_number(test_add) + " does not follow the rule list and the " +
                    "test bytes before it (expected " + hex_number(expected_test_add) + ")");
            rn.add_text("Test_Bytes", "");
        } else {
            rn.add_text("Test_Bytes", hex_bytes(b_, test_at, test_end - test_at, false, " "));
            expected_test_add = next_add;
        }
        // num_device must index one of the compiled devices.
        if (u16(r, 0) >= num_devices)
            problem(where + "num_device " + std::to_string(u16(r, 0)) + " is not a compiled device");
        // Only the low four option bits are valid, and an uplink rule must have both its options
        // and its time_poll at zero.
        if ((options & ~0x0Fu) != 0 || (!downlink && (options != 0 || u32(r, 12) != 0)))
            problem(where + "options " + hex_number(options) + " or time_poll do not fit " +
                    (downlink ? "a downlink" : "an uplink") + " rule");
        // A downlink rule must have no start or length for its test and an empty range of test
        // bytes.
        if (downlink && (u16(r, 4) != 0 || u16(r, 6) != 0 || test_add != next_add))
            problem(where + "a downlink rule has test values");
    }
    // After the loop the expected address is the end of the last rule's test bytes, or the end of
    // the rule list when there are no rules.
    if (conf_file != expected_test_add)
        problem("Address_ConfFile is " + hex_number(conf_file) + ", but the lists end at " +
                hex_number(expected_test_add));
    const size_t text_at = offset_of(conf_file);
    // The second test is needed because offset_of also accepts the address that lies exactly at
    // the end of the file.
    if (text_at == SIZE_MAX || text_at >= b_.size()) {
        problem("Address_ConfFile " + hex_number(conf_file) + " lies outside the file");
        return;
    }
    concentrator_text(root, text_at);
}

// The text runs up to the first NUL byte; a sound image ends with that NUL directly after a final
// line feed and holds no carriage return.
void Decoder::concentrator_text(DumpNode& root, size_t at) {
    DumpNode& t = root.add_object("Concentrator_Text");
    const auto begin = b_.begin() + static_cast<std::ptrdiff_t>(at);
    const auto nul = std::find(begin, b_.end(), uint8_t{0});
    if (nul == b_.end())
        problem("the concentrator text has no final NUL byte");
    else if (nul + 1 != b_.end())
        problem("the file goes on for " + std::to_string(b_.end() - nul - 1) +
                " bytes after the concentrator text's NUL byte");
    if (std::find(begin, nul, uint8_t{'\r'}) != nul)
        problem("the concentrator text holds carriage returns");
    // An empty text, where the NUL comes first, also counts as lacking the final line feed.
    if (nul == begin || *(nul - 1) != '\n')
        problem("the concentrator text does not end with a line feed");
    std::vector<std::string> lines;
    std::string line;
    // Lines are split at line feeds, and a trailing empty piece is dropped, so "a\nb\n" gives 2
    // lines and "a\nb" does too.
    for (auto p = begin; p != nul; ++p) {
        if (*p == '\n') {
            lines.push_back(std::move(line));
            line.clear();
        } else {
            append_latin1(line, *p);
        }
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    t.add_number("Line_Count", lines.size());
    DumpNode& list = t.add_array("Lines");
    list.verbatim = true;
    for (std::string& l : lines)
        list.add_text("", std::move(l));
}

// Decodes the S7 table first and then the LoRaWAN area, so their nodes appear in that order.
void Decoder::bank2() {
    if (b_.size() > Bank2_Capacity)
        problem("the image has " + std::to_string(b_.size()) + " bytes, more than the 524288 of bank 2");
    s7_table(dump_.root);
    lorawan_area(dump_.root);
}

} // namespace

// Each dot-separated part selects a child: a decimal index inside an array, otherwise the first
// child with that name. "Devices.0.DevEUI" is an example. An empty path returns this node, and an
// unknown name, a non-numeric part or an index out of range gives nullptr.
const DumpNode* DumpNode::find(std::string_view path) const {
    const DumpNode* node = this;
    while (!path.empty()) {
        const size_t dot = path.find('.');
        const std::string_view part = path.substr(0, dot);
        path = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
        const DumpNode* next = nullptr;
        if (node->kind == Kind::Array) {
            size_t index = 0;
            const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), index);
            if (ec == std::errc{} && end == part.data() + part.size() && index < node->children.size())
                next = &node->children[index];
        } else {
            for (const DumpNode& c : node->children)
                if (c.name == part) {
                    next = &c;
                    break;
                }
        }
        if (next == nullptr)
            return nullptr;
        node = next;
    }
    return node;
}

// Numbers follow their hex flag; objects and arrays have no value of their own and give empty
// text.
std::string DumpNode::readable_value() const {
    switch (kind) {
    case Kind::Text:
        return text;
    case Kind::Bool:
        return flag ? "yes" : "no";
    case Kind::Number:
        return hex ? hex_number(number) : std::to_string(number);
    default:
        return {};
    }
}

// Every add method appends a new child through this one and then changes its kind, so each child
// keeps the name it is given.
DumpNode& DumpNode::add_object(std::string n) {
    DumpNode& c = children.emplace_back();
    c.kind = Kind::Object;
    c.name = std::move(n);
    return c;
}

DumpNode& DumpNode::add_array(std::string n) {
    DumpNode& c = add_object(std::move(n));
    c.kind = Kind::Array;
    return c;
}

DumpNode& DumpNode::add_text(std::string n, std::string value) {
    DumpNode& c = add_object(std::move(n));
    c.kind = Kind::Text;
    c.text = std::move(value);
    return c;
}

DumpNode& DumpNode::add_number(std::string n, uint64_t value, bool as_hex) {
    DumpNode& c = add_object(std::move(n));
    c.kind = Kind::Number;
    c.number = value;
    c.hex = as_hex;
    return c;
}

DumpNode& DumpNode::add_bool(std::string n, bool value) {
    DumpNode& c = add_object(std::move(n));
    c.kind = Kind::Bool;
    c.flag = value;
    return c;
}

// Exactly 2048 bytes means bank 1. Otherwise the image must at least reach past the LoRaWAN
// header, which takes 0x7000 + 36 = 28708 bytes, to be read as bank 2; any smaller size throws.
BankDump Inspect_Bank(std::span<const uint8_t> bytes, const std::string& file_name) {
    BankDump dump;
    dump.file_name = file_name;
    dump.size = bytes.size();
    if (bytes.size() == Bank1_Size) {
        dump.bank = 1;
        Decoder(bytes, dump).bank1();
    } else if (bytes.size() >= Area_Offset + Header_Size) {
        dump.bank = 2;
        Decoder(bytes, dump).bank2();
    } else {
        throw Error("File " + file_name + ": " + std::to_string(bytes.size()) +
                    " bytes is neither a bank1.bin (2048 bytes) nor a bank2.bin (at least " +
                    std::to_string(Area_Offset + Header_Size) + " bytes)");
    }
    return dump;
}

// Reads the whole file first; its path is the name shown in any error.
BankDump Inspect_Bank_File(const std::filesystem::path& file) {
    const std::string bytes = read_file_bytes(file);
    return Inspect_Bank({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, file.string());
}

} // namespace tessera
