/*
 * Compiles the enabled S7comm rules of an XML protocol file into a fixed-size byte table and
 * copies that table into the image. Read_S7_Protocol walks the read rules and then the write
 * rules, reading each rule's attributes into a values array indexed by the A_ enum. fill_entry
 * then encodes them into one S7_Entry_Size slot of the table. Small lookup tables turn editor
 * texts into codes, each with its own default for unknown or absent text. Store_S7_Table later
 * copies the whole table, whatever number of entries is in use.
 */
#include "core/compiler/S7Table.h"

#include "core/common/IpAddress.h"
#include "core/common/WholeNumber.h"
#include "core/common/Xml.h"
#include "core/compiler/ImageBytes.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace tessera {
namespace {

struct Code {
    const char* text;
    uint8_t code;
};

constexpr Code PLC_Types[] = {{"S7200", 0},  {"Logo0BA8", 1}, {"S7300", 10},
                              {"S7400", 20}, {"S71200", 30},  {"S71500", 40}};
constexpr Code Data_Identifiers[] = {{"OB", 8},   {"DB", 10}, {"SDB", 11}, {"FC", 12},
                                     {"SFC", 13}, {"FB", 14}, {"SFB", 15}};
constexpr Code PLC_Areas[] = {
    {"Direct peripheral access (P)", 0x80}, {"Inputs (I)", 0x81}, {"Output (Q)", 0x82}, {"Flags (M) (Merker)", 0x83}};

// A length of 0, used by String, is replaced by String_Len in fill_entry.
struct DataType {
    const char* text;
    uint8_t code;
    uint8_t length;
};
constexpr DataType Data_Types[] = {{"Bit", 1, 1},   {"Byte", 2, 1}, {"Char", 3, 1}, {"Word", 4, 2},   {"Int", 5, 2},
                                   {"DWord", 6, 4}, {"DInt", 7, 4}, {"Real", 8, 4}, {"String", 25, 0}};

// The attributes a rule is compiled from, in the order the editor stores them (see read_attributes); read rules
// have no OnChange and OnCMD.
constexpr const char* Rule_Attributes[] = {
    "Enable",   "PLC_Address", "PLC_Port", "PLC_Type", "Rack",  "Slot",     "Data_Type", "String_Len",
    "Data_Identifier", "DB_Number", "PLC_Area", "PLC_Add", "PLC_Bit", "PollTime", "OnChange",  "OnCMD",
    "Position", "Bit",         "Swap",     "SwapWord"};
// The order must match Rule_Attributes; the static_assert checks only the count.
enum {
    A_Enable, A_PLC_Address, A_PLC_Port, A_PLC_Type, A_Rack, A_Slot, A_Data_Type, A_String_Len, A_Data_Identifier,
    A_DB_Number, A_PLC_Area, A_PLC_Add, A_PLC_Bit, A_PollTime, A_OnChange, A_OnCMD, A_Position, A_Bit, A_Swap,
    A_SwapWord, A_Count
};
static_assert(std::size(Rule_Attributes) == A_Count);
using RuleValues = const char* [A_Count];

// Exact, case-sensitive linear search; text not in the table gives default_code.
template <size_t N> uint8_t code_of(const Code (&table)[N], std::string_view value, uint8_t default_code) {
    for (const Code& c : table)
        if (value == c.text)
            return c.code;
    return default_code;
}

// A null value means the attribute is absent and gives the default.
template <size_t N> uint8_t code_of(const Code (&table)[N], const char* value, uint8_t default_code) {
    return value != nullptr ? code_of(table, std::string_view(value), default_code) : default_code;
}

int32_t number(const char* value, int32_t default_value) {
    return value != nullptr ? read_whole_number(value, default_value) : default_value;
}

uint32_t u32(const char* value, int32_t default_value) { return static_cast<uint32_t>(number(value, default_value)); }

// True only for exactly "Y"; "y" or "Yes" give false.
bool flag(const char* value) { return value != nullptr && value[0] == 'Y' && value[1] == '\0'; }

void fill_entry(const RuleValues& v, uint8_t* e, bool write_rule) {
    std::array<uint8_t, 4> ip{};
    // The four address bytes are packed with ip[0] as the top byte. An absent address, or one for
    // which Conv_IP_Address returns true, stores 0.
    if (v[A_PLC_Address] != nullptr && !Conv_IP_Address(v[A_PLC_Address], ip))
        put_u32(e, uint32_t{ip[0]} << 24 | uint32_t{ip[1]} << 16 | uint32_t{ip[2]} << 8 | ip[3]);
    else
        put_u32(e, 0);

    put_u16(e + 12, u32(v[A_PLC_Port], 0));
    e[19] = code_of(PLC_Types, v[A_PLC_Type], 0);
    // For example, rack 1 and slot 3 give 35, kept to 8 bits.
    e[26] = static_cast<uint8_t>(u32(v[A_Rack], 0) * 32u + u32(v[A_Slot], 0));

    // An absent data type is treated like an unknown one, as {1, 1}.
    const S7DataTypeCode type = v[A_Data_Type] != nullptr ? s7_data_type_code(v[A_Data_Type]) : S7DataTypeCode{1, 1};
    e[20] = type.code;
    e[27] = type.length;
    if (e[20] == S7_String_Code)
        e[27] = static_cast<uint8_t>(number(v[A_String_Len], 0));

    e[21] = code_of(Data_Identifiers, v[A_Data_Identifier], 8);
    put_u16(e + 10, u32(v[A_DB_Number], 0));
    e[25] = code_of(PLC_Areas, v[A_PLC_Area], 0x80);
    put_u16(e + 8, u32(v[A_PLC_Add], 0));
    e[24] = static_cast<uint8_t>(number(v[A_PLC_Bit], 0));
    put_u32(e + 4, u32(v[A_PollTime], 1000));

    // OnChange and OnCMD count only for write rules; a read rule ignores them even when present.
    uint8_t options = write_rule ? S7_Write_Rule : 0;
    if (write_rule) {
        if (flag(v[A_OnChange]))
            options |= S7_On_Change;
        if (flag(v[A_OnCMD]))
            options |= S7_On_CMD;
    }
    put_u16(e + 14, u32(v[A_Position], 0));
    e[18] = static_cast<uint8_t>(number(v[A_Bit], 0));
    if (flag(v[A_Swap]))
        options |= S7_Swap;
    if (flag(v[A_SwapWord]))
        options |= S7_Swap_Word;
    e[23] = options;
}

} // namespace

uint8_t s7_plc_type_code(std::string_view text) { return code_of(PLC_Types, text, 0); }
uint8_t s7_data_identifier_code(std::string_view text) { return code_of(Data_Identifiers, text, 8); }
uint8_t s7_plc_area_code(std::string_view text) { return code_of(PLC_Areas, text, 0x80); }

S7DataTypeCode s7_data_type_code(std::string_view text) {
    for (const DataType& d : Data_Types)
        if (text == d.text)
            return {d.code, d.length};
    return {1, 1};
}

// Returns the number of entries filled, or 0 when the file does not load. Read rules take the
// first slots and write rules follow.
uint32_t Read_S7_Protocol(const std::filesystem::path& file, S7_Table& table, S7_Rules_Left_Out* left_out) {
    pugi::xml_document doc;
    if (!load_xml_file(doc, file))
        return 0;
    const pugi::xml_node root = root_element(doc);
    RuleValues values;
    uint32_t index = 0;
    for (const bool write_rules : {false, true}) {
        const pugi::xml_node section = root.child(write_rules ? "S7_Protocol_Write" : "S7_Protocol_Read");
        for (pugi::xml_node rule = section.first_child(); rule; rule = rule.next_sibling()) {
            // Comments and text nodes between rules are skipped.
            if (rule.type() != pugi::node_element)
                continue;
            // Files of older versions carry no Enable; the S7comm window loads such a rule as enabled.
            read_attributes(rule, Rule_Attributes, values);
            // A missing Enable counts as enabled, and any value other than exactly "Y" skips the
            // rule.
            if (values[A_Enable] != nullptr && std::string_view(values[A_Enable]) != "Y")
                continue;
            // Without left_out, break only ends the current section. The write section still stops
            // at its first enabled rule. With left_out, every enabled rule past the limit is
            // counted by kind.
            if (index == S7_Table_Entries) {
                if (!left_out)
                    break;
                ++(write_rules ? left_out->Write : left_out->Read);
                continue;
            }
            // Slots after the last filled index keep whatever the table already held.
            fill_entry(values, table.data() + index * S7_Entry_Size, write_rules);
            ++index;
        }
    }
    return index;
}

// Throws when the table would pass the end of dest. Otherwise it copies all S7_Table_Size bytes
// and returns the position after them.
size_t Store_S7_Table(const S7_Table& table, size_t position, std::span<uint8_t> dest) {
    if (position + S7_Table_Size > dest.size())
        throw std::out_of_range("S7comm rule table does not fit its destination");
    std::copy(table.begin(), table.end(), dest.begin() + static_cast<std::ptrdiff_t>(position));
    return position + S7_Table_Size;
}

} // namespace tessera
