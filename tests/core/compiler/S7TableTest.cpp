/*
 * Checks that Read_S7_Protocol turns the read and write rows of an S7_Protocol.xml into fixed-size
 * entries of an S7_Table, and that Store_S7_Table copies the table into a byte buffer. Each test
 * goes through read_s7, which writes the XML into a temporary folder, zeroes a heap-held table and
 * parses the file, then compares entry bytes at known offsets. Read rows take entries before write
 * rows. The returned count is the number of entries filled, and it stops at 1024.
 */
#include "core/compiler/S7Table.h"

#include "core/common/Error.h"

#include "CompilerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tessera;
using compiler_test::TempDir;

namespace {

// One row holding every attribute the reader takes except Enable and the write flags, which the
// tests put in front of it.
const std::string Example_Rule =
    R"(PLC_Address="192.168.1.10" PLC_Port="102" PLC_Type="S71200" Rack="0" Slot="1" Data_Type="Int" )"
    R"x(String_Len="" Data_Identifier="DB" DB_Number="5" PLC_Area="Inputs (I)" PLC_Add="20" PLC_Bit="0" )x"
    R"(PollTime="500" Position="100" Bit="0" Swap="Y" SwapWord="N" Mnemonic="m")";

// entry(i) copies the S7_Entry_Size bytes of the i-th entry; no bound is checked, so i must stay
// inside the table.
struct S7Result {
    std::unique_ptr<S7_Table> table = std::make_unique<S7_Table>();
    uint32_t count = 0;
    std::vector<uint8_t> entry(size_t i) const {
        // Entries lie back to back, so entry 2 starts at byte 2 * 28 = 56 when an entry is 28
        // bytes, as the 28-byte comparisons below assume.
        const auto first = table->begin() + static_cast<std::ptrdiff_t>(i * S7_Entry_Size);
        return {first, first + S7_Entry_Size};
    }
};

// Both sections go into one file, with the trailing version comment a real file carries.
S7Result read_s7(const std::string& read_rows, const std::string& write_rows) {
    TempDir dir("s7");
    compiler_test::write_text(dir / "S7_Protocol.xml",
                              "<S7_Protocol><S7_Protocol_Read>" + read_rows + "</S7_Protocol_Read><S7_Protocol_Write>" +
                                  write_rows + "</S7_Protocol_Write></S7_Protocol><!--SW_VERSION = 1.000-->");
    S7Result r;
    // Zeroed first so that bytes the reader never writes, and entries past the count, compare as
    // 0.
    r.table->fill(0);
    r.count = Read_S7_Protocol(dir / "S7_Protocol.xml", *r.table);
    return r;
}

// Attributes are inserted as given, so an empty string yields a row with no attributes.
std::string row(const std::string& attributes) {
    return "<row " + attributes + "/>";
}

} // namespace

TEST(S7Table, ExampleReadAndWriteEntries) {
    const S7Result r =
        read_s7(row(R"(Enable="Y" )" + Example_Rule), row(R"(Enable="Y" OnChange="Y" OnCMD="Y" )" + Example_Rule));
    ASSERT_EQ(r.count, 2u);
    // Numbers are stored low byte first: PollTime 500 shows as F4 01 at offset 4, and port 102 as
    // 66 00 at offset 12.
    EXPECT_EQ(compiler_test::hex_dump(r.entry(0), 0, 28),
              "0A 01 A8 C0 F4 01 00 00 14 00 05 00 66 00 64 00 00 00 00 1E 05 0A 00 04 00 81 01 02 ");
    std::vector<uint8_t> write = r.entry(0);
    // The same rule as a write entry differs only in byte 23: 0x20 for a write, plus OnChange 0x01
    // and OnCMD 0x10, on top of the 0x04 from Swap="Y", giving 0x35.
    write[23] = 0x35;
    EXPECT_EQ(r.entry(1), write);
    // Only two rows were given, so the third entry keeps the zeroes from read_s7.
    EXPECT_EQ(r.entry(2), std::vector<uint8_t>(28, 0));
}

TEST(S7Table, AttributeValuesAndDefaults) {
    struct Case {
        const char* attributes;
        size_t offset;
        std::vector<uint8_t> expected;
    };
    // Rack and Slot share offset 26 as Rack * 32 + Slot, so 1 and 2 give 34, and 7 and 31 give
    // 255. Port 70000 keeps its low 16 bits, 4464 or 70 11, while DB_Number -1 becomes FF FF. A
    // PollTime that does not parse falls back to 1000 (E8 03). Lowercase "real", "db" and "s71200"
    // are not matched and take the fallback values. String_Len is used only for Data_Type String
    // and becomes 0 when absent or not a number; other types store their own size, such as Int 2.
    const Case cases[] = {
        {R"(Data_Type="String" String_Len="20")", 20, {25}},
        {R"(Data_Type="String" String_Len="20")", 27, {20}},
        {R"(Data_Type="String")", 27, {0}},
        {R"(Data_Type="String" String_Len="abc")", 27, {0}},
        {R"(Data_Type="Int" String_Len="20")", 27, {2}},
        {R"(Data_Type="DWord")", 20, {6, 8, 0, 0, 0, 0x80, 0, 4}},
        {R"(Data_Type="Real")", 27, {4}},
        {R"(Data_Type="real")", 20, {1}},
        {R"(PLC_Address="192.168.1.300")", 0, {0, 0, 0, 0}},
        {R"(PLC_Address="10.0.0.1 ")", 0, {0, 0, 0, 0}},
        {R"(PLC_Address="$0A.0x0.0.1")", 0, {1, 0, 0, 10}},
        {R"(Rack="1" Slot="2")", 26, {34}},
        {R"(Rack="7" Slot="31")", 26, {0xFF}},
        {R"(PLC_Type="s71200")", 19, {0}},
        {R"(PLC_Type="Logo0BA8")", 19, {1}},
        {R"(PLC_Type="S71500")", 19, {40}},
        {R"(Data_Identifier="SFB")", 21, {15}},
        {R"(Data_Identifier="db")", 21, {8}},
        {R"x(PLC_Area="Flags (M) (Merker)")x", 25, {0x83}},
        {R"x(PLC_Area="Output (Q)")x", 25, {0x82}},
        {R"(PLC_Port="70000" DB_Number="-1")", 10, {0xFF, 0xFF, 0x70, 0x11}},
        {R"(PollTime="x")", 4, {0xE8, 0x03, 0, 0}},
        {R"(PollTime="100000000")", 4, {0x00, 0xE1, 0xF5, 0x05}},
        {R"(Position="1499" Bit="7" PLC_Bit="3")", 14, {0xDB, 0x05, 0, 0, 7}},
        {R"(PLC_Bit="3")", 24, {3}},
        {R"(Swap="y" SwapWord="Y")", 23, {0x08}},
        // No attributes at all: every default of the entry.
        {"", 0, {0, 0, 0, 0, 0xE8, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 8, 0, 0, 0, 0x80, 0, 1}},
    };
    // Each case holds a single read row, so entry 0 is the only one filled.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const S7Result r = read_s7(row(c.attributes), "");
        ASSERT_EQ(r.count, 1u);
        const std::vector<uint8_t> e = r.entry(0);
        // Only the slice [offset, offset + expected size) is compared, so the other bytes of the
        // entry may hold anything.
        EXPECT_EQ(std::vector<uint8_t>(e.begin() + static_cast<std::ptrdiff_t>(c.offset),
                                       e.begin() + static_cast<std::ptrdiff_t>(c.offset + c.expected.size())),
                  c.expected);
    }
}

TEST(S7Table, WriteRuleOptions) {
    struct Case {
        const char* attributes;
        uint8_t options;
    };
    // Byte 23 of a write entry is 0x20 plus the flags: OnChange 0x01, Swap 0x04, SwapWord 0x08,
    // OnCMD 0x10. "N" and "" leave a flag clear, so OnChange="N", OnCMD="" and Swap="Y" give 0x24.
    const Case cases[] = {{"", 0x20},
                          {R"(OnChange="Y")", 0x21},
                          {R"(OnCMD="Y")", 0x30},
                          {R"(OnChange="N" OnCMD="" Swap="Y")", 0x24},
                          {R"(SwapWord="Y" OnCMD="Y")", 0x38}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const S7Result r = read_s7("", row(c.attributes));
        ASSERT_EQ(r.count, 1u);
        EXPECT_EQ(r.entry(0)[23], c.options);
    }
    // A read rule ignores the write flags.
    EXPECT_EQ(read_s7(row(R"(OnChange="Y" OnCMD="Y")"), "").entry(0)[23], 0);
}

TEST(S7Table, EnabledRulesTakeEntriesInOrder) {
    const S7Result r = read_s7(row(R"(Enable="N" PLC_Port="1")") + row(R"(Enable="y" PLC_Port="2")") +
                                   row(R"(Enable="Y" PLC_Port="3")") + "<!-- a comment -->" + row(R"(PLC_Port="4")"),
                               row(R"(Enable="Y" PLC_Port="5")") + row(R"(Enable="" PLC_Port="6")"));
    // Enable="N", "y" and "" all drop the row, so only ports 3, 4 and 5 take entries. The XML
    // comment between the rows is passed over.
    ASSERT_EQ(r.count, 3u);
    // A rule without Enable, as older files hold them, counts as enabled.
    EXPECT_EQ(r.entry(0)[12], 3);
    EXPECT_EQ(r.entry(1)[12], 4);
    EXPECT_EQ(r.entry(2)[12], 5);
    // The one kept write row follows the two read rows and carries the 0x20 write mark.
    EXPECT_EQ(r.entry(2)[23], 0x20);
    EXPECT_EQ(r.entry(3), std::vector<uint8_t>(28, 0));
}

// Reads fill entries 0 to 599 and writes fill 600 to 1023; the remaining 176 write rows are
// dropped.
TEST(S7Table, AtMost1024EntriesAndMissingSections) {
    std::string reads, writes;
    for (int i = 0; i < 600; ++i) {
        reads += row(R"(Enable="Y" PLC_Port="1")");
        writes += row(R"(Enable="Y" PLC_Port="2")");
    }
    const S7Result full = read_s7(reads, writes);
    EXPECT_EQ(full.count, 1024u);
    EXPECT_EQ(full.entry(599)[12], 1);
    EXPECT_EQ(full.entry(600)[12], 2);
    EXPECT_EQ(full.entry(1023)[12], 2);

    TempDir dir("s7_sections");
    S7_Table table{};
    // A folder without the file yields 0 rather than an error.
    EXPECT_EQ(Read_S7_Protocol(dir / "S7_Protocol.xml", table), 0u);
    compiler_test::write_text(dir / "S7_Protocol.xml",
                              "<S7_Protocol><S7_Protocol_Write><row/></S7_Protocol_Write></S7_Protocol>");
    // A file with only a write section still reads, and a row with no attributes takes the
    // defaults.
    EXPECT_EQ(Read_S7_Protocol(dir / "S7_Protocol.xml", table), 1u);
    compiler_test::write_text(dir / "S7_Protocol.xml", "<S7_Protocol><S7_Protocol_Read><row></S7_Protocol_Read>");
    // An unclosed row element makes the XML unreadable, which surfaces as Error.
    EXPECT_THROW(Read_S7_Protocol(dir / "S7_Protocol.xml", table), Error);
}

TEST(S7Table, StoreCopiesTheWholeTable) {
    auto table = std::make_unique<S7_Table>();
    for (size_t i = 0; i < table->size(); ++i)
        (*table)[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> dest(S7_Table_Size + 10, 0xEE);
    // The returned value is the offset just past the copy, 5 + S7_Table_Size. The 0xEE bytes on
    // both sides show that nothing outside that range is written.
    EXPECT_EQ(Store_S7_Table(*table, 5, dest), 5 + S7_Table_Size);
    EXPECT_EQ(dest[4], 0xEE);
    EXPECT_TRUE(std::equal(table->begin(), table->end(), dest.begin() + 5));
    EXPECT_EQ(dest[5 + S7_Table_Size], 0xEE);
}
