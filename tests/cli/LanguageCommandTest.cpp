/*
 * Tests the language command. export prints a language table in .lng form, and check compares a
 * .lng file against a reference. Export is verified twice: its text must equal lng_file_text of
 * the table that Load_Language or Build_Default_Strings produces, and the text is read back with
 * Read_Lng_File into a table whose entries were all overwritten beforehand. Check runs over
 * fixture files that each hold one kind of finding, and its lines are matched after the file path
 * that starts each of them.
 */
#include "cli/Cli.h"
#include "tests/cli/CliTestSupport.h"

#include "core/common/AtomicFile.h"
#include "core/lang/StringTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

using namespace tessera;
using namespace tessera::cli;
namespace fs = std::filesystem;

using tessera::cli::test::Result;
using tessera::cli::test::run;

namespace {

const fs::path Workspace = fs::path(TESSERA_TEST_DATA_DIR) / "lang" / "workspace";

// The exported text as Read_Lng_File sees it, starting from a table that matches nothing.
StringTable read_back(const std::string& exported) {
    // A random number in the name keeps concurrent runs from sharing the file.
    const fs::path file =
        fs::temp_directory_path() / ("tessera-language-export-" + std::to_string(std::random_device{}()) + ".lng");
    write_file_atomically(file, exported);
    StringTable table;
    table.Build_Default_Strings();
    // Every entry is set to "stale" after the defaults are built. An entry the exported text fails
    // to set therefore stays "stale" and cannot pass as a default that happens to match.
    for (int i = 0; i < StringTable::Size; ++i)
        table.set(i, "stale");
    table.Read_Lng_File(file);
    fs::remove(file);
    return table;
}

} // namespace

TEST(LanguageCommand, ExportReadsBackToTheLoadedTable) {
    struct Case {
        Args args;
        const char* language; // what Load_Language is given; nullptr: the built-in defaults
        bool note_on_stderr;
    };
    const std::string ws = Workspace.string();
    // Without --workspace the built-in defaults are exported; with one, English is used.
    // --language may stand before the subcommand. An unknown language still exits with Exit_OK but
    // adds a note on standard error.
    const Case cases[] = {
        {{"language", "export"}, nullptr, false},
        {{"language", "export", "--workspace", ws}, "English", false},
        {{"language", "export", "--workspace", ws, "--language", "Italiano"}, "Italiano", false},
        {{"language", "--language", "Francais", "export", "--workspace", ws}, "Francais", false},
        {{"language", "export", "--workspace", ws, "--language", "Klingon"}, "Klingon", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language ? c.language : "defaults");
        const Result r = run(c.args);
        ASSERT_EQ(r.status, Exit_OK) << r.err;
        EXPECT_EQ(r.err.empty(), !c.note_on_stderr) << r.err;

        StringTable expected;
        if (c.language) {
            std::string language = c.language;
            // The expected table comes from the same loader with the same name, so for Klingon it
            // is whatever Load_Language makes of that name.
            Load_Language(expected, Workspace / "LANGUAGE", language);
        } else {
            expected.Build_Default_Strings();
        }
        EXPECT_EQ(r.out, lng_file_text(expected));
        // Besides matching as text, the export must survive a round trip through the reader, entry
        // by entry.
        const StringTable back = read_back(r.out);
        for (int i = 0; i < StringTable::Size; ++i)
            ASSERT_EQ(back[i], expected[i]) << "entry " << i;
    }
}

TEST(LanguageCommand, BadUsageAndMissingWorkspace) {
    const fs::path check = fs::path(TESSERA_TEST_DATA_DIR) / "lang" / "check";
    struct Case {
        Args args;
        int status;
    };
    // --language needs --workspace, export rejects --against, and check rejects --workspace. A
    // missing workspace folder, a missing file, or --against given a folder fail at run time
    // rather than as usage errors. Every case prints nothing on standard output and something on
    // standard error.
    const Case cases[] = {
        {{"language"}, Exit_Usage},
        {{"language", "import"}, Exit_Usage},
        {{"language", "export", "extra"}, Exit_Usage},
        {{"language", "export", "--workspace"}, Exit_Usage},
        {{"language", "export", "--language", "Italiano"}, Exit_Usage},
        {{"language", "export", "--workspace", (Workspace / "no-such-folder").string()}, Exit_Failure},
        {{"language", "export", "--against", (check / "English.lng").string()}, Exit_Usage},
        {{"language", "check"}, Exit_Usage},
        {{"language", "check", "a.lng", "b.lng"}, Exit_Usage},
        {{"language", "check", (check / "Good.lng").string(), "--workspace", check.string()}, Exit_Usage},
        {{"language", "check", (check / "Absent.lng").string()}, Exit_Failure},
        {{"language", "check", (check / "Good.lng").string(), "--against", check.string()}, Exit_Failure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.out.empty());
        EXPECT_FALSE(r.err.empty());
    }
}

TEST(LanguageCommand, CheckListsEachKindOfFindingWithItsEntry) {
    const fs::path dir = fs::path(TESSERA_TEST_DATA_DIR) / "lang" / "check";
    const std::string english = (dir / "English.lng").string();
    struct Case {
        const char* file;
        int status;
        std::vector<std::string> lines; // each expected in the output, after the file name
    };
    // Problems make the check fail, but warnings alone do not. Long.lng has only a length warning
    // and exits with Exit_OK, while NoByteOrderMark.lng fails through its pilcrow problem, not its
    // warning. Findings with a line number point into the checked file; a missing entry has no
    // line.
    const Case cases[] = {
        // CR LF ends, a heading line, a corrected entry later in the file, a filler kept as a blank.
        {"Good.lng", Exit_OK, {": 0 problems, 0 warnings"}},
        {"Missing.lng",
         Exit_Failure,
         {": STR1: missing; English \"OK\"", ": STR4 (line 3): empty; English \"Cancel\"", ": 2 problems, 0 warnings"}},
        {"Unexpected.lng", Exit_Failure, {": STR5 (line 5): English leaves this entry empty; the file has \"Leer\""}},
        {"Placeholders.lng",
         Exit_Failure,
         {": STR3 (line 3): place-holders differ: English %d %d, the file %d",
          ": STR4 (line 4): place-holders differ: English none, the file %s"}},
        {"Unholdable.lng",
         Exit_Failure,
         {": STR2 (line 2): a pilcrow inside the text ends it; \" von\" is dropped",
          ": STR3 (line 3): a line break (a lone carriage return) ends the text",
          ": STR4 (line 5): \"/#/\" starts a comment; the text after it is dropped", ": 3 problems, 0 warnings"}},
        {"Long.lng",
         Exit_OK,
         {": STR4 (line 4): warning: 29 characters against English 6; likely to be cut in the window",
          ": 0 problems, 1 warning"}},
        {"NoByteOrderMark.lng", Exit_Failure, {": warning: no byte-order mark", ": STR2 (line 2): a pilcrow inside"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = (dir / c.file).string();
        // --against names the English .lng file used as the reference.
        const Result r = run({"language", "check", file, "--against", english});
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        for (const std::string& line : c.lines)
            EXPECT_NE(r.out.find(file + line), std::string::npos) << line << "\n" << r.out;
    }
}

TEST(LanguageCommand, CheckWithoutAgainstUsesTheBuiltInTexts) {
    const fs::path dir = fs::path(TESSERA_TEST_DATA_DIR) / "lang" / "check";
    // Without --against the built-in English table is the reference: the small file lacks nearly everything.
    const Result built_in = run({"language", "check", (dir / "Good.lng").string()});
    EXPECT_EQ(built_in.status, Exit_Failure);
    // STR0 is absent from the small file, so the built-in English text of entry 0 is quoted.
    EXPECT_NE(built_in.out.find(": STR0: missing; English \"Begin\""), std::string::npos) << built_in.out;
}
