/*
 * Tests the S7 rule tables: their defaults, the exact XML that saving writes, loading with
 * defaults for absent attributes, load errors, and the 512-row limit. saved_tables builds the
 * tables that the stored saved.xml holds, so one set of values checks save byte for byte and load
 * cell for cell. The fixture gives each test its own temporary directory. load_s7_protocol returns
 * warnings, or fills a caller's vector so they outlive a thrown Error.
 */
#include "core/s7/S7Rules.h"

#include "core/common/AtomicFile.h"
#include "core/common/Error.h"
#include "core/lang/StringTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tessera;

namespace {

const fs::path Data = fs::path(TESSERA_TEST_DATA_DIR) / "s7";

class S7RulesFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory name combines the process id and the test name, so no two tests or runs
        // share one. TearDown deletes it.
        dir_ = fs::temp_directory_path() / ("tessera_s7_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// cells[0] goes to column 1, and any columns after the vector keep their current text.
void set_row(RuleGrid& t, int row, const std::vector<std::string>& cells) {
    for (size_t i = 0; i < cells.size(); ++i)
        t.set_text(row, static_cast<int>(i) + 1, cells[i]);
}

// The tables that tests/data/s7/saved.xml holds.
S7Tables saved_tables() {
    S7Tables t;
    set_row(t.read, 1,
            {"Y", "192.168.1.10", "102", "S71200", "0", "1", "Word", "", "DB", "10", "Inputs (I)", "20", "0", "1000",
             "0", "0", "Y", "N", "Level"});
    set_row(t.read, 2,
            {"N", " 10.0.0.1 ", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", R"( a & <b> "c" )"});
    // The write rule puts "1499", the last Position entry, in column 17, which tests the upper end
    // of that column's list.
    set_row(
        t.write, 1,
        {"Y", "192.168.1.11", "102", "S7300", "0", "2",   "String", "20", "DB", "5", "Output (Q)", "4", "7", "0", "Y",
         "N", "1499",         "7",   "",      "N", "Name"});
    return t;
}

// Walks only a's rows and columns. ASSERT_EQ leaves this function at the first mismatch, so one
// bad cell is reported, not thousands.
void expect_same_cells(const RuleGrid& a, const RuleGrid& b) {
    for (int r = 1; r <= a.row_count(); ++r)
        for (int c = 1; c <= a.last_column(); ++c)
            ASSERT_EQ(a.text(r, c), b.text(r, c)) << "row " << r << " column " << c;
}

} // namespace

TEST(S7Rules, NewTablesHoldEnabledEmptyRules) {
    const S7Tables t;
    // The read table has 20 columns and the write table 22, while last_column covers the rule's
    // own cells (19 for read, 21 for write).
    EXPECT_EQ(t.read.row_count(), 512);
    EXPECT_EQ(t.read.column_count(), 20);
    EXPECT_EQ(t.write.column_count(), 22);
    for (const RuleGrid* g : {&t.read, &t.write}) {
        // Row 512 stands for every row: new rules are enabled and every other cell is empty.
        EXPECT_EQ(g->text(512, S7_Enable), "Y");
        for (int c = 2; c <= g->last_column(); ++c)
            EXPECT_EQ(g->text(512, c), "");
    }
    EXPECT_EQ(t.write.column_kind(16), RuleGrid::ColumnKind::DataCheck); // On CMD
    // The Position column offers the texts "0" to "1499", 1500 items.
    EXPECT_EQ(t.write.column_items(17).size(), 1500u);                   // Position
    EXPECT_EQ(t.write.column_items(17).back(), "1499");
    EXPECT_EQ(s7_read_layout().hints.size(), 19u);
    EXPECT_EQ(s7_write_layout().headers.size(), 22u);
    // Used rows end at the first empty PLC address, so a new table has none.
    EXPECT_EQ(s7_used_rows(t.read), 0);
}

TEST_F(S7RulesFiles, SavedBytesAreExactAndLoadBack) {
    const S7Tables tables = saved_tables();
    const std::string expected = read_file_bytes(Data / "saved.xml");
    EXPECT_EQ(s7_protocol_xml(tables), expected);

    save_s7_protocol(tables, dir_ / "S7_Protocol.xml");
    EXPECT_EQ(read_file_bytes(dir_ / "S7_Protocol.xml"), expected);

    S7Tables loaded;
    // An empty warning list means the file held nothing that had to be dropped.
    EXPECT_TRUE(load_s7_protocol(dir_ / "S7_Protocol.xml", loaded).empty());
    expect_same_cells(loaded.read, tables.read);
    expect_same_cells(loaded.write, tables.write);
}

TEST(S7Rules, EmptyTablesSaveEmptySections) {
    // With no rules, each section is self-closing, and the version comment still follows the root.
    EXPECT_EQ(s7_protocol_xml(S7Tables()),
              "<S7_Protocol><S7_Protocol_Read/><S7_Protocol_Write/></S7_Protocol><!--SW_VERSION = 1.000-->");
}

TEST(S7Rules, SavingStopsAtTheFirstEmptyAddress) {
    for (const char* gap : {"", "   "}) {
        SCOPED_TRACE(std::string("gap \"") + gap + "\"");
        S7Tables t = saved_tables();
        // An empty or blank-only address ends a table's data, so read row 4 is not saved. The
        // write table's first address is the gap, so its section is written empty.
        t.read.set_text(3, S7_PLC_Address, gap);
        t.read.set_text(4, S7_PLC_Address, "192.168.1.99");
        t.write.set_text(1, S7_PLC_Address, gap);
        t.write.set_text(2, S7_PLC_Address, "192.168.1.98");
        const std::string saved = read_file_bytes(Data / "saved.xml");
        const std::string expected = saved.substr(0, saved.find("<S7_Protocol_Write>")) +
                                     "<S7_Protocol_Write/></S7_Protocol><!--SW_VERSION = 1.000-->";
        EXPECT_EQ(s7_protocol_xml(t), expected);
    }
}

TEST(S7Rules, MissingFileResetsBothTables) {
    S7Tables t = saved_tables();
    // A missing file is not an error. It returns no warnings and resets both tables to new rules,
    // as the Enable "Y" checks show.
    EXPECT_TRUE(load_s7_protocol(Data / "no_such_file.xml", t).empty());
    EXPECT_EQ(t.read.text(1, S7_PLC_Address), "");
    EXPECT_EQ(t.read.text(2, S7_Enable), "Y");
    EXPECT_EQ(t.write.text(1, S7_Enable), "Y");
}

TEST(S7Rules, OptionalAttributesTakeDefaultsAndPresentOnesStayAsWritten) {
    S7Tables t;
    // Absent Enable gives "Y", absent Rack and Slot give "0", and absent String_Len stays empty.
    // Attributes that are present, even an empty Enable, a port "x" or an unknown type, are kept
    // as written and not validated.
    EXPECT_TRUE(load_s7_protocol(Data / "without_optional.xml", t).empty());
    struct Cell {
        const RuleGrid& table;
        int row;
        int col;
        const char* expected;
    };
    const Cell cells[] = {
        {t.read, 1, S7_Enable, "Y"},
        {t.read, 1, S7_Rack, "0"},
        {t.read, 1, S7_Slot, "0"},
        {t.read, 1, S7_String_Len, ""},
        {t.read, 1, 19, "old"},
        {t.read, 2, S7_Enable, ""},
        {t.read, 2, S7_PLC_Port, "x"},
        {t.read, 2, S7_PLC_Type, "Not a type"},
        {t.read, 2, S7_Rack, ""},
        {t.read, 2, S7_Slot, "9"},
        {t.read, 2, 15, "4"},
        {t.read, 3, S7_PLC_Address, ""},
        {t.write, 1, S7_Enable, "Y"},
        {t.write, 1, S7_Rack, "0"},
        {t.write, 1, S7_Slot, "0"},
        {t.write, 1, S7_String_Len, ""},
        {t.write, 1, 16, "Y"},
        {t.write, 1, 21, "older"},
        {t.write, 2, S7_PLC_Address, "10.0.0.3"},
        {t.write, 2, S7_PLC_Port, "103"},
        {t.write, 2, S7_Enable, "Y"},
        {t.write, 2, 21, "first"},
        {t.write, 3, S7_PLC_Address, ""},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " column " + std::to_string(c.col));
        EXPECT_EQ(c.table.text(c.row, c.col), c.expected);
    }
}

TEST(S7Rules, LoadingErrorsNameTheFileAndKeepWhatWasRead) {
    struct Case {
        const char* file;
        std::vector<std::string> in_message;
    };
    const Case cases[] = {
        {"missing_oncmd.xml", {"missing_oncmd.xml", "rule 2", "S7_Protocol_Write", "OnCMD"}},
        {"missing_write_section.xml", {"missing_write_section.xml", "S7_Protocol_Write"}},
        {"malformed.xml", {"malformed.xml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case loads over the saved tables, so any cell still holding saved data afterwards
        // shows what the failed load did not reset.
        S7Tables t = saved_tables();
        try {
            load_s7_protocol(Data / c.file, t);
            ADD_FAILURE() << "expected an error";
        } catch (const Error& e) {
            // The message must name the file and, for a missing attribute, the rule number, the
            // section and the attribute.
            for (const std::string& part : c.in_message)
                EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        }
        if (std::string(c.file) != "malformed.xml") {
            // Rows read before the failure stay loaded; the malformed file has no such row to
            // check.
            EXPECT_EQ(t.read.text(1, 19), "kept");
        }
    }

    // Fresh tables show which cells the failing load set and which keep their reset values.
    S7Tables t;
    EXPECT_THROW(load_s7_protocol(Data / "missing_oncmd.xml", t), Error);
    EXPECT_EQ(t.write.text(1, 21), "also kept");
    // The failing rule keeps the cells before the missing attribute; the rest stays as reset.
    EXPECT_EQ(t.write.text(2, S7_Enable), "N");
    EXPECT_EQ(t.write.text(2, S7_Rack), "1");
    EXPECT_EQ(t.write.text(2, 15), "Y");
    EXPECT_EQ(t.write.text(2, 16), "");
    EXPECT_EQ(t.write.text(2, 21), "");
    EXPECT_EQ(t.write.text(3, S7_PLC_Address), "");
    EXPECT_EQ(t.write.text(3, S7_Enable), "Y");
}

TEST_F(S7RulesFiles, RulesBeyond512AreReportedNotLoaded) {
    std::string xml = "<S7_Protocol><S7_Protocol_Read>";
    // Each rule gets its own comment, m1 to m515, so the loaded rows show which rules were kept.
    for (int i = 1; i <= 515; ++i)
        xml += "<row Enable=\"Y\" PLC_Address=\"10.0.0.1\" PLC_Port=\"102\" PLC_Type=\"S7300\" Data_Type=\"Int\" "
               "Data_Identifier=\"DB\" DB_Number=\"1\" PLC_Area=\"Inputs (I)\" PLC_Add=\"0\" PLC_Bit=\"0\" "
               "PollTime=\"500\" Position=\"0\" Bit=\"0\" Swap=\"N\" SwapWord=\"N\" Mnemonic=\"m" +
               std::to_string(i) + "\"/>";
    const std::string read_section = xml + "</S7_Protocol_Read>";
    xml = read_section + "<S7_Protocol_Write/></S7_Protocol>";
    write_file_atomically(dir_ / "S7_Protocol.xml", xml);

    S7Tables t;
    const std::vector<S7LoadWarning> warnings = load_s7_protocol(dir_ / "S7_Protocol.xml", t);
    // The warning carries the number of rules the file held, not the number dropped.
    ASSERT_EQ(warnings, (std::vector<S7LoadWarning>{{Msg_S7_Read_Rows_Dropped, {"515"}}}));
    // Row 512 holds m512, so the first 512 rules are loaded in file order and the rest are left
    // out.
    EXPECT_EQ(t.read.text(512, 19), "m512");
    StringTable strings;
    strings.Build_Default_Strings();
    // The formatted text names both the count in the file and the 512-row limit.
    const std::string text = warnings[0].format(strings);
    EXPECT_NE(text.find("515"), std::string::npos) << text;
    EXPECT_NE(text.find("512"), std::string::npos) << text;

    // A fault after them must not hide that OK would drop the rules beyond the table.
    for (const std::string& broken : {read_section + "</S7_Protocol>",
                                      read_section + "<S7_Protocol_Write><row Enable=\"Y\"/></S7_Protocol_Write></S7_Protocol>"}) {
        // The last 80 characters show which broken ending is being tested.
        SCOPED_TRACE(broken.substr(broken.size() - 80));
        write_file_atomically(dir_ / "S7_Protocol.xml", broken);
        std::vector<S7LoadWarning> kept;
        // This overload appends warnings to kept as it goes, so the dropped-rules warning is still
        // there when the missing write section or missing attribute throws.
        EXPECT_THROW(load_s7_protocol(dir_ / "S7_Protocol.xml", t, kept), Error);
        EXPECT_EQ(kept, (std::vector<S7LoadWarning>{{Msg_S7_Read_Rows_Dropped, {"515"}}}));
    }
}
