/*
 * Checks the CSV reader and writer. parse_csv turns raw file bytes into a CsvDocument with the
 * detected delimiter, the header, records that keep the line they started on, and notes on
 * oddities, or it returns an error message carrying a line. write_csv must give bytes that
 * parse_csv reads back to the same header and rows under each delimiter, and CsvColumns maps lists
 * of accepted names onto header columns so fields can be fetched by column index.
 */
#include "core/common/Csv.h"

#include <gtest/gtest.h>

using namespace tessera;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Drops each record's line number so the fields compare against a plain table.
Rows fields_of(const CsvDocument& doc) {
    Rows rows;
    for (const CsvRecord& r : doc.records)
        rows.push_back(r.fields);
    return rows;
}

} // namespace

TEST(Csv, ReadsQuotingDelimitersEncodingsAndLineEnds) {
    struct Case {
        const char* name;
        std::string bytes;
        char delimiter;
        std::vector<std::string> header;
        Rows rows;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {"semicolon, CR LF, quotes holding ; and doubled quotes",
         "a;b;c\r\n\"x;y\";\"say \"\"hi\"\"\";\r\n", ';', {"a", "b", "c"}, {{"x;y", "say \"hi\"", ""}}, {2}},
        {"line break inside quotes kept and counted", "a,b\n\"1\r\n2\",3\n4,5\n", ',', {"a", "b"},
         {{"1\r\n2", "3"}, {"4", "5"}}, {2, 4}},
        {"tab, no line break at the end", "a\tb\n1\t2", '\t', {"a", "b"}, {{"1", "2"}}, {2}},
        {"UTF-8 with mark", "\xEF\xBB\xBFname;x\nM\xC3\xBCller;1\n", ';', {"name", "x"}, {{"M\xC3\xBCller", "1"}}, {2}},
        {"Windows-1252 without mark", "name;x\nM\xFCller \x80;1\n", ';', {"name", "x"},
         {{"M\xC3\xBCller \xE2\x82\xAC", "1"}}, {2}},
        {"blank lines and bare delimiters skipped, CR alone ends a line", "\r\na;b\r;\r\n1;2\r\n\r\n", ';',
         {"a", "b"}, {{"1", "2"}}, {4}},
        {"comma outvotes semicolon in the header only", "a,b,c;d\n1,2,3;4\n", ',', {"a", "b", "c;d"},
         {{"1", "2", "3;4"}}, {2}},
        {"delimiters inside quoted header names do not count", "\"a;b\",c\n1,2\n", ',', {"a;b", "c"},
         {{"1", "2"}}, {2}},
        {"a quote inside a header name opens nothing", "size 3\";x,y,z\n1,2,3\n", ',', {"size 3\";x", "y", "z"},
         {{"1", "2", "3"}}, {2}},
        {"sep= line sets the delimiter and is no header", "sep=,\r\na;b,c\r\n1;2,3\r\n", ',', {"a;b", "c"},
         {{"1;2", "3"}}, {3}},
        {"sep= with TAB", "SEP=\t\na\tb\n1\t2\n", '\t', {"a", "b"}, {{"1", "2"}}, {3}},
        {"blanks before an opening and after a closing quote", "a; b;c\n1; \"x;y\" ;  \"\"\n", ';', {"a", " b", "c"},
         {{"1", "x;y", ""}}, {2}},
        {"UTF-16 BE without mark", std::string("\0a\0;\0b\0\n\0\xFC\0;\0" "2\0\n", 16), ';', {"a", "b"},
         {{"\xC3\xBC", "2"}}, {2}},
        {"a ' before a formula is dropped, any other kept", "a;b;c\n'=SUM(A1);'-5;'plain\n''+x;-5;'\n", ';',
         {"a", "b", "c"}, {{"=SUM(A1)", "-5", "'plain"}, {"'+x", "-5", "'"}}, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CsvParse p = parse_csv(c.bytes);
        // ASSERT returns from the whole test function, so one failing case also skips the cases
        // after it.
        ASSERT_FALSE(p.error);
        EXPECT_EQ(p.document.delimiter, c.delimiter);
        EXPECT_EQ(p.document.header, c.header);
        EXPECT_EQ(fields_of(p.document), c.rows);
        std::vector<int> lines;
        for (const CsvRecord& r : p.document.records)
            lines.push_back(r.line);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(Csv, ReportsMalformedFilesWithTheirLine) {
    const std::pair<std::string, TableMessage> cases[] = {
        {"a;b\n1;2\n\"open;3\n4;5\n", {Msg_Csv_Open_Quote, {"3"}}},
        {"a;b\n\"x\"y;2\n", {Msg_Csv_After_Quote, {"2"}}},
        {"", {Msg_Csv_No_Header, {}}},
        {"\r\n;;\r\n", {Msg_Csv_No_Header, {}}},
        {std::string("a;b\n1;\"x\ny\0\"\n", 13), {Msg_Csv_Nul, {"3"}}},
        {std::string("a\0;b\n", 6), {Msg_Csv_Nul, {"1"}}},
    };
    for (const auto& [bytes, message] : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(parse_csv(bytes).error, message);
    }
}

TEST(Csv, WrittenFilesReadBackUnchanged) {
    const std::vector<std::string> header{"name", "value"};
    // The rows hold what a writer has to protect: blanks at the ends, delimiters, quotes, CR LF,
    // leading TAB or CR, texts starting like a formula, apostrophes and a sep= text.
    const Rows rows{{" blank around ", "a;b"}, {"quote \"x\"", "line\r\nbreak"}, {"", "tab\there"},
                    {"K\xC3\xBChl", ","}, {"=1+1", "+49 30"}, {"-5", "@home"}, {"\tlead", "\rlead"},
                    {"'=x", "'"}, {"  \"q", "sep=;"}};
    for (const char delimiter : {';', ',', '\t'}) {
        SCOPED_TRACE(delimiter);
        const std::string bytes = write_csv(header, rows, delimiter);
        EXPECT_TRUE(bytes.starts_with("\xEF\xBB\xBFname")) << "UTF-8 with a mark for spreadsheets";
        const CsvParse p = parse_csv(bytes);
        ASSERT_FALSE(p.error);
        EXPECT_EQ(p.document.delimiter, delimiter);
        EXPECT_EQ(p.document.header, header);
        EXPECT_EQ(fields_of(p.document), rows);
    }
    // The default delimiter is the semicolon and lines end with CR LF, and only the field holding
    // the delimiter is quoted.
    EXPECT_EQ(write_csv({"a", "b"}, {{"1", "x;y"}}), "\xEF\xBB\xBF" "a;b\r\n1;\"x;y\"\r\n");
    // A text starting with = gets an apostrophe put in front, and one already starting with an
    // apostrophe gets a second. Reading drops one apostrophe again, as the '=x row of the round
    // trip shows.
    EXPECT_EQ(write_csv({"a", "b"}, {{"=HYPERLINK(x)", "'@y"}}), "\xEF\xBB\xBF" "a;b\r\n'=HYPERLINK(x);''@y\r\n")
        << "a spreadsheet runs none of it";
}

TEST(Csv, NotesWhatItReadOtherwise) {
    const CsvParse stray = parse_csv("a;b\nK\xC3\xBChl;1\n\"x\ny\";Caf\xE9\n");
    ASSERT_FALSE(stray.error);
    EXPECT_EQ(stray.document.records[1].fields, (std::vector<std::string>{"x\ny", "Caf\xC3\xA9"}));
    EXPECT_EQ(stray.document.notes, (std::vector<CsvNote>{{4, {Msg_Csv_Not_Utf8, {}}}})) << "the line of the byte";

    const CsvParse long_rows = parse_csv("a;b\n1;2;;\n1;2;3\n");
    ASSERT_FALSE(long_rows.error);
    EXPECT_EQ(long_rows.document.notes, (std::vector<CsvNote>{{3, {Msg_Csv_Long_Row, {"3", "2"}}}}))
        << "empty fields after the last column lose nothing";
    EXPECT_EQ(long_rows.document.records[1].fields.size(), 3u);
}

TEST(Csv, ColumnsMatchNamesWhateverCaseAndPunctuation) {
    // DEVICE-EUI matches dev_eui despite case and dash, and column 1 reads "3" from "join eui"
    // rather than the empty APP_EUI field. "name" matches no header, so column 2 is absent and
    // reads as empty.
    const CsvParse p = parse_csv("DEVICE-EUI;APP_EUI;join eui;extra\n1;;3;4\n");
    ASSERT_FALSE(p.error);
    const CsvColumns cols(p.document.header, {{"dev_eui", "Device EUI"}, {"join_eui", "app_eui"}, {"name"}});
    const CsvRecord& rec = p.document.records.front();
    EXPECT_EQ(cols.get(rec, 0), "1");
    EXPECT_EQ(cols.get(rec, 1), "3") << "the first non-empty field of the column's names";
    EXPECT_FALSE(cols.present(2));
    EXPECT_EQ(cols.get(rec, 2), "");
}
