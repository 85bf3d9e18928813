#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/RuleGrid.h"

namespace tessera {

class StringTable;

// Rule rows per table, and the sizes of the converter's input and output data areas that the Position
// column indexes.
constexpr int S7_Rows = 512;
constexpr int NByte_IN = 1500;
constexpr int NByte_OUT = 1500;

// Columns shared by both tables (column 0 is the row number).
enum S7Column : int {
    S7_Enable = 1,
    S7_PLC_Address,
    S7_PLC_Port,
    S7_PLC_Type,
    S7_Rack,
    S7_Slot,
    S7_Data_Type,
    S7_String_Len,
    S7_Data_Identifier,
    S7_DB_Number,
    S7_PLC_Area,
    S7_PLC_Add,
    S7_PLC_Bit,
    S7_PollTime,
};

// The two tables differ after Poll Time: the write table has On Change and On CMD before Position.
struct S7TableLayout {
    bool write;
    std::vector<const char*> attributes; // XML attribute of column c at index c - 1
    std::vector<int> headers;            // string-table index of the title of column c at index c (0 = "N")
    std::vector<int> hints;              // string-table index of the hint of column c at index c - 1
    int position;                        // column of Position
    int start_bit;                       // column of Start Bit
    int columns() const { return static_cast<int>(attributes.size()) + 1; }
};
const S7TableLayout& s7_read_layout();
const S7TableLayout& s7_write_layout();

// Entries of the list-only columns.
const std::vector<std::string>& s7_plc_types();
const std::vector<std::string>& s7_data_types();
const std::vector<std::string>& s7_data_identifiers();
const std::vector<std::string>& s7_plc_areas();

// The read table (ACG_S7_Read, 20 columns) and the write table (ACG_S7_Write, 22 columns), 512 rows each,
// every cell a text kept exactly as entered. Column kinds and list entries are set for the editors.
struct S7Tables {
    RuleGrid read;
    RuleGrid write;

    // Starts reset.
    S7Tables();
    // Every row a new rule: Enable "Y", every other cell "".
    void reset();
};

// A rule table ends at the first row whose trimmed PLC address is empty; returns that row's number minus one.
int s7_used_rows(const RuleGrid& table);
// That end row and the first row from there on holding any text: saving would drop it.
RowsCut s7_rows_cut(const RuleGrid& table);

// A note the window shows after loading, as a string-table index and the texts for its "%d"s.
struct S7LoadWarning {
    int message = 0;
    std::vector<std::string> args;
    std::string format(const StringTable& table) const;
    bool operator==(const S7LoadWarning&) const = default;
};
constexpr int Msg_S7_Read_Rows_Dropped = 5232;
constexpr int Msg_S7_Write_Rows_Dropped = 5233;

// Resets `tables` and fills them from S7_Protocol.xml; a missing file leaves them reset. A section with more
// than 512 rules loads its first 512 and gives a warning. Throws tessera::Error naming the file for XML that
// is not well-formed, a missing section or a rule without a required attribute; what was read before that
// point stays in the tables.
std::vector<S7LoadWarning> load_s7_protocol(const std::filesystem::path& file, S7Tables& tables);
// The same, with the warnings known before any rule is read, so they still stand when a fault stops the reading.
void load_s7_protocol(const std::filesystem::path& file, S7Tables& tables, std::vector<S7LoadWarning>& warnings);

// The exact bytes of S7_Protocol.xml for `tables`: each section holds its rules up to the first empty
// (trimmed) PLC address.
std::string s7_protocol_xml(const S7Tables& tables);

// Replaces the file atomically with s7_protocol_xml. Throws tessera::Error naming the file on failure.
void save_s7_protocol(const S7Tables& tables, const std::filesystem::path& file);

} // namespace tessera
