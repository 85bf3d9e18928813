/*
 * Checks LanguageFolders, which pairs a workspace LANGUAGE folder with a shipped one, and
 * Load_Language reading through it. A language file in the workspace replaces the shipped file of
 * that name whole, and a language found in only one folder is read from there. An unknown language
 * falls back to English. The Folders fixture lays out both folders with a directory named like a
 * .lng file and some non-language files, so listing and lookup are seen to take only regular
 * files.
 */
#include "core/lang/LanguageFolders.h"

#include "core/lang/StringTable.h"
#include "tests/core/shell/ShellTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tessera;
using tessera::test::ShellTestFolder;
namespace fs = std::filesystem;

namespace {

// A workspace's LANGUAGE amending an installed program's shipped one.
struct Folders {
    ShellTestFolder root;
    // The paths are built from root, so root must stay declared first: members are initialised in
    // declaration order.
    fs::path own = root.path() / "ws" / "LANGUAGE";
    fs::path shipped = root.path() / "share" / "LANGUAGE";

    Folders() {
        fs::create_directories(own);
        // A directory named like a language file, which neither listing nor find may return.
        fs::create_directories(shipped / "Folder.lng");
        ShellTestFolder::write(own / "Deutsch.lng", "STR13 = Optionen (eigene)\n");
        ShellTestFolder::write(own / "Zulu.lng", "STR13 = Izinketho\n");
        ShellTestFolder::write(shipped / "Deutsch.lng", "STR13 = Optionen\nSTR0 = Anfang\n");
        ShellTestFolder::write(shipped / "English.lng", "STR0 = Begin here\n");
        ShellTestFolder::write(shipped / "Italiano.lng", "STR13 = Opzioni\n");
        ShellTestFolder::write(shipped / "Italiano.bmp", "BM");
        ShellTestFolder::write(shipped / "DefaultFlag.bmp", "BM");
        ShellTestFolder::write(own / "DefaultFlag.bmp", "BM");
        ShellTestFolder::write(shipped / "notes.txt", "");
    }
    // The workspace comes first, which decides the winner: DefaultFlag.bmp exists in both folders
    // and find returns the workspace copy.
    LanguageFolders both() const { return {own, shipped}; }
};

} // namespace

TEST(LanguageFolders, WorkspaceFileWinsShippedOnesFillIn) {
    const Folders f;
    const struct {
        const char* name;
        LanguageFolders folders;
        const char* language;
        const char* language_after;
        const char* text0;
        const char* text13;
    } cases[] = {
        {"workspace's own file wins, whole", f.both(), "Deutsch", "Deutsch", "Begin", "Optionen (eigene)"},
        {"shipped only", f.both(), "Italiano", "Italiano", "Begin", "Opzioni"},
        {"workspace only", f.both(), "Zulu", "Zulu", "Begin", "Izinketho"},
        {"unknown: shipped English", f.both(), "Klingon", "English", "Begin here", "Options"},
        {"workspace folder missing", {f.root.path() / "absent", f.shipped}, "Deutsch", "Deutsch", "Anfang",
         "Optionen"},
        {"portable copy: no shipped folder", {f.own}, "Italiano", "English", "Begin", "Options"},
    };
    // For Deutsch, text0 is the built-in "Begin", not the shipped "Anfang", so the shipped file is
    // not merged in. With only the workspace folder, Italiano is not found and no English.lng
    // exists there, so the built-in texts stay.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StringTable table;
        std::string language = c.language;
        Load_Language(table, c.folders, language);
        EXPECT_EQ(language, c.language_after);
        EXPECT_EQ(table[0], c.text0);
        EXPECT_EQ(table[13], c.text13);
    }
}

TEST(LanguageFolders, ListsTheUnionAndFindsFlags) {
    const Folders f;
    // Deutsch lies in both folders but is listed once. The names are sorted before comparing
    // because the test does not fix their order.
    std::vector<std::string> names = f.both().lng_file_names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Deutsch.lng", "English.lng", "Italiano.lng", "Zulu.lng"}));

    EXPECT_EQ(f.both().find("Italiano.bmp"), f.shipped / "Italiano.bmp");
    EXPECT_EQ(f.both().find("DefaultFlag.bmp"), f.own / "DefaultFlag.bmp");
    EXPECT_EQ(f.both().find("Deutsch.bmp"), fs::path());
    EXPECT_EQ(f.both().find("Folder.lng"), fs::path()) << "only regular files";
    // A folder list without the shipped folder does not see the shipped files.
    EXPECT_EQ(LanguageFolders(f.own).find("Italiano.lng"), fs::path());
}
