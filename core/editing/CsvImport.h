#pragma once

#include "core/common/Csv.h"

#include <string>
#include <vector>

namespace tessera {

class StringTable;

// Append after the table's last used row, or replace the table's content.
enum class ImportMode { Append, Replace };

// Messages of the table imports.
constexpr int Msg_Import_EUI_In_Table = 1559;  // Device EUI %s is already in the table
constexpr int Msg_Import_EUI_Twice = 1560;     // Device EUI %s is also on line %d
constexpr int Msg_Import_Device_Limit = 1561;  // no place: the table holds %d devices
constexpr int Msg_Import_Rule_Limit = 1562;    // no place: Device EUI %s holds %d rules
constexpr int Msg_Import_Row_Limit = 1563;     // no place: the table holds %d rows
constexpr int Msg_Import_No_Device = 1564;     // no device with Device EUI %s
constexpr int Msg_Import_Bad_Flag = 1565;      // column "%s": "%s" is neither Y nor N
constexpr int Msg_Import_End_Node = 1566;      // end-node mode has no device table

// A refused row: its line in the file and the message, made of string-table texts and literal pieces (a
// part whose message is below 0 stands for its first argument as it is).
struct ImportRefusal {
    int line = 0;
    std::vector<TableMessage> parts;

    std::string format(const StringTable& table) const;
    bool operator==(const ImportRefusal&) const = default;
};

// What an import would do: how many rows go in and which rows are refused, in file order.
struct ImportPreview {
    int added = 0;
    std::vector<ImportRefusal> refused;
};

// Reads a flag column: "Y", "N" (also yes/no, true/false, 1/0, any case, blanks around); an empty cell gives
// `empty`. Returns false for any other text.
bool read_csv_flag(const std::string& text, bool empty, bool& value);

// The text of a TableMessage in `table`'s language.
std::string format_message(const StringTable& table, const TableMessage& message);

} // namespace tessera
