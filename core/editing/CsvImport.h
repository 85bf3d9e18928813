#pragma once

#include "core/common/Csv.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
constexpr int Msg_Import_Assigned = 1582;      // device %d, Device EUI %s: address %s assigned
constexpr int Msg_Import_Not_Listed = 1583;    // column %s: "%s" is not one of its entries
constexpr int Msg_Import_Nothing = 1594;       // replacing by no row would empty the table
constexpr int Msg_Import_No_Value = 1595;      // device %d: column %s holds no value
constexpr int Msg_Import_No_Address = 1596;    // no free device address from %s on
constexpr int Msg_Import_Class_B = 1597;       // class B taken as A

// A refused row: its line in the file and the message, made of string-table texts and literal pieces (a
// part whose message is below 0 stands for its first argument as it is).
struct ImportRefusal {
    int line = 0;
    std::vector<TableMessage> parts;

    std::string format(const StringTable& table) const;
    bool operator==(const ImportRefusal&) const = default;
};

// What an import would do: how many rows go in, which rows are refused, in file order, and what the file was
// read as. Columns are counted in the order the export writes them.
struct ImportPreview {
    int added = 0;
    std::vector<ImportRefusal> refused;
    // Remarks that refuse nothing, by line: the reading's notes, addresses assigned, values taken otherwise.
    std::vector<ImportRefusal> notes;
    // For each column of the file's header, the column it goes into, or -1 when it is ignored.
    std::vector<int> matches;
    // Columns the file lacks whose cells all took one value: the column and the value.
    std::vector<std::pair<int, std::string>> filled;
    // The first rows that go in, as they will stand in the table, one text per column.
    std::vector<std::vector<std::string>> first_rows;
    static constexpr size_t First_Rows = 10;

    // True when Import would change nothing or, replacing, would empty the table: there is nothing to take.
    bool nothing_to_import() const { return added == 0; }
    // The parts of a preview that come from the reading itself, before any row is imported.
    void take_reading(const CsvDocument& csv, const CsvColumns& columns);
    void show_row(std::vector<std::string> cells);
};

// A list column's value as the table's entry: `text` compared with each entry (and each alias, which stands
// for the entry at the same index) without regard to case and blanks. An empty text stays empty; nothing
// when no entry fits.
std::optional<std::string> list_entry(std::string_view text, const std::vector<std::string>& entries,
                                      const std::vector<std::string>& aliases = {});

// A hexadecimal field (EUI, key, address) as the paste cleans it: blanks, "-", ":" and a leading "0x"
// dropped, upper case. A text of hexadecimal digits alone is kept as written, so a table's own export reads
// back unchanged; one that holds another character is cleaned alike and keeps it for the check to refuse.
std::string clean_hex_field(std::string_view text);

// Reads a flag column: "Y", "N" (also yes/no, true/false, 1/0, any case, blanks around); an empty cell gives
// `empty`. Returns false for any other text.
bool read_csv_flag(const std::string& text, bool empty, bool& value);

// The text of a TableMessage in `table`'s language.
std::string format_message(const StringTable& table, const TableMessage& message);

} // namespace tessera
