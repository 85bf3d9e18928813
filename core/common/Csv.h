#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// A message of the string table with the texts for its "%d"/"%s" placeholders, for texts that core hands to
// the windows and the command line without formatting them itself.
struct TableMessage {
    int message = 0;
    std::vector<std::string> args;

    bool operator==(const TableMessage&) const = default;
};

// Messages about the form of a CSV file.
constexpr int Msg_Csv_No_Header = 1555;     // the file holds no header row
constexpr int Msg_Csv_Open_Quote = 1556;    // line %d: a quoted field is not closed
constexpr int Msg_Csv_After_Quote = 1557;   // line %d: text after a closing quote
constexpr int Msg_Csv_Missing_Column = 1558; // no column "%s"
constexpr int Msg_Csv_Not_Utf8 = 1591;       // a byte that is not UTF-8 in a file that otherwise is
constexpr int Msg_Csv_Nul = 1592;            // line %d: a NUL byte
constexpr int Msg_Csv_Long_Row = 1593;       // %d fields, the header %d

// A remark on one line of the file that does not stop the reading; `line` 0 belongs to no line.
struct CsvNote {
    int line = 0;
    TableMessage message;

    bool operator==(const CsvNote&) const = default;
};

// One record below the header: the line it starts on (the header is line 1) and its fields.
struct CsvRecord {
    int line = 0;
    std::vector<std::string> fields;
};

// A CSV file as read: texts in UTF-8, the header row apart. Records whose fields are all empty (blank lines,
// rows of bare delimiters as spreadsheets leave them) are not kept.
struct CsvDocument {
    char delimiter = ';';
    std::vector<std::string> header;
    std::vector<CsvRecord> records;
    std::vector<CsvNote> notes; // stray bytes that are not UTF-8, rows longer than the header
};

struct CsvParse {
    CsvDocument document;
    std::optional<TableMessage> error; // the file could not be read as CSV; `document` is then incomplete
};

// Reads CSV bytes as spreadsheets and network servers write them: RFC 4180 quoting (doubled quotes; delimiters
// and line breaks inside quotes; blanks before an opening or after a closing quote dropped), lines ending in
// CR LF, LF or CR. A first line "sep=X" sets the delimiter and is not the header; otherwise the delimiter is
// the most frequent of ';', ',' and TAB in the header line outside quotes (';' when none is there or on a
// tie). Text with a byte-order mark is decoded by it; without one, a first line with every other byte zero is
// UTF-16, valid UTF-8 is UTF-8, UTF-8 with stray bytes keeps its sequences and reads the strays as
// Windows-1252 (noted with the line of the first), anything else is Windows-1252. A NUL byte refuses the file.
// A field that starts with ' followed by what a spreadsheet would take for a formula loses that ' again.
CsvParse parse_csv(std::string_view bytes);

// Appends one row's fields, without a line end: a field quoted when it holds the delimiter, a quote, a line
// break, or blanks at either end, its quotes doubled.
void append_csv_row(std::string& out, const std::vector<std::string>& row, char delimiter);

// Writes a header and rows as CSV: UTF-8 with a byte-order mark (so spreadsheets take the encoding), CR LF line
// ends, a field quoted when it holds the delimiter, a quote, a line break, or blanks at either end. A field a
// spreadsheet would run as a formula (starting with =, +, -, @, TAB or CR, after any ') gets a leading '.
std::string write_csv(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows,
                      char delimiter = ';');

// The comparison key of a column name: lower-case ASCII letters and digits only, so "Device EUI", "device_eui"
// and "DEVICE-EUI" name the same column.
std::string csv_column_key(std::string_view name);

// Which field of a record each column of a column set takes. Columns are given by their accepted names
// (the first is the name written); a column absent from the header maps to -1.
class CsvColumns {
public:
    CsvColumns(const std::vector<std::string>& header, const std::vector<std::vector<const char*>>& names);
    bool present(size_t column) const { return index_[column] >= 0; }
    // The header column the column is read from (the first of its names), -1 when absent.
    int field(size_t column) const { return index_[column]; }
    // For each header column, the column it was matched to, or -1 when it is ignored.
    const std::vector<int>& matches() const { return matches_; }
    // The record's text for the column: "" when the column or the field is missing. Where several header
    // columns carry names of the same column, the first non-empty field wins.
    const std::string& get(const CsvRecord& record, size_t column) const;

private:
    std::vector<int> index_;
    std::vector<std::vector<int>> all_;
    std::vector<int> matches_;
};

} // namespace tessera
