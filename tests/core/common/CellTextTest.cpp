// Texts that enter rule-table cells from the clipboard: hexadecimal clean-up and TAB-separated blocks.
#include "core/common/CellBlock.h"
#include "core/common/HexText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tessera;

namespace {

// Each case pairs a pasted text with what clean_hex_paste keeps; std::nullopt means the whole
// paste is refused rather than having the bad character dropped.
TEST(HexText, PasteKeepsOnlyTheDigitsInUpperCase) {
    struct Case {
        const char* pasted;
        std::optional<std::string> kept;
    };
    // Blanks, line breaks, TABs, dashes and colons between digits are removed and letters are
    // raised to upper case, while a G, an underscore or a non-ASCII letter rejects the text; a
    // lone "0x" leaves an empty text, not a refusal.
    const Case cases[] = {
        {"70b3d57ed0001234", "70B3D57ED0001234"},
        {"  0x70B3D57ED0001234\n", "70B3D57ED0001234"},
        {"0X0a0B", "0A0B"},
        {"70-B3-D5-7E-D0-00-12-34", "70B3D57ED0001234"},
        {"70:b3:d5:7e", "70B3D57E"},
        {"00 11\t22 33", "00112233"},
        {"", ""},
        {"0x", ""},
        {"12 0x34", std::nullopt}, // only a leading 0x is a prefix
        {"70B3G5", std::nullopt},
        {"70B3_D5", std::nullopt},
        {"Schlüssel", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        EXPECT_EQ(clean_hex_paste(c.pasted), c.kept);
    }
    // Blanks and dashes are not counted, so " 0a-1B " gives the four digits 0, a, 1 and B.
    EXPECT_EQ(count_hex_digits(" 0a-1B "), 4);
}

TEST(CellBlock, ReadsWhatSpreadsheetsPutOnTheClipboard) {
    struct Case {
        const char* name;
        const char* text;
        CellBlock block;
    };
    // A line break ends a row but a final one adds none, every row is padded with empty cells to
    // the widest row, and a quote opens a quoted cell only at a cell's start, where a doubled
    // quote stands for one quote.
    const Case cases[] = {
        {"one cell", "abc", {{"abc"}}},
        {"final line break is no row", "a\tb\nc\td\n", {{"a", "b"}, {"c", "d"}}},
        {"CR LF and CR", "a\tb\r\nc\td\re\tf", {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
        {"empty cells kept", "\tb\t\n\t\t\n", {{"", "b", ""}, {"", "", ""}}},
        {"short rows filled", "a\tb\tc\nd\n", {{"a", "b", "c"}, {"d", "", ""}}},
        {"quoted tab, line break, quote", "\"x\ty\"\t\"1\n2\"\t\"say \"\"hi\"\"\"\n",
         {{"x\ty", "1\n2", "say \"hi\""}}},
        {"quote inside a cell is text", "5\" pipe\tb\n", {{"5\" pipe", "b"}}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_cell_block(c.text), c.block);
    }
}

// Cells holding a TAB, a line break or a quote must come out quoted for the block to read back the
// same.
TEST(CellBlock, WrittenBlockReadsBackTheSame) {
    const CellBlock block{{"Y", "70B3D57ED0001234", "tab\there"}, {"", "line\nbreak", "\"quoted\""}};
    const std::string text = write_cell_block(block);
    // The 24 characters are Y, TAB, 16 digits, TAB, the opening quote and "tab" with its TAB, so
    // plain cells stay bare and only the third cell is quoted.
    EXPECT_EQ(text.substr(0, 24), "Y\t70B3D57ED0001234\t\"tab\t");
    EXPECT_EQ(read_cell_block(text), block);
}

} // namespace
