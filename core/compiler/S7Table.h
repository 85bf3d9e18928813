#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace tessera {

// The S7comm rule table at the start of bank 2: 1024 entries of 28 bytes, held as their image.
constexpr size_t S7_Table_Entries = 1024;
constexpr size_t S7_Entry_Size = 28;
constexpr size_t S7_Table_Size = S7_Table_Entries * S7_Entry_Size;
using S7_Table = std::array<uint8_t, S7_Table_Size>;

// Option bits of an entry (offset 23).
constexpr uint8_t S7_On_Change = 0x01;
constexpr uint8_t S7_Swap = 0x04;
constexpr uint8_t S7_Swap_Word = 0x08;
constexpr uint8_t S7_On_CMD = 0x10;
constexpr uint8_t S7_Write_Rule = 0x20;

// The codes the image stores for the rule texts (exact, case-sensitive); any other text gets the image's default.
uint8_t s7_plc_type_code(std::string_view text);        // default 0
uint8_t s7_data_identifier_code(std::string_view text); // default 8
uint8_t s7_plc_area_code(std::string_view text);        // default 0x80
constexpr uint8_t S7_String_Code = 25;
constexpr uint8_t S7_DB_Code = 10;
// The data type code and its value length; String's length (0 here) comes from Str Len. Default {1, 1}.
struct S7DataTypeCode {
    uint8_t code;
    uint8_t length;
};
S7DataTypeCode s7_data_type_code(std::string_view text);

// Enabled rules of each section that found no free entry in the table.
struct S7_Rules_Left_Out {
    uint32_t Read = 0;
    uint32_t Write = 0;
};

// Fills entries from index 0 with the enabled read rules, then the enabled write rules, of S7_Protocol.xml
// and returns how many it filled (at most 1024; 0 when the file does not exist). The table is expected
// to be all zero. The enabled rules beyond the table are counted in `left_out` when given.
// Throws tessera::Error for a file that is not well-formed XML.
uint32_t Read_S7_Protocol(const std::filesystem::path& file, S7_Table& table, S7_Rules_Left_Out* left_out = nullptr);

// Copies the 1024 entries to dest[position...] and returns position + 28672.
size_t Store_S7_Table(const S7_Table& table, size_t position, std::span<uint8_t> dest);

} // namespace tessera
