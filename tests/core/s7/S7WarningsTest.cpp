/*
 * Tests S7_Warnings, which scans both S7 tables for overlaps. A write rule is warned when its PLC
 * bytes meet an earlier write rule's bytes on the same address, area and data block. A read rule
 * is warned when its converter positions meet an earlier read rule's. rule() writes a complete
 * enabled rule, and tests then change single cells to move it apart. Warnings are compared as
 * English text in order, and each message gives the warned row's own range and one earlier row.
 */
#include "core/s7/S7Warnings.h"

#include "core/lang/StringTable.h"
#include "core/s7/S7Rules.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tessera;

namespace {

const StringTable& english() {
    static const StringTable table = [] {
        StringTable t;
        t.Build_Default_Strings();
        return t;
    }();
    return table;
}

// A rule of `type` at PLC byte `plc_add` (bit `plc_bit`) and converter position `position` (bit `bit`).
void rule(RuleGrid& t, int row, const std::string& type, const std::string& plc_add, const std::string& position,
          const std::string& plc_bit = "0", const std::string& bit = "0") {
    // Position and start bit sit in different columns in the read and write layouts, and the
    // 22-column table is the write one.
    const S7TableLayout& layout = t.column_count() == 22 ? s7_write_layout() : s7_read_layout();
    t.set_text(row, S7_Enable, "Y");
    t.set_text(row, S7_PLC_Address, "192.168.1.10");
    t.set_text(row, S7_PLC_Port, "102");
    t.set_text(row, S7_PLC_Type, "S71200");
    t.set_text(row, S7_Data_Type, type);
    // Only String rules have a length, and the read overlap uses it as the string's size.
    t.set_text(row, S7_String_Len, type == "String" ? "10" : "");
    t.set_text(row, S7_Data_Identifier, "DB");
    t.set_text(row, S7_DB_Number, "5");
    t.set_text(row, S7_PLC_Area, "Inputs (I)");
    t.set_text(row, S7_PLC_Add, plc_add);
    t.set_text(row, S7_PLC_Bit, plc_bit);
    t.set_text(row, S7_PollTime, "500");
    t.set_text(row, layout.position, position);
    t.set_text(row, layout.start_bit, bit);
}

std::vector<std::string> shown(const S7Tables& t) {
    std::vector<std::string> out;
    // Each RowWarning is formatted through the English table, so expected messages are plain text.
    for (const RowWarning& w : S7_Warnings(t))
        out.push_back(w.format(english()));
    return out;
}

} // namespace

TEST(S7_Warnings, OverlapsInPlcAndConverterMemory) {
    struct Case {
        const char* name;
        std::function<void(S7Tables&)> fill;
        std::vector<std::string> expected;
    };
    const char* const Write_2_1 =
        "Warning row 2!! [S7comm Write] PLC bytes 2 to 3 of 192.168.1.10 (same area and data block) are also "
        "written by row 1";
    const Case cases[] = {
        {"write rules on overlapping PLC bytes",
         [](S7Tables& t) {
             // A DWord at byte 0 covers bytes 0 to 3 and an Int at byte 2 covers 2 to 3, so row 2
             // overlaps on bytes 2 to 3.
             rule(t.write, 1, "DWord", "0", "0");
             rule(t.write, 2, "Int", "2", "10");
         },
         {Write_2_1}},
        {"write rules that touch without overlapping",
         [](S7Tables& t) {
             rule(t.write, 1, "DWord", "0", "0");
             // An Int at byte 4 starts right after the DWord ends, so touching ranges do not warn.
             rule(t.write, 2, "Int", "4", "10");
         },
         {}},
        {"same bytes in another data block, area or PLC",
         [](S7Tables& t) {
             rule(t.write, 1, "Int", "0", "0");
             rule(t.write, 2, "Int", "0", "10");
             rule(t.write, 3, "Int", "0", "20");
             rule(t.write, 4, "Int", "0", "30");
             // Rows 2 to 4 each differ from row 1 only in data block, area or PLC address, and any
             // one of these keeps them apart.
             t.write.set_text(2, S7_DB_Number, "6");
             t.write.set_text(3, S7_PLC_Area, "Output (Q)");
             t.write.set_text(4, S7_PLC_Address, "192.168.1.11");
         },
         {}},
        {"a disabled write rule and one after the first empty PLC address",
         [](S7Tables& t) {
             rule(t.write, 1, "Int", "0", "0");
             rule(t.write, 2, "Int", "0", "10");
             t.write.set_text(2, S7_Enable, "N");
             // Row 3 has an empty address, so row 4 lies after the table's data. The disabled row
             // 2 is skipped as well.
             rule(t.write, 4, "Int", "0", "20");
         },
         {}},
        {"write bits: other bits of one byte are apart, a byte rule covers them",
         [](S7Tables& t) {
             // Bits 3 and 4 of byte 2 do not overlap. The Int on bytes 2 to 3 overlaps both bits
             // and names row 1, the first earlier row.
             rule(t.write, 1, "Bit", "2", "0", "3");
             rule(t.write, 2, "Bit", "2", "1", "4");
             rule(t.write, 3, "Int", "2", "10");
         },
         {"Warning row 3!! [S7comm Write] PLC bytes 2 to 3 of 192.168.1.10 (same area and data block) are also "
          "written by row 1"}},
        {"writing two PLCs from the same converter bytes, reading the same PLC bytes twice",
         [](S7Tables& t) {
             // Write overlaps are judged on the PLC side only, and read overlaps on the converter
             // side only. So the same converter bytes feeding two PLCs, or two reads of one PLC
             // byte, give no warning.
             rule(t.write, 1, "Int", "0", "0");
             rule(t.write, 2, "Int", "0", "0");
             t.write.set_text(2, S7_PLC_Address, "192.168.1.11");
             rule(t.read, 1, "Int", "0", "0");
             rule(t.read, 2, "Int", "0", "2");
         },
         {}},
        {"read rules landing on the same converter bytes, a string by its length",
         [](S7Tables& t) {
             // A String of length 10 at position 100 fills 100 to 109. A Real at 108 fills 108 to
             // 111 and overlaps it, and a Byte at 110 overlaps the Real only.
             rule(t.read, 1, "String", "0", "100");
             rule(t.read, 2, "Real", "40", "108");
             rule(t.read, 3, "Byte", "60", "110");
         },
         {"Warning row 2!! [S7comm Read] Position 108 to 111 of the converter's memory is also filled by row 1",
          "Warning row 3!! [S7comm Read] Position 110 to 110 of the converter's memory is also filled by row 2"}},
        {"read bits by their start bit",
         [](S7Tables& t) {
             // Read bits are told apart by their start bit, so bits 1 and 2 at position 7 are
             // apart. Row 3 repeats position 7 bit 2 and is warned, even though it reads another
             // PLC byte.
             rule(t.read, 1, "Bit", "0", "7", "0", "1");
             rule(t.read, 2, "Bit", "0", "7", "0", "2");
             rule(t.read, 3, "Bit", "1", "7", "0", "2");
         },
         {"Warning row 3!! [S7comm Read] Position 7 to 7 of the converter's memory is also filled by row 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S7Tables t;
        c.fill(t);
        EXPECT_EQ(shown(t), c.expected);
    }
}

TEST(S7_Warnings, PointAtTheWarnedCell) {
    S7Tables t;
    rule(t.read, 1, "Int", "0", "0");
    rule(t.read, 2, "Int", "8", "1");
    rule(t.write, 1, "Int", "0", "0");
    rule(t.write, 2, "Int", "1", "0");
    // Each warning carries its table, row and column, so a caller can select the cell.
    const std::vector<RowWarning> w = S7_Warnings(t);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ((std::vector<int>{w[0].table, w[0].row, w[0].column}),
              (std::vector<int>{Warn_S7_Read, 2, s7_read_layout().position}));
    EXPECT_EQ((std::vector<int>{w[1].table, w[1].row, w[1].column}), (std::vector<int>{Warn_S7_Write, 2, S7_PLC_Add}));
}
