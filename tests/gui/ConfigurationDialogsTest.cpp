/*
 * Drives the main window's New and Open configuration dialogs the way a user would and checks what
 * they leave behind. Each test prepares PROJECTS folders in the workspace, and sometimes a
 * settings file, then calls start() to get the main window. It queues a when_modal lambda that
 * reads and operates the dialog, and only then clicks the button that opens it, since that click
 * does not return while the dialog is open. Afterwards it checks ctx_->app, the main window's
 * labels and the messages MessageBox recorded.
 */
#include <QTest>

#include "GuiTestSupport.h"
#include "gui/shell/TFNew_Project.h"
#include "gui/shell/TFOpenConf.h"

namespace tessera::gui::test {
namespace {

namespace fs = std::filesystem;

// All setup, including the workspace and ctx_, comes from GuiTest.
class ConfigurationDialogsTest : public GuiTest {};

TEST_F(ConfigurationDialogsTest, NewConfigurationByOkAndByEnter) {
    TFTesseraFirmWare& w = start();
    struct Case {
        const char* name;
        bool by_enter;
    };
    // Both cases run on one window, so "Plant B" is created while "Plant A" is already active and
    // must replace it.
    for (const Case& c : {Case{"Plant A", false}, Case{"Plant B", true}}) {
        SCOPED_TRACE(c.name);
        when_modal([&] {
            // The field is empty again on the second opening, after "Plant A" was typed into it
            // the first time.
            EXPECT_TRUE(w.FNew_Project->E_New_Proj->text().isEmpty());
            QTest::keyClicks(w.FNew_Project->E_New_Proj, c.name);
            if (c.by_enter)
                QTest::keyClick(w.FNew_Project->E_New_Proj, Qt::Key_Return);
            else
                w.FNew_Project->Btn_OK->click();
        });
        w.Btn_New->click();
        EXPECT_FALSE(w.FNew_Project->isVisible());
        // The name with a space is used unchanged as the directory name, and the new project gets
        // a bin subfolder.
        EXPECT_TRUE(fs::is_directory(ws() / "PROJECTS" / c.name / "bin"));
        EXPECT_EQ(ctx_->app.Name_Project, c.name);
        EXPECT_EQ(ctx_->app.File_S7_Protocol, ws() / "PROJECTS" / c.name / "S7_Protocol.xml");
        EXPECT_EQ(w.L_Name_Conf->text(), "Opened Configuration of the Converter : ");
        EXPECT_EQ(w.L_Name_Conf_L2->text(), c.name);
    }
    // A valid name is accepted with no message of any kind.
    EXPECT_TRUE(MessageBox::shown().empty());
}

TEST_F(ConfigurationDialogsTest, NewConfigurationMessagesKeepTheDialogOpen) {
    // Created before start() so the duplicate check finds it; the "EXISTING" case shows that check
    // ignores letter case.
    fs::create_directories(ws() / "PROJECTS" / "Existing");
    TFTesseraFirmWare& w = start();
    struct Case {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"", "Error! Name Project is not valid"},
        {"Existing", "Error! Name project is not valid because directory already exists"},
        {"EXISTING", "Error! Name project is not valid because directory already exists"},
        {"a/b", "Error! Name project is not valid"},
    };
    // Every case is tried once through OK and once through Return.
    for (bool by_enter : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " enter=" << by_enter);
            // Cleared per attempt so the size check below counts only this attempt's message.
            MessageBox::clear();
            bool still_open = false;
            QString typed;
            when_modal([&] {
                QTest::keyClicks(w.FNew_Project->E_New_Proj, c.name);
                if (by_enter)
                    QTest::keyClick(w.FNew_Project->E_New_Proj, Qt::Key_Return);
                else
                    w.FNew_Project->Btn_OK->click();
                // Read inside the lambda because the dialog is closed once the click returns;
                // typed shows the entry survives the error.
                still_open = w.FNew_Project->isVisible();
                typed = w.FNew_Project->E_New_Proj->text();
                // Cancel closes the dialog so the click on Btn_New can return.
                w.FNew_Project->Btn_Cancel->click();
            });
            w.Btn_New->click();
            EXPECT_TRUE(still_open);
            EXPECT_EQ(typed, c.name);
            ASSERT_EQ(MessageBox::shown().size(), 1u);
            EXPECT_EQ(MessageBox::shown()[0].kind, MessageBox::Kind::Error);
            EXPECT_EQ(MessageBox::shown()[0].text, c.message);
        }
    }
    // None of the eight refused attempts made a project active.
    EXPECT_FALSE(ctx_->app.project_active());
    EXPECT_EQ(w.L_Name_Conf->text(), "None Configuration Opened ");
}

TEST_F(ConfigurationDialogsTest, OpenPreselectsActiveIgnoringCaseAndSkipsHidden) {
    // ".hidden" must not appear in the list.
    for (const char* name : {"alpha", "Beta", ".hidden"})
        fs::create_directories(ws() / "PROJECTS" / name);
    write_text(settings_file(), "<Conf_Settings><lastproj><projectname>Beta</projectname></lastproj></Conf_Settings>");
    TFTesseraFirmWare& w = start();
    // The active configuration as remembered in another letter case.
    ctx_->app.Dir_Project = ws() / "PROJECTS" / "BETA";
    QStringList listed;
    QString selected;
    when_modal([&] {
        for (int i = 0; i < w.FOpenConf->ListBox1->count(); ++i)
            listed << w.FOpenConf->ListBox1->item(i)->text();
        selected = w.FOpenConf->ListBox1->currentItem()->text();
        w.FOpenConf->Btn_Cancel->click();
    });
    w.Btn_Open->click();
    // Sorted because the dialog's order is not part of the check; the case-sensitive sort puts
    // "Beta" before "alpha".
    listed.sort();
    EXPECT_EQ(listed, QStringList({"Beta", "alpha"}));
    EXPECT_EQ(selected, "Beta");
    // Name_Conf holds the preselected entry even though the dialog was cancelled.
    EXPECT_EQ(w.FOpenConf->Name_Conf, "Beta");
}

TEST_F(ConfigurationDialogsTest, OpenTakesTheClickedEntry) {
    for (const char* name : {"one", "two"})
        fs::create_directories(ws() / "PROJECTS" / name);
    TFTesseraFirmWare& w = start();
    when_modal([&] {
        QListWidget* list = w.FOpenConf->ListBox1;
        QListWidgetItem* two = list->findItems("two", Qt::MatchExactly).value(0);
        ASSERT_NE(two, nullptr);
        // Clicks at the centre of the item's rectangle in the viewport, so the selection goes
        // through the list's own mouse handling.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(two).center());
        w.FOpenConf->Btn_OK->click();
    });
    w.Btn_Open->click();
    EXPECT_EQ(ctx_->app.Name_Project, "two");
    // Dir_Project is built from PROJECTS and the chosen entry.
    EXPECT_EQ(ctx_->app.Dir_Project, ws() / "PROJECTS" / "two");
    EXPECT_EQ(w.L_Name_Conf_L2->text(), "two");
}

TEST_F(ConfigurationDialogsTest, OpenWithEmptyProjectsLeavesNoneActive) {
    fs::create_directories(ws() / "PROJECTS" / "Old");
    write_text(settings_file(), "<Conf_Settings><lastproj><projectname>Old</projectname></lastproj></Conf_Settings>");
    TFTesseraFirmWare& w = start();
    // start() opened "Old", the project named in the settings file.
    ASSERT_TRUE(ctx_->app.project_active());
    // Removed after start(), so a project is active while the dialog finds no entries at all.
    fs::remove_all(ws() / "PROJECTS" / "Old");
    // Starts at -1 so that 0 afterwards proves the lambda ran.
    int rows = -1;
    when_modal([&] {
        rows = w.FOpenConf->ListBox1->count();
        EXPECT_EQ(w.FOpenConf->ListBox1->currentItem(), nullptr);
        // OK with no entry selected ends the active project instead of keeping "Old".
        w.FOpenConf->Btn_OK->click();
    });
    w.Btn_Open->click();
    EXPECT_EQ(rows, 0);
    EXPECT_FALSE(ctx_->app.project_active());
    // The file paths of the project are cleared along with it.
    EXPECT_TRUE(ctx_->app.File_ParGen.empty());
    EXPECT_EQ(w.L_Name_Conf->text(), "None Configuration Opened ");
    EXPECT_EQ(w.L_Name_Conf_L2->text(), "Use Step1 to open or create new configuration");
}

} // namespace
} // namespace tessera::gui::test
