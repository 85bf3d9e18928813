/*
 * Tests of the main window, driven through its buttons, dialogs and timer over a fresh workspace
 * each. They check what a first start creates and shows, and how a remembered configuration and
 * language in the settings file shape the start. They also check that steps two to five refuse
 * without a configuration and open their dialogs with one, and how failures in Update Device and
 * in saving settings reach the error report. Modal dialogs are answered through when_modal, queued
 * before the click that opens them, and results are read from the message box log and from the
 * settings file written to disk.
 */
#include <QEvent>
#include <QTest>

#include "GuiTestSupport.h"
#include "core/common/Error.h"
#include "gui/lorawan/TFLoRaWAN_Gateway.h"
#include "gui/s7/TFS7_Protocol_Set_Access.h"
#include "gui/settings/TFParGen.h"
#include "core/shell/SettingsFile.h"
#include "gui/shell/TFAbout.h"
#include "gui/shell/TFNew_Project.h"
#include "gui/shell/TFOpenConf.h"
#include "gui/shell/TFSoftOptions.h"
#include "gui/update/TFBoot.h"

namespace tessera::gui::test {
namespace {

namespace fs = std::filesystem;

// Fresh values, so a check sees only what was written to disk, not what the running context still
// holds.
AppValues read_back(const fs::path& file) {
    AppValues values;
    read_settings(values, file);
    return values;
}

class MainWindowTest : public GuiTest {};

TEST_F(MainWindowTest, FirstStartInEmptyFolder) {
    TFTesseraFirmWare& w = start();
    // Start creates all three folders even in an empty workspace.
    for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"})
        EXPECT_TRUE(fs::is_directory(ws() / folder)) << folder;
    EXPECT_EQ(w.L_Name_Conf->text(), "None Configuration Opened ");
    EXPECT_EQ(w.L_Name_Conf_L2->text(), "Use Step1 to open or create new configuration");
    EXPECT_EQ(ctx_->app.Language, "English");
    EXPECT_FALSE(w.Timer_Update->isActive());
    EXPECT_EQ(w.windowTitle(), "Norvane - Configurator KQ-2231 S7comm Client / LoRaWAN Gateway ");
    EXPECT_EQ(w.L_SW_Code->text(), "KQ-2231");
    EXPECT_EQ(w.Btn_CreateBin->text(), "Update Device");
    EXPECT_EQ(w.Btn_S7_Protocol_Access->toolTip(), "Set the List of S7comm Access");
    // Of the eight step labels only indices 0 to 4 are visible at this start.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(w.L_Step[i]->isVisible(), i < 5) << i;
    EXPECT_FALSE(w.LL_Update->isVisible());
    // Every other window exists once, already in the loaded language.
    EXPECT_EQ(w.FParGen->windowTitle(), "Set Communication");
    EXPECT_EQ(w.FLoRaWAN_Gateway->windowTitle(), "LoRaWAN Gateway Access");
    EXPECT_EQ(w.FS7_Protocol_Set_Access->windowTitle(), "S7comm Access");
    EXPECT_EQ(w.FSoftOptions->windowTitle(), "Software Options");
    EXPECT_TRUE(shown_texts().empty());
}

TEST_F(MainWindowTest, RememberedConfigurationDecidesTheBox) {
    struct Case {
        const char* name;
        bool folder_exists;
    };
    // Each case runs the fixture by hand: SetUp gives it its own workspace, and TearDown drops the
    // window and context before the next case starts.
    for (const Case& c : {Case{"Plant A", true}, Case{"Gone", false}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.folder_exists)
            fs::create_directories(ws() / "PROJECTS" / c.name);
        write_text(settings_file(), std::string("<Conf_Settings><lastproj><projectname>") + c.name +
                                        "</projectname></lastproj></Conf_Settings>");
        TFTesseraFirmWare& w = start();
        // A project counts as active only when its folder exists under PROJECTS; a remembered name
        // alone is not enough.
        EXPECT_EQ(ctx_->app.project_active(), c.folder_exists);
        EXPECT_EQ(w.L_Name_Conf->text(),
                  c.folder_exists ? "Opened Configuration of the Converter : " : "None Configuration Opened ");
        EXPECT_EQ(w.L_Name_Conf_L2->text(),
                  c.folder_exists ? QString(c.name) : "Use Step1 to open or create new configuration");
        // The ParGen file path is set only for an opened project, so for the missing folder it
        // stays empty.
        EXPECT_EQ(ctx_->app.File_ParGen.empty(), !c.folder_exists);
        close_main();
        // A name whose folder has gone is written back unchanged.
        EXPECT_EQ(read_back(settings_file()).Name_Project, c.name);
        TearDown();
    }
}

TEST_F(MainWindowTest, StartsInRememberedLanguageAndTimerFollowsBothFlags) {
    // A language file that starts with a byte-order mark and defines two strings; texts it does
    // not define, such as the Open button's, stay English.
    write_text(ws() / "LANGUAGE" / "Test.lng", "\xef\xbb\xbfSTR15 = Neu\nSTR9 = Keine \xc2\xb6\n");
    write_text(settings_file(), "<Conf_Settings><lastlang><language>Test</language></lastlang><lastinternet>"
                                "<enable_internet>1</enable_internet><enable_update>1</enable_update>"
                                "</lastinternet></Conf_Settings>");
    TFTesseraFirmWare& w = start();
    EXPECT_EQ(w.Btn_New->text(), "Neu");
    EXPECT_EQ(w.L_Name_Conf->text(), "Keine ");
    EXPECT_EQ(w.Btn_Open->text(), "Open Configuration");
    EXPECT_TRUE(w.Timer_Update->isActive());
    // The update timer runs only with both internet and update enabled, at 60000 ms.
    EXPECT_EQ(w.Timer_Update->interval(), 60000);
}

TEST_F(MainWindowTest, OtherWindowsComeRightAfterTheFirstPaintInTheLanguageInUse) {
    write_text(ws() / "LANGUAGE" / "Test.lng", "\xef\xbb\xbfSTR400 = Einstellungen\n");
    write_text(settings_file(), "<Conf_Settings><lastlang><language>Test</language></lastlang></Conf_Settings>");
    // With After_First_Paint, the other windows stay null until the first paint has been handled.
    TFTesseraFirmWare& w = start(TFTesseraFirmWare::Windows::After_First_Paint);
    // A language change before they exist must not reach for them.
    w.Change_Language();
    // The windows are made through the event loop after the paint, so the test waits for them
    // instead of checking at once.
    ASSERT_TRUE(wait_until([&] { return w.FParGen != nullptr; }));
    EXPECT_EQ(w.FParGen->windowTitle(), "Einstellungen");
    for (QWidget* window : std::initializer_list<QWidget*>{w.FLoRaWAN_Gateway, w.FNew_Project, w.FOpenConf, w.FAbout,
                                                           w.FSoftOptions, w.FBoot, w.FS7_Protocol_Set_Access})
        EXPECT_NE(window, nullptr);
    EXPECT_TRUE(shown_texts().empty());
}

TEST_F(MainWindowTest, AButtonPressedBeforeTheFirstPaintFindsItsWindow) {
    TFTesseraFirmWare& w = start(TFTesseraFirmWare::Windows::After_First_Paint);
    // Nothing is painted yet, so the options window does not exist when its button is clicked.
    ASSERT_EQ(w.FSoftOptions, nullptr);
    bool was_shown = false;
    // The button must create the window itself; reject ends its modal loop so that mouseClick
    // returns.
    when_modal([&] {
        was_shown = w.FSoftOptions != nullptr && w.FSoftOptions->isVisible();
        w.FSoftOptions->reject();
    });
    QTest::mouseClick(w.Btn_Opz, Qt::LeftButton);
    EXPECT_TRUE(was_shown);
    // The windows are not made a second time after the paint.
    TFSoftOptions* const options = w.FSoftOptions;
    // Lets the pending after-paint creation run; it must keep the window that already exists.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.FSoftOptions, options);
}

TEST_F(MainWindowTest, StepsTwoToFiveNeedAConfiguration) {
    TFTesseraFirmWare& w = start();
    // Each of these five buttons must refuse with exactly one error box while no project is open.
    for (QPushButton* b :
         {w.Btn_Prm_Gen, w.Btn_LoRaWAN_Access, w.Btn_S7_Protocol_Access, w.Btn_CreateBin, w.Btn_Report}) {
        SCOPED_TRACE(b->objectName().toStdString());
        MessageBox::clear();
        b->click();
        ASSERT_EQ(MessageBox::shown().size(), 1u);
        EXPECT_EQ(MessageBox::shown()[0].kind, MessageBox::Kind::Error);
        EXPECT_EQ(MessageBox::shown()[0].text, "Error! Project not Valid");
    }
    // A refused Update Device leaves no bin folder behind.
    EXPECT_FALSE(fs::exists(ws() / "PROJECTS" / "bin"));
}

TEST_F(MainWindowTest, StepsOpenTheirWindowsWithAConfiguration) {
    fs::create_directories(ws() / "PROJECTS" / "P1");
    write_text(settings_file(), "<Conf_Settings><lastproj><projectname>P1</projectname></lastproj></Conf_Settings>");
    TFTesseraFirmWare& w = start();
    struct Case {
        QPushButton* button;
        QDialog* window;
    };
    // The dialog pointers are taken from the window before the clicks, so each check is on the
    // window made at start.
    for (const Case& c : {Case{w.Btn_Prm_Gen, w.FParGen}, Case{w.Btn_LoRaWAN_Access, w.FLoRaWAN_Gateway},
                          Case{w.Btn_S7_Protocol_Access, w.FS7_Protocol_Set_Access}, Case{w.Btn_CreateBin, w.FBoot}}) {
        SCOPED_TRACE(c.window->objectName().toStdString());
        bool was_shown = false;
        when_modal([&] {
            was_shown = c.window->isVisible();
            c.window->reject();
        });
        c.button->click();
        EXPECT_TRUE(was_shown);
    }
    EXPECT_EQ(w.FBoot->windowTitle(), "Update Device by Ethernet (UDP)");
    // A successful Update Device leaves bank1.bin of 2048 bytes and bank2.bin in the project's bin
    // folder.
    EXPECT_EQ(fs::file_size(ws() / "PROJECTS" / "P1" / "bin" / "bank1.bin"), 2048u);
    EXPECT_TRUE(fs::exists(ws() / "PROJECTS" / "P1" / "bin" / "bank2.bin"));
    EXPECT_TRUE(MessageBox::shown().empty());
}

TEST_F(MainWindowTest, UpdateDeviceFailureEndsInTheErrorReport) {
    fs::create_directories(ws() / "PROJECTS" / "P1" / "bin");
    // A truncated ParGen.xml, so reading it throws while Update Device prepares its files.
    write_text(ws() / "PROJECTS" / "P1" / "ParGen.xml", "<ParGen><Mode>");
    write_text(settings_file(), "<Conf_Settings><lastproj><projectname>P1</projectname></lastproj></Conf_Settings>");
    TFTesseraFirmWare& w = start();
    bool boot_shown = false;
    // Every 10 ms the watch closes the Update Device window if it has appeared, so a wrong path
    // fails the checks below instead of hanging in its modal loop.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (w.FBoot->isVisible()) {
            boot_shown = true;
            w.FBoot->reject();
        }
    });
    watch.start(10);
    // A real click, so the exception travels through the event dispatch as it does for the user.
    QTest::mouseClick(w.Btn_CreateBin, Qt::LeftButton);
    // The exception ends the action before the window opens, and no bank file is written.
    EXPECT_FALSE(boot_shown);
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].kind, MessageBox::Kind::Error);
    EXPECT_TRUE(MessageBox::shown()[0].text.contains("ParGen.xml")) << MessageBox::shown()[0].text.toStdString();
    EXPECT_FALSE(fs::exists(ws() / "PROJECTS" / "P1" / "bin" / "bank1.bin"));
}

TEST_F(MainWindowTest, UpdateDeviceForADeletedConfigurationFolderCreatesNothing) {
    fs::create_directories(ws() / "PROJECTS" / "P1" / "bin");
    write_text(settings_file(), "<Conf_Settings><lastproj><projectname>P1</projectname></lastproj></Conf_Settings>");
    TFTesseraFirmWare& w = start();
    // Deleted after start, so the project still counts as open when the button is clicked.
    fs::remove_all(ws() / "PROJECTS" / "P1");
    bool boot_shown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (w.FBoot->isVisible()) {
            boot_shown = true;
            w.FBoot->reject();
        }
    });
    watch.start(10);
    QTest::mouseClick(w.Btn_CreateBin, Qt::LeftButton);
    EXPECT_FALSE(boot_shown);
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].kind, MessageBox::Kind::Error);
    EXPECT_EQ(MessageBox::shown()[0].text.toStdString(),
              "Error! The folder of the configuration does not exist any more: " + (ws() / "PROJECTS" / "P1").string());
    // The failed action must not recreate the deleted folder.
    EXPECT_FALSE(fs::exists(ws() / "PROJECTS" / "P1"));
}

TEST_F(MainWindowTest, OptionsOkWritesSettingsAtOnceAndSetsTimer) {
    fs::create_directories(ws() / "PROJECTS" / "Line 2");
    TFTesseraFirmWare& w = start();
    when_modal([&] { w.FOpenConf->Btn_OK->click(); });
    w.Btn_Open->click();
    ASSERT_EQ(ctx_->app.Name_Project, "Line 2");

    struct Case {
        bool internet;
        bool update;
        bool timer;
    };
    // Internet without update, both, and update without internet: the timer runs only in the
    // middle case.
    for (const Case& c : {Case{true, false, false}, Case{true, true, true}, Case{false, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.internet << c.update);
        when_modal([&] {
            w.FSoftOptions->CB_En_Con->setChecked(c.internet);
            w.FSoftOptions->CB_Update->setChecked(c.update);
            w.FSoftOptions->CB_Soft_Set_Jump_Table->setChecked(true);
            w.FSoftOptions->Btn_OK->click();
        });
        w.Btn_Opz->click();
        // Read back right after OK, which shows the settings are written at once, not at close.
        const AppValues saved = read_back(settings_file());
        EXPECT_EQ(saved.Name_Project, "Line 2");
        EXPECT_EQ(saved.Enable_Internet, c.internet);
        EXPECT_EQ(saved.Enable_Update, c.update);
        EXPECT_TRUE(saved.Enable_Jump_Field_Tables);
        // Never touched by the dialog, so it keeps its default of false.
        EXPECT_FALSE(saved.Double_Click_Auto_Size);
        EXPECT_EQ(w.Timer_Update->isActive(), c.timer);
    }
}

TEST_F(MainWindowTest, OptionsCancelChangesNothing) {
    TFTesseraFirmWare& w = start();
    when_modal([&] {
        w.FSoftOptions->CB_En_Con->setChecked(true);
        w.FSoftOptions->CB_Update->setChecked(true);
        // Cancel after changing the boxes must leave the context, the disk and the timer as they
        // were.
        w.FSoftOptions->Btn_Cancel->click();
    });
    w.Btn_Opz->click();
    EXPECT_FALSE(ctx_->app.Enable_Internet);
    // No settings file at all: nothing was written, not even unchanged values.
    EXPECT_FALSE(fs::exists(settings_file()));
    EXPECT_FALSE(w.Timer_Update->isActive());
}

TEST_F(MainWindowTest, CloseWritesSettingsAndReportsAWriteFailure) {
    TFTesseraFirmWare& w = start();
    // Changed in the context directly, to see that close writes the values current at that moment.
    ctx_->app.Update_IP_Address = "10.0.0.7";
    w.Btn_Close->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(read_back(settings_file()).Update_IP_Address, "10.0.0.7");
    EXPECT_TRUE(MessageBox::shown().empty());

    // A folder in the file's place: the write fails, the user is told, the window still closes.
    fs::remove(settings_file());
    fs::create_directories(settings_file() / "blocked");
    // Shown again, so the second close runs the same write path with the file blocked.
    w.show();
    w.close();
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].kind, MessageBox::Kind::Error);
    EXPECT_TRUE(MessageBox::shown()[0].text.contains("Tessera.xml"));
}

TEST_F(MainWindowTest, MakerLinksOpenTheHomePage) {
    TFTesseraFirmWare& w = start();
    // Two calls and one signal, each expected to record one link with the same path, query and
    // host.
    w.L_NorvaneClick();
    w.FAbout->Label4Click();
    emit w.FAbout->Image2->clicked();
    ASSERT_EQ(opened_urls().size(), 3u);
    for (const QUrl& url : opened_urls()) {
        EXPECT_EQ(url.path(), "/HOME/default.asp");
        EXPECT_EQ(url.query(), "frompg=KQ-2231");
        EXPECT_EQ(url.host(), "www.norvane.example");
    }
}

TEST_F(MainWindowTest, AboutShowsFixedEnglishTexts) {
    TFTesseraFirmWare& w = start();
    // If LbButton1 leaves the dialog open, when_modal rejects it, so the click below returns
    // either way.
    when_modal([&] { w.FAbout->LbButton1->click(); });
    w.Btn_Info->click();
    EXPECT_EQ(w.FAbout->Label1->text(), "Software Tessera ");
    EXPECT_EQ(w.FAbout->Label2->text(), "S7comm Client / LoRaWAN Gateway - Converter");
    EXPECT_EQ(w.FAbout->Label10->text(), "1.000");
    EXPECT_EQ(w.FAbout->Label9->text(), "KQ-2231");
    EXPECT_EQ(w.FAbout->Label12->text(), "KD-2231");
}

// An exception escaping an event handler ends that action and shows its text; the program goes on.
class ThrowingObject : public QObject {
public:
    bool event(QEvent* e) override {
        // Only QEvent::User throws; every other event gets the base handling.
        if (e->type() == QEvent::User)
            throw Error("ParGen.xml: element Mode is broken");
        return QObject::event(e);
    }
};

TEST_F(MainWindowTest, GeneralErrorReportShowsEscapingException) {
    ThrowingObject target;
    QEvent event(QEvent::User);
    // sendEvent returns false because the handler never returned; the escaped exception is
    // expected to show up as one error box holding its text.
    EXPECT_FALSE(QCoreApplication::sendEvent(&target, &event));
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].kind, MessageBox::Kind::Error);
    EXPECT_EQ(MessageBox::shown()[0].text, "ParGen.xml: element Mode is broken");
}

} // namespace
} // namespace tessera::gui::test
