/*
 * Tests start_up, which fills an AppValues with the workspace's folder paths and remembered
 * settings and loads a StringTable for the chosen language. Each test makes a throwaway workspace
 * with ShellTestFolder, sometimes writes a Tessera.xml settings file and a .lng language file into
 * it, calls start_up, then checks paths, the active configuration, the language and entry 9 of the
 * table. Together they show that start_up creates MASTER, PROJECTS and LANGUAGE inside an existing
 * workspace but writes no settings file. They also show it never creates a missing workspace,
 * falls back to English when no language file is found, and can read languages from a separate
 * shipped folder.
 */
#include "core/shell/AppValues.h"

#include "ShellTestFolder.h"
#include "core/lang/StringTable.h"
#include "core/shell/SettingsFile.h"

#include <gtest/gtest.h>

using namespace tessera;
using tessera::test::ShellTestFolder;

namespace {

// Builds a one-line settings document with both internet flags at 1 and no lastipadd group, so the
// IP address keeps its default; the arguments are pasted in unescaped, so they must not contain
// XML markup characters.
std::string settings_with(const std::string& project, const std::string& language) {
    return "<Conf_Settings><lastproj><projectname>" + project + "</projectname></lastproj><lastlang><language>" +
           language +
           "</language></lastlang><lastinternet><enable_internet>1</enable_internet>"
           "<enable_update>1</enable_update></lastinternet></Conf_Settings>";
}

} // namespace

TEST(StartUp, FirstStartInAnEmptyFolder) {
    ShellTestFolder ws;
    AppValues app;
    // Set to the opposite of the expected result first, so the later check proves start_up writes
    // this value rather than leaving it as it was.
    app.Update_Read_Back = false;
    StringTable table;
    // Appending an empty element gives ws.path() a trailing separator, and Dir_Workspace is then
    // compared against the path without it.
    start_up(app, table, ws.path() / ""); // a trailing separator is not kept

    EXPECT_EQ(app.Dir_Workspace, ws.path());
    EXPECT_EQ(app.Dir_Master, ws.path() / "MASTER");
    EXPECT_EQ(app.Dir_Projects, ws.path() / "PROJECTS");
    EXPECT_EQ(app.Dir_Language, ws.path() / "LANGUAGE");
    for (const char* dir : {"MASTER", "PROJECTS", "LANGUAGE"})
        EXPECT_TRUE(std::filesystem::is_directory(ws.path() / dir)) << dir;
    // Exactly three entries, the three created folders, so start_up wrote no settings file on a
    // first start.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ws.path()), {}), 3) << "no settings file written";

    EXPECT_EQ(app.Name_Project, "");
    EXPECT_FALSE(app.project_active());
    EXPECT_TRUE(app.File_ParGen.empty());
    EXPECT_EQ(app.Language, "English");
    EXPECT_EQ(app.Update_IP_Address, "192.168.2.205");
    EXPECT_TRUE(app.Update_Read_Back);
    EXPECT_FALSE(app.update_timer_enabled());
    ASSERT_EQ(table.size(), StringTable::Size);
    // With no language file read, entry 9 holds the built-in English text, trailing space
    // included.
    EXPECT_EQ(table.text(9), "None Configuration Opened ");
}

// The remembered name is always kept in Name_Project, but the configuration is active only when it
// names an existing folder directly inside PROJECTS; a plain file, a name climbing out with "..",
// or "." naming PROJECTS itself all leave it inactive.
TEST(StartUp, RememberedConfigurationAndLanguage) {
    const struct {
        const char* name;
        std::string remembered;
        const char* make_folder; // under PROJECTS, or nullptr
        bool active;
    } cases[] = {
        {"folder exists", "Plant A", "Plant A", true},        {"folder was deleted", "Gone", nullptr, false},
        {"plain file of that name", "notes", nullptr, false}, {"name leaving PROJECTS", "../MASTER", nullptr, false},
        {"name naming PROJECTS", ".", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShellTestFolder ws;
        std::filesystem::create_directories(ws.path() / "PROJECTS");
        std::filesystem::create_directories(ws.path() / "LANGUAGE");
        if (c.make_folder)
            std::filesystem::create_directories(ws.path() / "PROJECTS" / c.make_folder);
        // "notes" is written as a plain file in every case, so the plain-file case meets a file
        // rather than a missing entry.
        ShellTestFolder::write(ws.path() / "PROJECTS" / "notes", "x");
        // The line "STR9 = ..." sets entry 9; the expected text has no trailing newline, so the
        // reader drops the line end.
        ShellTestFolder::write(ws.path() / "LANGUAGE" / "Deutsch.lng", "STR9 = Keine Konfiguration\n");
        ShellTestFolder::write(ws.path() / "Tessera.xml", settings_with(c.remembered, "Deutsch"));

        AppValues app;
        StringTable table;
        start_up(app, table, ws.path());
        EXPECT_EQ(app.Name_Project, c.remembered);
        EXPECT_EQ(app.project_active(), c.active);
        if (c.active) {
            EXPECT_EQ(app.Dir_Project, ws.path() / "PROJECTS" / c.remembered);
            EXPECT_EQ(app.File_ParGen, app.Dir_Project / "ParGen.xml");
        } else {
            // When inactive, the derived folder and file paths stay empty rather than pointing at
            // the missing folder.
            EXPECT_TRUE(app.Dir_Project.empty());
            EXPECT_TRUE(app.File_S7_Protocol.empty());
        }
        EXPECT_EQ(app.Language, "Deutsch");
        EXPECT_EQ(table.text(9), "Keine Konfiguration");
        EXPECT_TRUE(app.update_timer_enabled());

        // What exit writes keeps the remembered name, whether or not its folder exists.
        Save_Setting(app, settings_file_path(app));
        // The file must equal settings_document(app) byte for byte, so Save_Setting writes that
        // document and nothing around it.
        EXPECT_EQ(ShellTestFolder::read(ws.path() / "Tessera.xml"), settings_document(app));
        AppValues again;
        read_settings(again, settings_file_path(app));
        EXPECT_EQ(again.Name_Project, c.remembered);
    }
}

// The language named in the settings has no .lng file anywhere, so Language is reset to English
// and the table keeps its built-in text.
TEST(StartUp, MissingLanguageFileFallsBackToEnglish) {
    ShellTestFolder ws;
    ShellTestFolder::write(ws.path() / "Tessera.xml", settings_with("", "Klingon"));
    AppValues app;
    StringTable table;
    start_up(app, table, ws.path());
    EXPECT_EQ(app.Language, "English");
    EXPECT_EQ(table.text(9), "None Configuration Opened ");
}

// start_up on a path that does not exist must neither throw nor create it (and so none of its
// subfolders), and still sets the English default.
TEST(StartUp, MissingWorkspaceIsNotCreated) {
    ShellTestFolder ws;
    AppValues app;
    StringTable table;
    EXPECT_NO_THROW(start_up(app, table, ws.path() / "absent"));
    EXPECT_FALSE(std::filesystem::exists(ws.path() / "absent"));
    EXPECT_EQ(app.Language, "English");
    EXPECT_FALSE(app.project_active());
}

// With the workspace's own LANGUAGE folder empty, the Deutsch text is read from the shipped
// folder, whose path is recorded in Dir_Language_Shipped while Dir_Language still points into the
// workspace.
TEST(StartUp, InstalledProgramReadsTheShippedLanguages) {
    ShellTestFolder root;
    const std::filesystem::path shipped = root.path() / "share" / "LANGUAGE";
    std::filesystem::create_directories(shipped);
    std::filesystem::create_directories(root.path() / "ws");
    ShellTestFolder::write(shipped / "Deutsch.lng", "STR9 = Keine Konfiguration\n");
    ShellTestFolder::write(root.path() / "ws" / "Tessera.xml", settings_with("", "Deutsch"));
    WorkspaceChoice ws(root.path() / "ws");
    ws.shipped_language = shipped;

    AppValues app;
    StringTable table;
    start_up(app, table, ws);
    EXPECT_EQ(app.Dir_Language, root.path() / "ws" / "LANGUAGE");
    EXPECT_TRUE(std::filesystem::is_empty(app.Dir_Language)) << "nothing is copied into the workspace";
    EXPECT_EQ(app.Dir_Language_Shipped, shipped);
    EXPECT_EQ(app.Language, "Deutsch");
    EXPECT_EQ(table.text(9), "Keine Konfiguration");
}
