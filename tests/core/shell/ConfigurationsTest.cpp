/*
 * Tests the calls that manage configurations, each one a folder under Dir_Projects.
 * create_configuration makes a folder holding an empty bin folder and makes it active, returning 0
 * or a message number on refusal. list_configurations lists the folders, Search_Open_Conf and
 * preselect_configuration pick a name out of such a list, and open_configuration makes a name
 * active. The fixture points app at a fresh temporary workspace with an empty PROJECTS folder, and
 * its tree() snapshot lets refusal tests prove that the filesystem did not change.
 */
#include "core/shell/Configurations.h"

#include "ShellTestFolder.h"
#include "core/shell/AppValues.h"

#include <gtest/gtest.h>

#include <set>

using namespace tessera;
using tessera::test::ShellTestFolder;

namespace {

// Each TEST_F gets a new fixture object and so a new temporary workspace; only Dir_Workspace and
// Dir_Projects of app are set, everything else keeps its default.
class Configurations : public ::testing::Test {
protected:
    ShellTestFolder ws;
    AppValues app;

    void SetUp() override {
        app.Dir_Workspace = ws.path();
        app.Dir_Projects = ws.path() / "PROJECTS";
        std::filesystem::create_directory(app.Dir_Projects);
    }
    // create_directory makes one level only, so it relies on SetUp having made PROJECTS first.
    void make_folder(const std::string& name) { std::filesystem::create_directory(app.Dir_Projects / name); }

    // Every path under the workspace, to show that a failed create made nothing anywhere.
    std::set<std::filesystem::path> tree() const {
        // The recursive iterator yields entries at every depth, and the ordered set makes two
        // snapshots comparable regardless of iteration order.
        std::set<std::filesystem::path> all;
        for (const auto& e : std::filesystem::recursive_directory_iterator(ws.path()))
            all.insert(e.path());
        return all;
    }
};

} // namespace

// Success returns 0; the folder holds only the empty bin folder, and the three file paths are
// derived from it without the files being created.
TEST_F(Configurations, CreateMakesTheFolderWithBinAndActivatesIt) {
    EXPECT_EQ(create_configuration(app, "Plant A"), 0);
    const auto folder = app.Dir_Projects / "Plant A";
    EXPECT_TRUE(std::filesystem::is_directory(folder / "bin"));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "bin"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    EXPECT_EQ(app.Name_Project, "Plant A");
    EXPECT_EQ(app.Dir_Project, folder);
    EXPECT_EQ(app.File_ParGen, folder / "ParGen.xml");
    EXPECT_EQ(app.File_LoRaWAN_Gateway, folder / "LoRaWAN_Gateway.xml");
    EXPECT_EQ(app.File_S7_Protocol, folder / "S7_Protocol.xml");
    EXPECT_EQ(active_configuration_name(app), "Plant A");

    // The name is taken exactly as typed.
    EXPECT_EQ(create_configuration(app, " Plant B "), 0);
    // Leading and trailing spaces survive in the folder name.
    EXPECT_TRUE(std::filesystem::is_directory(app.Dir_Projects / " Plant B " / "bin"));
}

// The existing folders and the file set up the duplicate cases: 107 is expected only for the empty
// name, 106 for a name equal to an existing folder ignoring case (also for the hidden folder and
// for non-ASCII letters), and 105 for everything else, including the name of an existing plain
// file.
TEST_F(Configurations, CreateRefusalsChangeNothing) {
    make_folder("Plant A");
    make_folder(".hidden");
    make_folder("W\xC3\xBCrzburg"); // Würzburg
    ShellTestFolder::write(app.Dir_Projects / "notes", "a file, not a folder");
    // The string constructor with an explicit length keeps the embedded NUL, which a bare literal
    // would cut off; the absolute case is a path inside the workspace.
    const struct {
        std::string name;
        int message;
    } cases[] = {
        {"", 107},
        {"Plant A", 106},
        {"plant a", 106},
        {"PLANT A", 106},
        {".HIDDEN", 106},
        {"W\xC3\x9CRZBURG", 106}, // WÜRZBURG
        {"notes", 105},
        {"a/b", 105},
        {"a\\b", 105},
        {"Plant A/sub", 105},
        {".", 105},
        {"..", 105},
        {"../escaped", 105},
        {"..\\escaped", 105},
        {(ws.path() / "absolute").string(), 105},
        {std::string("nul\0byte", 8), 105},
        {" ", 105},
        {"   ", 105},
        {" \t ", 105},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("name '" + c.name + "'");
        // Reset before each case so that a refusal which touched the active configuration would
        // show in the checks below.
        app.Name_Project = "Before";
        app.Dir_Project.clear();
        const auto before = tree();
        EXPECT_EQ(create_configuration(app, c.name), c.message);
        EXPECT_EQ(tree(), before);
        EXPECT_EQ(app.Name_Project, "Before");
        EXPECT_TRUE(app.Dir_Project.empty());
    }
}

// With PROJECTS removed, create reports 105 and does not recreate PROJECTS along the way.
TEST_F(Configurations, CreateWithoutProjectsFolderFails) {
    std::filesystem::remove(app.Dir_Projects);
    EXPECT_EQ(create_configuration(app, "Plant A"), 105);
    EXPECT_FALSE(std::filesystem::exists(app.Dir_Projects));
    EXPECT_FALSE(app.project_active());
}

// Only folders not starting with '.' are listed, plain files are skipped, and the order ignores
// case: a case-sensitive sort would put "Gamma 1" before "beta". A missing folder gives an empty
// list instead of an exception.
TEST_F(Configurations, ListShowsVisibleFoldersOnly) {
    for (const char* name : {"beta", "Alpha", ".hidden", "gamma 2", "Gamma 1"})
        make_folder(name);
    ShellTestFolder::write(app.Dir_Projects / "readme.txt", "x");
    EXPECT_EQ(list_configurations(app.Dir_Projects), (std::vector<std::string>{"Alpha", "beta", "Gamma 1", "gamma 2"}));
    EXPECT_TRUE(list_configurations(ws.path() / "missing").empty());
}

// Search_Open_Conf returns the first index whose name matches ignoring case, also for non-ASCII
// letters, so "Plant A" and "plant a" both give 1; a prefix or an empty string gives -1.
// preselect_configuration returns that index, 0 when nothing matches in a non-empty list, and -1
// for an empty list.
TEST(ConfigurationSearch, FindsIgnoringCaseAndPreselects) {
    const std::vector<std::string> names{"Alpha", "Plant A", "plant a", "\xC3\x84rger"}; // Ärger
    const struct {
        std::vector<std::string> names;
        std::string wanted;
        int found, preselected;
    } cases[] = {
        {names, "Plant A", 1, 1}, {names, "PLANT A", 1, 1},
        {names, "plant a", 1, 1}, {names, "\xC3\xA4rger", 3, 3}, // ärger
        {names, "Plant", -1, 0},  {names, "", -1, 0},
        {{}, "Plant A", -1, -1},  {{}, "", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted + " in " + std::to_string(c.names.size()) + " names");
        EXPECT_EQ(Search_Open_Conf(c.names, c.wanted), c.found);
        EXPECT_EQ(preselect_configuration(c.names, c.wanted), c.preselected);
    }
}

// open_configuration does not check that the folder exists; it sets the name and derives the
// folder and file paths from it.
TEST_F(Configurations, OpenMakesTheNameActive) {
    make_folder("Plant A");
    open_configuration(app, "Plant A");
    EXPECT_EQ(app.Dir_Project, app.Dir_Projects / "Plant A");
    EXPECT_EQ(app.File_S7_Protocol, app.Dir_Projects / "Plant A" / "S7_Protocol.xml");
    EXPECT_EQ(active_configuration_name(app), "Plant A");

    // A configuration that vanished after listing still becomes active by name.
    open_configuration(app, "Gone");
    EXPECT_EQ(app.Name_Project, "Gone");
    EXPECT_EQ(app.Dir_Project, app.Dir_Projects / "Gone");

    // These come right after "Gone" was opened, so the empty checks also prove that the earlier
    // paths are cleared, while Name_Project still takes the name as given.
    for (const std::string name : {"", "..", "../outside"}) {
        SCOPED_TRACE("'" + name + "'");
        open_configuration(app, name);
        EXPECT_EQ(app.Name_Project, name);
        EXPECT_FALSE(app.project_active());
        EXPECT_TRUE(app.File_ParGen.empty());
        EXPECT_TRUE(app.File_LoRaWAN_Gateway.empty());
        EXPECT_TRUE(app.File_S7_Protocol.empty());
        EXPECT_EQ(active_configuration_name(app), "");
    }
}
