/*
 * Checks StringTable: the built-in English texts, reading .lng files line by line in several
 * encodings, Load_Language's fallback to English, writing a table back out with lng_file_text, and
 * filling placeholders with format_text. Most tests start from a fresh defaults() table holding
 * all 5600 built-in texts. File tests read fixtures under the test data folder or a per-test
 * TempDir.
 */
#include "core/lang/StringTable.h"
#include "core/lang/DefaultStrings.h"

#include "core/common/AtomicFile.h"
#include "core/common/Error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

using namespace tessera;
namespace fs = std::filesystem;

namespace {

const fs::path Language_Dir = fs::path(TESSERA_TEST_DATA_DIR) / "lang" / "workspace" / "LANGUAGE";

StringTable defaults() {
    StringTable table;
    table.Build_Default_Strings();
    return table;
}

// A temporary folder removed with the test.
struct TempDir {
    fs::path path;
    // A random number and the test name keep the folders of different tests and runs apart.
    // Removing first clears anything left under the same name.
    TempDir() {
        path = fs::temp_directory_path() / ("tessera-lang-" + std::to_string(std::random_device{}()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

} // namespace

TEST(StringTableDefaults, EveryIndexFilledWithVerbatimTexts) {
    const StringTable table = defaults();
    // The table always holds 5600 entries, indices 0 to 5599.
    ASSERT_EQ(table.size(), 5600);
    struct Case {
        int index;
        const char* text;
    };
    // A sample per block, with the texts whose blanks, typos or placeholders are easy to lose.
    const Case cases[] = {
        {0, "Begin"},
        {8, "Step 8"},
        {9, "None Configuration Opened "},
        {11, "Opened Configuration of the Converter : "},
        {18, "Error! Project not Valid"},
        {78, "Set the List of S7comm Access"},
        {27, " "},
        {106, "Error! Name project is not valid because directory already exists"},
        {110, "Cancel the New Configuration"},
        {202, "List of Avaliable Configurations"},
        {304, "Selected Language : "},
        {305, "Page "},
        {306, " / "},
        {317, " to "},
        {321, "Enable Auto Size of Table Columns by Double Click"},
        {406, "Ethernet Connection"},
        {1054, "Error Primary DNS!! DNS 4 must be between 0 and 255"},
        {1335, "Error S7comm!! GATEWAY IP 4 must be between 0 and 255"},
        {1408, "Error LoRaWAN!! Diagnostic Position must be between 0 and %d"},
        {1412, "Select the Frequency Sub-Band og LoRaWAN"},
        {1448, "Error S7comm!! Reset TimeOut must be between 10 and 3600 seconds"},
        {1502, "Error!!! Copy a valid row before Paste it"},
        {1604, " "},
        {1629, "Serch Norvane Device in Network"},
        {1637, "Error!!! Check the Ip Address"},
        {3347, "Are you sure to delete the Row number %d in Uplink Grid?"},
        {5164, "Enable or Disable the Possibility to Send the Write S7 Request when Arrive a Commnad"},
        {5170, "Error row "},
        {5177, "!! [S7comm Read] Position must be between 0 and "},
        {5230, "!! [S7 Protocol Write] String Length must be between 1 and 250"},
        {5231, "Are you sure to delete the Row number "},
        {5400, "LoRaWAN Gateway Access"},
        {5501, "Error Device %d, UpLink Rule %d!! Value Test must have %d bytes (%d characters)"},
        {5514, "Error Device %d!! Device Address must have only valid chatacter (0..9 and A..F)"},
        {5515, "RX2 Datarate"},
        {5517, "Assign Device Addresses"},
        {5518, " "},
        {5599, " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(table[c.index], c.text);
    }
}

TEST(StringTableDefaults, DataTableIsOrderedAndInRange) {
    // Texts are appended by hand: a duplicate or misplaced index would silently overwrite another window's text.
    int previous = -1;
    for (const DefaultString& d : default_strings()) {
        SCOPED_TRACE(d.index);
        EXPECT_GT(d.index, previous);
        EXPECT_LT(d.index, StringTable::Size);
        // No listed text may equal Filler_Text.
        EXPECT_NE(std::string(d.text), Filler_Text);
        previous = d.index;
    }
}

TEST(StringTableDefaults, RebuildDiscardsEarlierChanges) {
    StringTable table = defaults();
    table.set(20, "changed");
    table.Build_Default_Strings();
    // Rebuilding resets every entry, so the changed entry 20 is back to its default.
    EXPECT_EQ(table[20], "Set Communication");
    EXPECT_EQ(table.size(), 5600);
    // Reading outside 0 to 5599 gives an empty string, while set outside that range throws
    // std::out_of_range.
    EXPECT_EQ(table[-1], "");
    EXPECT_EQ(table[5600], "");
    EXPECT_THROW(table.set(5600, "x"), std::out_of_range);
}

TEST(LanguageFile, LineRules) {
    struct Case {
        const char* line;
        int index; // -1: the line is skipped and the table stays as it was
        const char* text;
    };
    // Pilcrows (C2 B6) keep blanks at the ends of a text: "¶ Page ¶" gives " Page ", a lone
    // pilcrow gives "", and anything after a second pilcrow is dropped, so "a¶b" gives "a". A line
    // whose text is empty after trimming, or holds only a /#/ note, is skipped and the default
    // stays.
    const Case cases[] = {
        {"STR12 = Text", 12, "Text"},
        {"STR12=Text", 1, "Text"}, // the character before "=" is always dropped
        {"STR 12 = Text", 12, "Text"},
        {"STR0012 = Text", 12, "Text"},
        {" \t STR12 = Text \t\x01", 12, "Text"},
        {"STR$0C = Text", 12, "Text"},
        {"STR5599 = Last", 5599, "Last"},
        {"STR0 = a = b", 0, "a = b"},
        {"STR13 = Options /#/ the options button", 13, "Options"},
        {"STR305 = \xC2\xB6 Page \xC2\xB6", 305, " Page "},
        {"STR304 = Selected Language : \xC2\xB6", 304, "Selected Language : "},
        {"STR9 = \xC2\xB6", 9, ""},
        {"STR9 = \xC2\xB6 /#/ blanked", 9, ""},
        {"STR12 = a\xC2\xB6"
         "b",
         12, "a"},
        {"STR12 = \xC3\xA9t\xC3\xA9", 12, "\xC3\xA9t\xC3\xA9"},
        {"str12 = Text", -1, ""},
        {"#STR12 = Text", -1, ""},
        {"STR12 Text", -1, ""},
        {"STR = Text", -1, ""},
        {"STR1= Text", -1, ""},
        {"STRx = Text", -1, ""},
        {"STR12a = Text", -1, ""},
        {"STR5600 = Text", -1, ""},
        {"STR-1 = Text", -1, ""},
        {"STR12 = ", -1, ""},
        {"STR12 =   \t", -1, ""},
        {"STR12 = /#/ only a note", -1, ""},
        {"", -1, ""},
    };
    // A second defaults table to compare against, so that any change to another entry is reported.
    const StringTable original = defaults();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        StringTable table = defaults();
        // A UTF-8 mark in front makes the line be read as UTF-8.
        table.apply_lng_bytes(std::string("\xEF\xBB\xBF") + c.line);
        for (int i = 0; i < StringTable::Size; ++i) {
            if (i == c.index)
                EXPECT_EQ(table[i], c.text);
            else if (table[i] != original[i])
                ADD_FAILURE() << "entry " << i << " changed to '" << table[i] << "'";
        }
    }
}

TEST(LanguageFile, LineEndsAndLaterLineWins) {
    StringTable table = defaults();
    // CR, LF and CR LF each end a line. STR1 is set twice and keeps the later "d". The empty "STR2
    // = " is skipped, so "b" stays.
    table.apply_lng_bytes("STR1 = a\rSTR2 = b\nSTR3 = c\r\nSTR1 = d\r\nSTR2 = \r\nSTR4 = e");
    EXPECT_EQ(table[1], "d");
    EXPECT_EQ(table[2], "b");
    EXPECT_EQ(table[3], "c");
    EXPECT_EQ(table[4], "e");
}

TEST(LanguageFile, EncodingsOfTheFixtureFiles) {
    struct Case {
        const char* file;
        int index;
        const char* text;
    };
    const Case cases[] = {
        {"English.lng", 20, "Set Communication Parameters"}, // UTF-8 with mark, CR LF
        {"Italiano.lng", 305, "Pagina "},                    // UTF-16 LE
        {"Italiano.lng", 13, "Opzioni"},                     //
        {"Deutsch.lng", 0,
         "Gr\xC3\xB6\xC3\x9F"
         "e"}, // UTF-16 BE, LF
        {"Francais.lng", 0,
         "D\xC3\xA9"
         "but \xE2\x82\xAC"},                         // Windows-1252, CR
        {"Francais.lng", 9, "Aucune configuration "}, // 1252 pilcrow byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        StringTable table = defaults();
        table.Read_Lng_File(Language_Dir / c.file);
        EXPECT_EQ(table[c.index], c.text);
    }
}

TEST(LanguageFile, UnreadableFileLeavesTable) {
    StringTable table = defaults();
    table.set(0, "kept");
    table.Read_Lng_File(Language_Dir / "Missing.lng");
    // Neither a missing file nor a folder throws, and the table stays as it was.
    table.Read_Lng_File(Language_Dir); // a folder
    EXPECT_EQ(table[0], "kept");

    StringTable empty;
    // A table never built gets the defaults first, so entry 20 is the English default while entry
    // 13 comes from the file.
    empty.Read_Lng_File(Language_Dir / "Deutsch.lng");
    ASSERT_EQ(empty.size(), 5600);
    EXPECT_EQ(empty[13], "Optionen");
    EXPECT_EQ(empty[20], "Set Communication");
}

TEST(LoadLanguage, FileOrEnglishFallback) {
    const TempDir no_files;
    struct Case {
        fs::path dir;
        const char* language;
        const char* language_after;
        const char* text0;
    };
    const Case cases[] = {
        {Language_Dir, "Italiano", "Italiano", "Inizio"},
        {Language_Dir, "Klingon", "English", "Begin here"}, // English.lng applied
        {Language_Dir, "", "English", "Begin here"},
        {no_files.path, "Italiano", "English", "Begin"}, // built-in defaults
        {no_files.path / "absent", "English", "English", "Begin"},
    };
    // An unknown or empty language name becomes "English", and English.lng is applied when it
    // exists. With no files at all, or no folder, the built-in "Begin" stays.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " in " + c.dir.string());
        StringTable table;
        std::string language = c.language;
        Load_Language(table, c.dir, language);
        EXPECT_EQ(language, c.language_after);
        EXPECT_EQ(table.size(), 5600);
        EXPECT_EQ(table[0], c.text0);
    }
}

TEST(LoadLanguage, EachLoadStartsFromTheDefaults) {
    StringTable table;
    std::string language = "Italiano";
    // Each load starts from the defaults, so Italiano's entry 20 does not survive the switch to
    // Deutsch.
    Load_Language(table, Language_Dir, language);
    ASSERT_EQ(table[20], "Imposta comunicazione");
    language = "Deutsch"; // has no entry 20
    Load_Language(table, Language_Dir, language);
    EXPECT_EQ(table[20], "Set Communication");
    EXPECT_EQ(table[13], "Optionen");
}

TEST(LanguageFileExport, ReadsBackToTheSameTable) {
    StringTable table = defaults();
    table.set(1, "");
    table.set(2, "  two blanks first");
    table.set(3, "tab last\t");
    table.set(4, "\xC3\xA9 inner  blanks \xE2\x82\xAC");
    table.set(5, "= sign, STR7 = x");
    table.set(6, " ");
    const std::string text = lng_file_text(table);
    EXPECT_TRUE(
        text.starts_with("\xEF\xBB\xBFSTR0 = Begin\nSTR1 = \xC2\xB6\nSTR2 = \xC2\xB6  two blanks first\xC2\xB6\n"));
    EXPECT_NE(text.find("\nSTR9 = \xC2\xB6None Configuration Opened \xC2\xB6\n"), std::string::npos);
    // "STR5599 = " is 10 bytes, and pilcrow, blank, pilcrow and LF add 2 + 1 + 2 + 1, making the
    // 16 bytes at the end.
    EXPECT_EQ(text.substr(text.size() - 16), "STR5599 = \xC2\xB6 \xC2\xB6\n");

    const TempDir dir;
    write_file_atomically(dir.path / "Round.lng", text);
    StringTable back;
    back.Build_Default_Strings();
    for (int i = 0; i < StringTable::Size; ++i)
        back.set(i, "stale");
    back.Read_Lng_File(dir.path / "Round.lng");
    for (int i = 0; i < StringTable::Size; ++i)
        ASSERT_EQ(back[i], table[i]) << "entry " << i;
}

TEST(LanguageFileExport, RefusesTextsNoFileCanCarry) {
    // A line break, a pilcrow or "/#/" inside a text could not be read back the same, so
    // lng_file_text throws Error.
    for (const char* bad : {"two\nlines", "carriage\rreturn",
                            "pil\xC2\xB6"
                            "crow",
                            "note /#/ inside"}) {
        SCOPED_TRACE(bad);
        StringTable table = defaults();
        table.set(42, bad);
        EXPECT_THROW(lng_file_text(table), Error);
    }
}

TEST(FormatText, ReplacesPlaceholdersInOrder) {
    EXPECT_EQ(format_text("Error Device %d, UpLink Rule %d!! Value Test must have %d bytes (%d characters)",
                          {"3", "2", "4", "8"}),
              "Error Device 3, UpLink Rule 2!! Value Test must have 4 bytes (8 characters)");
    EXPECT_EQ(format_text("%s and %d", std::vector<std::string>{"a", "1"}), "a and 1");
    // Placeholders are filled left to right; "%%" is left as it is, and a placeholder with no
    // argument left stays as written.
    EXPECT_EQ(format_text("100%% %d %d", {"x"}), "100%% x %d"); // missing arguments leave the placeholder
    EXPECT_EQ(format_text("no placeholder", {"x"}), "no placeholder");
}
