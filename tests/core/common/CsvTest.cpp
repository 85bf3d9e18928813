#include "core/common/Csv.h"

#include <gtest/gtest.h>

using namespace tessera;

namespace {

using Rows = std::vector<std::vector<std::string>>;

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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CsvParse p = parse_csv(c.bytes);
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
    };
    for (const auto& [bytes, message] : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(parse_csv(bytes).error, message);
    }
}

TEST(Csv, WrittenFilesReadBackUnchanged) {
    const std::vector<std::string> header{"name", "value"};
    const Rows rows{{" blank around ", "a;b"}, {"quote \"x\"", "line\r\nbreak"}, {"", "tab\there"}, {"K\xC3\xBChl", ","}};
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
    EXPECT_EQ(write_csv({"a", "b"}, {{"1", "x;y"}}), "\xEF\xBB\xBF" "a;b\r\n1;\"x;y\"\r\n");
}

TEST(Csv, ColumnsMatchNamesWhateverCaseAndPunctuation) {
    const CsvParse p = parse_csv("DEVICE-EUI;APP_EUI;join eui;extra\n1;;3;4\n");
    ASSERT_FALSE(p.error);
    const CsvColumns cols(p.document.header, {{"dev_eui", "Device EUI"}, {"join_eui", "app_eui"}, {"name"}});
    const CsvRecord& rec = p.document.records.front();
    EXPECT_EQ(cols.get(rec, 0), "1");
    EXPECT_EQ(cols.get(rec, 1), "3") << "the first non-empty field of the column's names";
    EXPECT_FALSE(cols.present(2));
    EXPECT_EQ(cols.get(rec, 2), "");
}
