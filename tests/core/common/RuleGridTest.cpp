/*
 * Tests RuleGrid, a table with a fixed number of rows, in which column 0 holds the row number and
 * columns 1 to last_column hold texts or check boxes by column kind. In a Rule grid the check-box
 * columns carry "Y" or "N" texts, while a Check grid keeps a checked state and a read-only flag
 * per cell. Insert_Table_Row and Delete_Table_Row shift rows in place, and Copy_Table_Row and
 * Paste_Table_Row move one row through a RowBuffer. A paste needs a copy flag and a buffer that
 * fits, and it asks a callback before overwriting a used row. CopyFlags keeps one copy flag per
 * window, and Jump_Next_Cell decides where Enter moves.
 */
#include "core/common/RuleGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessera;
using Kind = RuleGrid::ColumnKind;

namespace {

// A rule table of 4 rows: 1 Enable (data check box), 2 text, 3 list, 4 Swap (data check box).
RuleGrid small_rule_table() {
    // The 5 columns are numbered 0 to 4, so column 0 is the row number and last_column is 4.
    RuleGrid g(RuleGrid::Variant::Rule, 4, 5);
    g.set_column_kind(1, Kind::DataCheck);
    g.set_column_kind(3, Kind::List);
    g.set_column_kind(4, Kind::DataCheck);
    for (int r = 1; r <= 4; ++r) {
        g.set_text(r, 1, "Y");
        g.set_text(r, 2, "a" + std::to_string(r));
        g.set_text(r, 3, "b" + std::to_string(r));
        g.set_text(r, 4, "N");
    }
    return g;
}

// A check table of 4 rows: 1 Enable (cell check box), 2 and 3 text, 4 a second cell check box.
RuleGrid small_check_table() {
    RuleGrid g(RuleGrid::Variant::Check, 4, 5);
    g.set_column_kind(1, Kind::CellCheck);
    g.set_column_kind(4, Kind::CellCheck);
    for (int r = 1; r <= 4; ++r) {
        // Rows 1 and 3 are enabled, and only row 2 has its second box checked and a read-only
        // column 3, so every moved state shows up in row_text.
        g.set_checked(r, 1, r % 2 == 1);
        g.set_text(r, 2, "d" + std::to_string(r));
        g.set_text(r, 3, "e" + std::to_string(r));
        g.set_checked(r, 4, r == 2);
        g.set_read_only(r, 3, r == 2);
    }
    return g;
}

// One row as "N|c1|c2|...": texts, with check-box states as [x]/[ ] and read-only cells marked "!".
std::string row_text(const RuleGrid& g, int row) {
    std::string s = g.text(row, 0);
    for (int c = 1; c <= g.last_column(); ++c) {
        s += '|';
        // In a Rule grid a check-box column prints its Y or N text instead.
        if (g.variant() == RuleGrid::Variant::Check && g.column_kind(c) == Kind::CellCheck)
            s += g.checked(row, c) ? "[x]" : "[ ]";
        else
            s += g.text(row, c);
        if (g.read_only(row, c))
            s += '!';
    }
    return s;
}

// Rows run from 1 to row_count; row 0 lies outside the table and is skipped.
std::vector<std::string> all_rows(const RuleGrid& g) {
    std::vector<std::string> rows;
    for (int r = 1; r <= g.row_count(); ++r)
        rows.push_back(row_text(g, r));
    return rows;
}

} // namespace

TEST(RuleGrid, NewGridHasNumbersAndEmptyCells) {
    // The 14 columns give last_column 13. clear_rows(true) then fills column 1 of each row with
    // "Y" and leaves the other cells empty.
    RuleGrid g(RuleGrid::Variant::Rule, 1000, 14);
    EXPECT_EQ(g.row_count(), 1000);
    EXPECT_EQ(g.last_column(), 13);
    EXPECT_EQ(g.text(1, 0), "1");
    EXPECT_EQ(g.text(1000, 0), "1000");
    EXPECT_EQ(g.text(0, 0), "");
    EXPECT_EQ(g.text(1000, 13), "");
    g.clear_rows(true);
    EXPECT_EQ(g.text(1000, 1), "Y");
    EXPECT_EQ(g.text(1000, 2), "");
}

TEST(RuleGrid, RuleTableRowOperations) {
    struct Case {
        const char* name;
        bool insert;
        int row;
        bool flag;
        std::vector<std::string> expected;
    };
    // Insert shifts rows down from the given row and drops the last one, and the new row gets "Y"
    // in Enable only when the flag is set, with even the Swap column left empty rather than "N".
    // Delete shifts rows up and leaves the last row wholly empty, Enable included, even with the
    // flag set. Row 0 changes nothing.
    const Case cases[] = {
        {"insert in the middle drops the last row",
         true,
         2,
         true,
         {"1|Y|a1|b1|N", "2|Y|||", "3|Y|a2|b2|N", "4|Y|a3|b3|N"}},
        {"insert disabled", true, 1, false, {"1||||", "2|Y|a1|b1|N", "3|Y|a2|b2|N", "4|Y|a3|b3|N"}},
        {"insert on the last row only empties it",
         true,
         4,
         true,
         {"1|Y|a1|b1|N", "2|Y|a2|b2|N", "3|Y|a3|b3|N", "4|Y|||"}},
        {"delete moves up and empties Enable too",
         false,
         2,
         true,
         {"1|Y|a1|b1|N", "2|Y|a3|b3|N", "3|Y|a4|b4|N", "4||||"}},
        {"delete on the last row", false, 4, true, {"1|Y|a1|b1|N", "2|Y|a2|b2|N", "3|Y|a3|b3|N", "4||||"}},
        {"row outside the table does nothing",
         false,
         0,
         true,
         {"1|Y|a1|b1|N", "2|Y|a2|b2|N", "3|Y|a3|b3|N", "4|Y|a4|b4|N"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuleGrid g = small_rule_table();
        if (c.insert)
            Insert_Table_Row(g, c.row, c.flag);
        else
            Delete_Table_Row(g, c.row, c.flag);
        EXPECT_EQ(all_rows(g), c.expected);
    }
}

TEST(RuleGrid, CheckTableMovesStatesAndReadOnlyFlags) {
    struct Case {
        const char* name;
        bool insert;
        int row;
        bool flag;
        std::vector<std::string> expected;
    };
    // States and read-only flags travel with their rows, so deleting row 1 brings row 2's
    // read-only "e2" up to row 1. An inserted row is editable, while delete leaves a last row with
    // every cell read-only and Enable checked as the flag says.
    const Case cases[] = {
        {"insert makes an editable enabled row",
         true,
         1,
         true,
         {"1|[x]|||[ ]", "2|[x]|d1|e1|[ ]", "3|[ ]|d2|e2!|[x]", "4|[x]|d3|e3|[ ]"}},
        {"insert disabled", true, 2, false, {"1|[x]|d1|e1|[ ]", "2|[ ]|||[ ]", "3|[ ]|d2|e2!|[x]", "4|[x]|d3|e3|[ ]"}},
        {"delete leaves a read-only checked last row",
         false,
         1,
         true,
         {"1|[ ]|d2|e2!|[x]", "2|[x]|d3|e3|[ ]", "3|[ ]|d4|e4|[ ]", "4|[x]!|!|!|[ ]!"}},
        {"delete on the last row, unchecked",
         false,
         4,
         false,
         {"1|[x]|d1|e1|[ ]", "2|[ ]|d2|e2!|[x]", "3|[x]|d3|e3|[ ]", "4|[ ]!|!|!|[ ]!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuleGrid g = small_check_table();
        if (c.insert)
            Insert_Table_Row(g, c.row, c.flag);
        else
            Delete_Table_Row(g, c.row, c.flag);
        EXPECT_EQ(all_rows(g), c.expected);
    }
}

TEST(RuleGrid, UsedRowRules) {
    // Enable and check-box columns never make a row used. In a rule table a text of only blanks
    // doesn't count while " x " does; in a check table a single blank already counts.
    RuleGrid rule = small_rule_table();
    rule.clear_rows(true);
    EXPECT_FALSE(rule.row_used(1)) << "Enable alone";
    rule.set_text(1, 4, "Y");
    EXPECT_FALSE(rule.row_used(1)) << "check-box columns only";
    rule.set_text(1, 2, "  \t ");
    EXPECT_FALSE(rule.row_used(1)) << "blanks in a rule table";
    rule.set_text(1, 3, " x ");
    EXPECT_TRUE(rule.row_used(1));

    RuleGrid check = small_check_table();
    check.clear_rows(true);
    check.set_checked(1, 4, true);
    EXPECT_FALSE(check.row_used(1)) << "check boxes only";
    check.set_text(1, 3, " ");
    EXPECT_TRUE(check.row_used(1)) << "blanks count in a check table";
}

// A missing copy is reported before the buffer is checked, a buffer that doesn't fit asks nothing,
// and only a used target raises the Msg_Row_Already_Used question, whose answer decides the paste.
TEST(RuleGrid, PasteFlagsAndMessages) {
    struct Case {
        const char* name;
        bool copied;
        bool short_buffer;
        bool target_used;
        bool answer;
        int expected_error;
        bool expected_asked;
        bool expected_pasted;
    };
    const Case cases[] = {
        {"no copy in this table", false, false, true, true, Msg_Copy_First, false, false},
        {"no copy wins over a bad buffer", false, true, false, true, Msg_Copy_First, false, false},
        {"buffer does not fit", true, true, true, true, Msg_Copy_Mismatch, false, false},
        {"empty target, no question", true, false, false, false, 0, false, true},
        {"used target, Yes", true, false, true, true, 0, true, true},
        {"used target, No", true, false, true, false, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuleGrid g = small_rule_table();
        RowBuffer buffer;
        // Row 1 reads "1|Y|a1|b1|N", so a successful paste makes row 4 read "4|Y|a1|b1|N".
        Copy_Table_Row(g, 1, buffer);
        if (c.short_buffer)
            buffer.texts.pop_back();
        if (!c.target_used)
            Delete_Table_Row(g, 4, false);
        // Kept to prove that a refused paste leaves row 4 unchanged.
        const std::string before = row_text(g, 4);
        std::vector<int> asked;
        const PasteResult r = Paste_Table_Row(
            g, 4, c.copied,
            [&](int message) {
                asked.push_back(message);
                return c.answer;
            },
            buffer);
        EXPECT_EQ(r.error_message, c.expected_error);
        EXPECT_EQ(r.pasted, c.expected_pasted);
        EXPECT_EQ(asked, c.expected_asked ? std::vector<int>{Msg_Row_Already_Used} : std::vector<int>{});
        EXPECT_EQ(row_text(g, 4), c.expected_pasted ? "4|Y|a1|b1|N" : before);
    }
}

TEST(RuleGrid, PasteOntoTheCopiedRowAsksAndWritesTheSameValues) {
    RuleGrid g = small_rule_table();
    RowBuffer buffer;
    // Pasting onto the copied row itself still asks, because that row is used.
    Copy_Table_Row(g, 2, buffer);
    int questions = 0;
    const PasteResult r = Paste_Table_Row(
        g, 2, true,
        [&](int) {
            ++questions;
            return true;
        },
        buffer);
    EXPECT_TRUE(r.pasted);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(row_text(g, 2), "2|Y|a2|b2|N");
}

TEST(RuleGrid, CheckTableCopyAndPasteCarryCheckStatesNotReadOnlyFlags) {
    RuleGrid g = small_check_table();
    RowBuffer buffer;
    // Copy takes columns 1 to 4 as texts, with check boxes written as "Y" or "N" and marked in
    // check_box; row 2 has Enable unchecked and its second box checked.
    Copy_Table_Row(g, 2, buffer);
    EXPECT_EQ(buffer.texts, (std::vector<std::string>{"N", "d2", "e2", "Y"}));
    EXPECT_EQ(buffer.check_box, (std::vector<bool>{true, false, false, true}));

    // Read-only flags stay with the target row: row 3 keeps its new "!" on column 2, and column 3,
    // read-only in row 2, stays editable.
    g.set_read_only(3, 2, true);
    const PasteResult r = Paste_Table_Row(
        g, 3, true, [](int) { return true; }, buffer);
    EXPECT_TRUE(r.pasted);
    EXPECT_EQ(row_text(g, 3), "3|[ ]|d2!|e2|[x]");
}

TEST(RuleGrid, ProgramWideBufferAndWindowFlags) {
    // Without a buffer argument the copy goes to the program-wide Copy_Row_Buffer, while the paste
    // is allowed only by the copy flag passed in for the pasting window.
    RuleGrid read = small_rule_table();
    RuleGrid write = small_rule_table();
    CopyFlags flags(2);
    Copy_Table_Row(read, 1);
    flags.set_copied(0);
    // Window 1 has made no copy yet, so the paste is refused even though the shared buffer holds a
    // row.
    EXPECT_EQ(Paste_Table_Row(write, 2, flags.copied(1), nullptr).error_message, Msg_Copy_First);
    flags.set_copied(1);
    // Setting one window's flag clears the other window's flag.
    EXPECT_FALSE(flags.copied(0));
    flags.clear(); // the window opens again
    // After clear, even the window that copied must copy again before it can paste.
    EXPECT_EQ(Paste_Table_Row(read, 2, flags.copied(0), nullptr).error_message, Msg_Copy_First);
    EXPECT_EQ(Copy_Row_Buffer.texts.size(), 4u);
}

TEST(RuleGrid, EnterKeyJump) {
    struct Case {
        bool option;
        int key;
        int row, col;
        CellMove expected;
    };
    // 512 rows, columns 0..19.
    const Case cases[] = {
        {false, Key_Enter, 3, 4, {false, 3, 4}},  {true, 'a', 3, 4, {false, 3, 4}},
        {true, Key_Enter, 3, 4, {true, 3, 5}},    {true, Key_Enter, 3, 19, {true, 4, 1}},
        {true, Key_Enter, 512, 19, {true, 1, 1}}, {true, Key_Enter, 0, 4, {true, 0, 4}},
        {true, Key_Enter, 5, 0, {true, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
        // With the option on, Enter moves one column right, wraps from column 19 to column 1 of
        // the next row, and wraps from row 512 back to row 1. In row 0 or column 0 the cell stays
        // put but the key is still consumed, and any other key or the option off leaves the key
        // unconsumed.
        const CellMove m = Jump_Next_Cell(c.option, c.key, c.row, c.col, 512, 20);
        EXPECT_EQ(m.consumed, c.expected.consumed);
        EXPECT_EQ(m.row, c.expected.row);
        EXPECT_EQ(m.col, c.expected.col);
    }
}

namespace {

TEST(RuleGridRows, RowCellsPutARowBackExactly) {
    RuleGrid g = small_check_table();
    g.set_read_only(2, 3, true);
    g.set_checked(2, 4, true);
    // row_cells holds columns 1 to 4 with their texts, checked states and read-only flags, and
    // set_row_cells after a delete and insert restores them exactly.
    const RuleGrid::RowCells saved = g.row_cells(2);
    ASSERT_EQ(saved.texts.size(), 4u);
    g.delete_row(2, true);
    EXPECT_NE(g.row_cells(2), saved);
    g.insert_row(2, false);
    g.set_row_cells(2, saved);
    EXPECT_EQ(g.row_cells(2), saved);
    EXPECT_TRUE(g.read_only(2, 3));
    EXPECT_TRUE(g.checked(2, 4));
    EXPECT_EQ(g.text(2, 0), "2"); // the number column is not part of a row's cells
}

} // namespace
