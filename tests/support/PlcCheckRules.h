#pragma once

#include <string>
#include <vector>

#include "core/s7/S7Rules.h"
#include "tests/support/S7TestServer.h"

namespace tessera::test {

// One rule of the PLC check fixture and what checking it against the S7 test server gives.
struct PlcCheckCase {
    bool write;
    // PLC Address, PLC Port, PLC Type, Data Type, Str Len, Data Identifier, DB Number, PLC Area, PLC Add, PLC Bit
    std::vector<std::string> cells;
    std::string address;
    std::string outcome;
    std::string bytes; // hex, for "ok"
    std::string value; // for "ok"
};

// Every outcome the test server can give, on its three ports and a closed one. The write rule is only read.
inline std::vector<PlcCheckCase> plc_check_cases(const S7TestServer& server) {
    const std::string ok = std::to_string(server.port());
    const std::string busy = std::to_string(server.busy_port());
    const std::string junk = std::to_string(server.junk_port());
    const std::string closed = std::to_string(closed_port());
    const std::string lo = "127.0.0.1";
    const std::string m = "Flags (M) (Merker)";
    std::string letters;
    for (int i = 0; i < 250; ++i)
        letters += static_cast<char>('A' + i % 26);
    std::string letters_hex = "0x";
    for (const char c : letters) {
        static const char digits[] = "0123456789ABCDEF";
        letters_hex += digits[c >> 4];
        letters_hex += digits[c & 15];
    }
    return {
        {false, {lo, ok, "S71200", "Word", "", "DB", "5", m, "20", "0"}, "DB5.DBW20", "ok", "0x01F4", "500"},
        {false, {lo, ok, "S71200", "Bit", "", "DB", "1", m, "2", "3"}, "DB1.DBX2.3", "ok", "0x01", "TRUE"},
        {false, {lo, ok, "S71200", "Byte", "", "OB", "0", m, "10", "0"}, "MB10", "ok", "0x2A", "42"},
        {false, {lo, ok, "S71200", "Int", "", "FC", "0", m, "12", "0"}, "MW12", "ok", "0xFFFE", "-2"},
        {false, {lo, ok, "S71200", "Word", "", "OB", "0", "Inputs (I)", "4", "0"}, "IW4", "ok", "0x1234", "4660"},
        {false, {lo, ok, "S71200", "Real", "", "DB", "5", m, "30", "0"}, "DB5.DBD30", "ok", "0x41AC0000", "21.5"},
        {false, {lo, ok, "S71200", "DInt", "", "DB", "5", m, "44", "0"}, "DB5.DBD44", "ok", "0xFFFEEE90", "-70000"},
        {false, {lo, ok, "S71200", "Char", "", "DB", "5", m, "40", "0"}, "DB5.DBB40", "ok", "0x41", "'A'"},
        // Longer than a PDU of 240 takes: read in two requests.
        {false,
         {lo, ok, "S71200", "String", "250", "DB", "7", m, "0", "0"},
         "P#DB7.DBX0.0 BYTE 250",
         "ok",
         letters_hex,
         '"' + letters + '"'},
        {false, {lo, ok, "S71200", "Word", "", "DB", "9", m, "0", "0"}, "DB9.DBW0", "no-object", "", ""},
        {false,
         {lo, ok, "S71200", "Word", "", "OB", "0", "Direct peripheral access (P)", "0", "0"},
         "PIW0",
         "no-object",
         "",
         ""},
        {false, {lo, ok, "S71200", "DWord", "", "DB", "5", m, "62", "0"}, "DB5.DBD62", "out-of-range", "", ""},
        {false, {lo, closed, "S71200", "Word", "", "DB", "5", m, "20", "0"}, "DB5.DBW20", "unreachable", "", ""},
        {false, {lo, busy, "S7300", "Word", "", "DB", "5", m, "20", "0"}, "DB5.DBW20", "rejected", "", ""},
        {false, {lo, junk, "S7300", "Word", "", "DB", "5", m, "20", "0"}, "DB5.DBW20", "error", "", ""},
        {false, {"127.0.0.300", ok, "S7300", "Word", "", "DB", "5", m, "20", "0"}, "DB5.DBW20", "error", "", ""},
        {true, {lo, ok, "S71500", "Byte", "", "OB", "0", "Output (Q)", "0", "0"}, "QB0", "ok", "0x07", "7"},
    };
}

// The cases as rule tables, each rule in the next row of its table; a disabled rule between them is not checked.
inline S7Tables plc_check_tables(const std::vector<PlcCheckCase>& cases) {
    S7Tables tables;
    int rows[2] = {0, 0};
    const int columns[] = {S7_PLC_Address,     S7_PLC_Port,  S7_PLC_Type, S7_Data_Type, S7_String_Len,
                           S7_Data_Identifier, S7_DB_Number, S7_PLC_Area, S7_PLC_Add,   S7_PLC_Bit};
    const auto put = [&](bool write, const std::vector<std::string>& cells, const char* enable) {
        RuleGrid& t = write ? tables.write : tables.read;
        const int row = ++rows[write ? 1 : 0];
        t.set_text(row, S7_Enable, enable);
        for (size_t i = 0; i < cells.size(); ++i)
            t.set_text(row, columns[i], cells[i]);
        for (const auto& [col, text] : {std::pair{S7_Rack, "0"}, {S7_Slot, "1"}, {S7_PollTime, "1000"}})
            t.set_text(row, col, text);
        t.set_text(row, (write ? s7_write_layout() : s7_read_layout()).position, "0");
        t.set_text(row, (write ? s7_write_layout() : s7_read_layout()).start_bit, "0");
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        put(cases[i].write, cases[i].cells, "Y");
        if (i == 1)
            put(false, {"127.0.0.1", "1", "S7300", "Word", "", "DB", "1", "Inputs (I)", "0", "0"}, "N");
    }
    return tables;
}

// The row each case lands in: disabled rows are skipped by the check, so they count here too.
inline int plc_check_row(const std::vector<PlcCheckCase>& cases, size_t index) {
    int row = 0;
    for (size_t i = 0; i <= index; ++i)
        if (cases[i].write == cases[index].write)
            ++row;
    return !cases[index].write && index >= 2 ? row + 1 : row;
}

} // namespace tessera::test
