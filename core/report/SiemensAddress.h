#pragma once

#include <string>
#include <string_view>

namespace tessera {

// The PLC side of one S7comm rule, as its cells hold it.
struct S7PlcOperand {
    std::string_view data_type;       // "Bit" ... "String"
    std::string_view string_len;      // characters, for "String" only
    std::string_view data_identifier; // "DB" addresses a data block; any other entry the PLC area
    std::string_view db_number;
    std::string_view plc_area; // "Direct peripheral access (P)", "Inputs (I)", "Output (Q)", "Flags (M) (Merker)"
    std::string_view plc_add;
    std::string_view plc_bit;
    bool write = false; // peripheral access writes outputs (PQ) and reads inputs (PI)
};

// The operand in the notation of the PLC's own programming tools: "DB5.DBW20", "DB1.DBX0.3", "MD300", "I4.7",
// "PIW256"; a string as the area of its bytes, "P#DB10.DBX4.0 BYTE 20". The entries are taken as the
// compiler takes them (exact texts, whole numbers). Empty when the cells do not make an operand: an unknown data
// type or area, or a number that is missing or out of range.
std::string siemens_address(const S7PlcOperand& operand);

} // namespace tessera
