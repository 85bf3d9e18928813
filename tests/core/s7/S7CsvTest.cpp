/*
 * Tests the CSV import and export of S7 rule tables. import_s7_csv takes the current tables, a
 * parsed CSV document, a flag that picks the write table over the read one, and an append or
 * replace mode. It returns an S7Import with a fatal error, a preview of the added and refused
 * lines, and the result tables, and it leaves the tables it was given unchanged. Each test fills
 * starting tables with valid_rule, imports, and compares refusals as English text through the
 * shared string table. Export is checked by importing its output into empty tables and comparing
 * cells.
 */
#include "core/s7/S7Csv.h"

#include "core/common/AtomicFile.h"
#include "core/lang/StringTable.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tessera;

namespace {

const std::filesystem::path Data = std::filesystem::path(TESSERA_TEST_DATA_DIR) / "csv";

// The lambda builds the default strings once, on the first call; later calls return that same
// static table.
const StringTable& english() {
    static const StringTable table = [] {
        StringTable t;
        t.Build_Default_Strings();
        return t;
    }();
    return table;
}

// Joins the file line number and the English message, so one string comparison checks both.
std::vector<std::string> refused(const ImportPreview& preview) {
    std::vector<std::string> out;
    for (const ImportRefusal& r : preview.refused)
        out.push_back(std::to_string(r.line) + ": " + r.format(english()));
    return out;
}

// A parse error is recorded as a non-fatal failure, and the document is still returned so the test
// carries on.
CsvDocument csv_text(const std::string& text) {
    const CsvParse p = parse_csv(text);
    EXPECT_FALSE(p.error);
    return p.document;
}

// An active read or write rule towards `address` that passes every check.
void valid_rule(RuleGrid& t, int row, const std::string& address) {
    // The write table has 22 columns and the read table 20, so the column count tells which kind
    // of rule to write.
    const bool write = t.column_count() == 22;
    std::vector<std::string> cells{"Y", address, "102", "S7300",      "0", "2", "Int",
                                   "",  "DB",    "1",   "Inputs (I)", "0", "0", "500"};
    if (write)
        cells.insert(cells.end(), {"N", "Y"});
    // The last cell is a comment with outer blanks, a semicolon and quotes, so an export has to
    // quote it to survive a round trip.
    cells.insert(cells.end(), {"0", "0", "N", "", " rule; \"one\" "});
    // Cell i goes to column i + 1. That fills columns 1 to 19 of a read rule (14 + 5 cells) and 1
    // to 21 of a write rule (14 + 2 + 5).
    for (size_t i = 0; i < cells.size(); ++i)
        t.set_text(row, static_cast<int>(i) + 1, cells[i]);
}

} // namespace

TEST(S7Csv, TagListImportsAfterTheLastUsedRow) {
    S7Tables tables;
    // Row 1 is already used, so Append places the file's rules from row 2 onward.
    valid_rule(tables.read, 1, "192.168.1.10");
    const S7Import im = import_s7_csv(tables, parse_csv(read_file_bytes(Data / "s7_read_tags.csv")).document, false,
                                      ImportMode::Append);
    ASSERT_FALSE(im.error);
    EXPECT_EQ(refused(im.preview),
              (std::vector<std::string>{
                  "3: Error row 3!! [S7 Protocol Read] String Length must be between 1 and 250",
                  "5: Error row 4!! [S7comm Read] PLC Address must be a valid TCP IP Address (Ex. 192.168.1.125)",
                  "6: Error row 4!! [S7comm Read] Poll Time must be between 1 and 100000000",
              }));
    EXPECT_EQ(im.preview.added, 2);
    EXPECT_EQ(im.result.read.text(1, S7_PLC_Address), "192.168.1.10");
    // The comment sits in the layout's last column. Its semicolon shows that a quoted field is not
    // split.
    EXPECT_EQ(im.result.read.text(2, s7_read_layout().columns() - 1), "Level; tank 1");
    EXPECT_EQ(im.result.read.text(2, S7_Rack), "0") << "a missing Rack is 0, as in the file";
    EXPECT_EQ(im.result.read.text(2, S7_String_Len), "");
    EXPECT_EQ(im.result.read.text(3, S7_PLC_Address), "10.0.0.1") << "inactive rules are not checked";
    EXPECT_EQ(im.result.read.text(4, S7_PLC_Address), "");
    // The result is built on a copy, so the caller's read table has no row 2.
    EXPECT_EQ(tables.read.text(2, S7_PLC_Address), "") << "the tables themselves are untouched";
}

TEST(S7Csv, ConnectionsOfBothTablesAndTheRowLimitCount) {
    S7Tables tables;
    // Nine write rules to nine different addresses use nine connections.
    for (int i = 1; i <= 9; ++i)
        valid_rule(tables.write, i, "10.0.0." + std::to_string(i));
    std::string file = "PLC Address;PLC Port;PLC Type;Data Type;Data Identifier;DB Number;PLC Area;PLC Add;PLC Bit;"
                       "Poll Time;Position;Start Bit\n";
    for (const char* address : {"10.0.0.1", "10.0.0.10", "10.0.0.11"})
        file += std::string(address) + ";102;S7300;Int;DB;1;Inputs (I);0;0;500;0;0\n";
    const S7Import im = import_s7_csv(tables, csv_text(file), false, ImportMode::Append);
    EXPECT_EQ(im.preview.added, 2);
    EXPECT_EQ(refused(im.preview),
              std::vector<std::string>{"4: Error row 3!! [S7comm Read] Device support 10 connection"});

    // Rows 1 to 511 are used, so one free row remains. Only the first file line fits, and the next
    // two each get the 512-row message.
    for (int r = 1; r <= S7_Rows - 1; ++r)
        valid_rule(tables.read, r, "10.0.0.1");
    const S7Import full = import_s7_csv(tables, csv_text(file), false, ImportMode::Append);
    EXPECT_EQ(full.preview.added, 1);
    EXPECT_EQ(refused(full.preview), (std::vector<std::string>{"3: No place left: the table holds 512 rows",
                                                               "4: No place left: the table holds 512 rows"}));

    const S7Import replaced = import_s7_csv(tables, csv_text(file), false, ImportMode::Replace);
    EXPECT_EQ(replaced.preview.added, 2);
    EXPECT_EQ(s7_used_rows(replaced.result.read), 2);
}

TEST(S7Csv, ExportReadsBackToTheSameTables) {
    S7Tables tables;
    valid_rule(tables.read, 1, "192.168.1.10");
    // The blank-edged address must come back exactly as written. Row 2 is also disabled, to show
    // that disabled rules are exported.
    valid_rule(tables.read, 2, " 192.168.1.11 ");
    tables.read.set_text(2, S7_Enable, "N");
    valid_rule(tables.write, 1, "192.168.1.12");
    valid_rule(tables.read, 4, "192.168.1.13"); // after the gap: not part of the table's data
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write);
        S7Tables back;
        // The export uses a comma while the other tests use semicolons, and parse_csv reads both
        // into the same document.
        const S7Import im = import_s7_csv(back, csv_text(export_s7_csv(tables, write, ',')), write, ImportMode::Append);
        EXPECT_EQ(refused(im.preview), std::vector<std::string>{});
        const RuleGrid& from = write ? tables.write : tables.read;
        const RuleGrid& to = write ? im.result.write : im.result.read;
        // Rows past s7_used_rows must come back as new empty rules: Enable "Y" and every other
        // cell empty. For the read table that is row 3, and for the write table rows 2 and 3.
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= from.last_column(); ++c)
                EXPECT_EQ(to.text(r, c), r <= s7_used_rows(from) ? from.text(r, c) : (c == S7_Enable ? "Y" : ""))
                    << r << ',' << c;
    }
    // A header without the PLC Address column fails the whole import, and the error names the
    // missing column.
    EXPECT_EQ(import_s7_csv(tables, csv_text("Enable;PLC Port\nY;102\n"), true, ImportMode::Append).error,
              (TableMessage{Msg_Csv_Missing_Column, {"PLC Address"}}));
}
