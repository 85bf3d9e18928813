#include "core/compiler/S7Table.h"

#include "core/common/IpAddress.h"
#include "core/common/WholeNumber.h"
#include "core/common/Xml.h"
#include "core/compiler/ImageBytes.h"

#include <algorithm>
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

struct DataType {
    const char* text;
    uint8_t code;
    uint8_t length;
};
constexpr DataType Data_Types[] = {{"Bit", 1, 1},   {"Byte", 2, 1}, {"Char", 3, 1}, {"Word", 4, 2},   {"Int", 5, 2},
                                   {"DWord", 6, 4}, {"DInt", 7, 4}, {"Real", 8, 4}, {"String", 25, 0}};
constexpr uint8_t String_Code = 25;

template <size_t N> uint8_t code_of(const Code (&table)[N], pugi::xml_attribute a, uint8_t default_code) {
    if (!a)
        return default_code;
    const std::string_view t = a.value();
    for (const Code& c : table)
        if (t == c.text)
            return c.code;
    return default_code;
}

int32_t number(AttributeLookup& find, pugi::xml_node rule, const char* name, int32_t default_value) {
    const pugi::xml_attribute a = find(rule, name);
    return a ? read_whole_number(a.value(), default_value) : default_value;
}

uint32_t u32(AttributeLookup& find, pugi::xml_node rule, const char* name, int32_t default_value) {
    return static_cast<uint32_t>(number(find, rule, name, default_value));
}

bool flag(AttributeLookup& find, pugi::xml_node rule, const char* name) {
    return std::string_view(find(rule, name).value()) == "Y";
}

// The rules' attributes are read in the order the editor stores them (see AttributeLookup).
void fill_entry(AttributeLookup& find, uint8_t* e, pugi::xml_node rule, bool write_rule) {
    std::array<uint8_t, 4> ip{};
    const pugi::xml_attribute address = find(rule, "PLC_Address");
    if (address && !Conv_IP_Address(address.value(), ip))
        put_u32(e, uint32_t{ip[0]} << 24 | uint32_t{ip[1]} << 16 | uint32_t{ip[2]} << 8 | ip[3]);
    else
        put_u32(e, 0);

    put_u16(e + 12, u32(find, rule, "PLC_Port", 0));
    e[19] = code_of(PLC_Types, find(rule, "PLC_Type"), 0);
    e[26] = static_cast<uint8_t>(u32(find, rule, "Rack", 0) * 32u + u32(find, rule, "Slot", 0));

    e[20] = 1;
    e[27] = 1;
    if (const pugi::xml_attribute t = find(rule, "Data_Type")) {
        for (const DataType& d : Data_Types) {
            if (std::string_view(t.value()) == d.text) {
                e[20] = d.code;
                e[27] = d.length;
                break;
            }
        }
    }
    if (e[20] == String_Code)
        e[27] = static_cast<uint8_t>(number(find, rule, "String_Len", 0));

    e[21] = code_of(Data_Identifiers, find(rule, "Data_Identifier"), 8);
    put_u16(e + 10, u32(find, rule, "DB_Number", 0));
    e[25] = code_of(PLC_Areas, find(rule, "PLC_Area"), 0x80);
    put_u16(e + 8, u32(find, rule, "PLC_Add", 0));
    e[24] = static_cast<uint8_t>(number(find, rule, "PLC_Bit", 0));
    put_u32(e + 4, u32(find, rule, "PollTime", 1000));

    uint8_t options = write_rule ? S7_Write_Rule : 0;
    if (write_rule) {
        if (flag(find, rule, "OnChange"))
            options |= S7_On_Change;
        if (flag(find, rule, "OnCMD"))
            options |= S7_On_CMD;
    }
    put_u16(e + 14, u32(find, rule, "Position", 0));
    e[18] = static_cast<uint8_t>(number(find, rule, "Bit", 0));
    if (flag(find, rule, "Swap"))
        options |= S7_Swap;
    if (flag(find, rule, "SwapWord"))
        options |= S7_Swap_Word;
    e[23] = options;
}

} // namespace

uint32_t Read_S7_Protocol(const std::filesystem::path& file, S7_Table& table, S7_Rules_Left_Out* left_out) {
    pugi::xml_document doc;
    if (!load_xml_file(doc, file))
        return 0;
    const pugi::xml_node root = root_element(doc);
    AttributeLookup find;
    uint32_t index = 0;
    for (const bool write_rules : {false, true}) {
        const pugi::xml_node section = root.child(write_rules ? "S7_Protocol_Write" : "S7_Protocol_Read");
        for (pugi::xml_node rule = section.first_child(); rule; rule = rule.next_sibling()) {
            if (rule.type() != pugi::node_element)
                continue;
            // Files of older versions carry no Enable; the S7comm window loads such a rule as enabled.
            const pugi::xml_attribute enable = find(rule, "Enable");
            if (enable && std::string_view(enable.value()) != "Y")
                continue;
            if (index == S7_Table_Entries) {
                if (!left_out)
                    break;
                ++(write_rules ? left_out->Write : left_out->Read);
                continue;
            }
            fill_entry(find, table.data() + index * S7_Entry_Size, rule, write_rules);
            ++index;
        }
    }
    return index;
}

size_t Store_S7_Table(const S7_Table& table, size_t position, std::span<uint8_t> dest) {
    if (position + S7_Table_Size > dest.size())
        throw std::out_of_range("S7comm rule table does not fit its destination");
    std::copy(table.begin(), table.end(), dest.begin() + static_cast<std::ptrdiff_t>(position));
    return position + S7_Table_Size;
}

} // namespace tessera
