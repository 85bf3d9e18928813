/*
 * Tests the software options dialog against files written into a temporary workspace. The language
 * list comes from the .lng files of the workspace's LANGUAGE folder and of a shipped folder, six
 * to a page, each with its own flag picture, a default one or none. Picking a language asks a
 * question through MessageBox's queued answers, re-labels every window, and is undone by Cancel or
 * kept by OK. Each show rescans the folders and reloads the check boxes from the stored values, so
 * a test can hide the dialog, add files and show it again. The internet and update check boxes
 * follow an enabling rule that is checked here too.
 */
#include <QTest>

#include "GuiTestSupport.h"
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

class SoftOptionsTest : public GuiTest {
protected:
    // Dereferences main_, so the program must have been started first; show_options makes sure of
    // that.
    TFSoftOptions& options() { return *main_->FSoftOptions; }
    // Shows the dialog as Btn_Opz would, without its modal loop.
    TFSoftOptions& show_options() {
        // Starts only once, so a later call reuses the same main window and dialog and a test can
        // add files between showings.
        if (!main_)
            start();
        options().show();
        return options();
    }
    // The slot label is the file name without .lng, as the expected lists show; the one line of
    // content only makes it a language file.
    void add_languages(std::initializer_list<const char*> names) {
        for (const char* name : names)
            write_text(ws() / "LANGUAGE" / (std::string(name) + ".lng"), "STR0 = Begin\n");
    }
    // Hidden slots are skipped, so a page reads as the ordered list of names it shows.
    std::vector<QString> visible_slots() {
        std::vector<QString> names;
        for (int k = 0; k < TFSoftOptions::Slots; ++k)
            if (options().L_L[k]->isVisible())
                names.push_back(options().L_L[k]->text());
        return names;
    }
};

// Six files fill one page and a seventh opens a second, so a page holds six slots. A folder named
// .lng and a .txt file are not listed. The order is case-insensitive: "english" sits between
// "Deutsch" and "Espanol".
TEST_F(SoftOptionsTest, LanguagePagesForSixAndSevenFiles) {
    add_languages({"Deutsch", "english", "Espanol", "Francais", "Italiano", "Nederlands"});
    fs::create_directories(ws() / "LANGUAGE" / "Folder.lng");
    write_text(ws() / "LANGUAGE" / "notes.txt", "");
    TFSoftOptions& o = show_options();
    EXPECT_EQ(o.L_Page_Lang->text(), "Page 1 / 1");
    EXPECT_FALSE(o.Btn_Prev->isVisible());
    EXPECT_FALSE(o.Btn_Next->isVisible());
    EXPECT_EQ(visible_slots(),
              std::vector<QString>({"Deutsch", "english", "Espanol", "Francais", "Italiano", "Nederlands"}));
    // Hiding and showing again rescans the folder, which picks up the new Zulu file.
    o.hide();

    add_languages({"Zulu"});
    o.show();
    EXPECT_EQ(o.L_Page_Lang->text(), "Page 1 / 2");
    EXPECT_FALSE(o.Btn_Prev->isVisible());
    EXPECT_TRUE(o.Btn_Next->isVisible());
    o.Btn_Next->click();
    EXPECT_EQ(o.Show_Page, 2);
    EXPECT_EQ(o.L_Page_Lang->text(), "Page 2 / 2");
    EXPECT_EQ(visible_slots(), std::vector<QString>({"Zulu"}));
    // Page 2 uses only slot 0, so slot 1's picture is hidden along with its name.
    EXPECT_FALSE(o.I_L[1]->isVisible());
    EXPECT_TRUE(o.Btn_Prev->isVisible());
    EXPECT_FALSE(o.Btn_Next->isVisible());
    o.Btn_Prev->click();
    EXPECT_EQ(o.Show_Page, 1);
    // Paging only changes what is shown: the selected language is still English.
    EXPECT_EQ(o.L_Sel_Lang->text(), "Selected Language : English");
}

// The keyboard reaches the languages: Tab stops at each name, Space or Enter picks it as a click does.
TEST_F(SoftOptionsTest, LanguagesArePickedByKeyboard) {
    add_languages({"Alpha", "Beta"});
    TFSoftOptions& o = show_options();
    o.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&o));
    o.L_L[0]->setFocus();
    // Tab goes from slot 0 to slot 1, so the name labels take focus in order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), o.L_L[1]);
    // The No answer is queued for each key, so every press asks once and the language never
    // changes.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        MessageBox::clear();
        MessageBox::queue_answer(false);
        QTest::keyClick(o.L_L[1], key);
        ASSERT_EQ(shown_texts().size(), 1u);
        EXPECT_EQ(shown_texts()[0], "Do you want to change the Language from English to Beta?");
        EXPECT_TRUE(o.isVisible()) << "Enter on a language is no OK";
    }
    EXPECT_EQ(o.Language_In_Use, "English");
}

// Alpha has its own picture, so it shows in red. Beta has none and there is no default, so its
// picture stays hidden while its name shows. After DefaultFlag.bmp is added, the next show gives
// Beta the blue default.
TEST_F(SoftOptionsTest, FlagPictureOwnThenDefaultThenNone) {
    add_languages({"Alpha", "Beta"});
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString((ws() / "LANGUAGE" / "Alpha.bmp").string()), "BMP"));
    TFSoftOptions& o = show_options();
    EXPECT_TRUE(o.I_L[0]->isVisible());
    EXPECT_EQ(o.I_L[0]->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_FALSE(o.I_L[1]->isVisible());
    EXPECT_TRUE(o.L_L[1]->isVisible());
    o.hide();

    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(QString::fromStdString((ws() / "LANGUAGE" / "DefaultFlag.bmp").string()), "BMP"));
    o.show();
    EXPECT_TRUE(o.I_L[1]->isVisible());
    EXPECT_EQ(o.I_L[1]->pixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));
}

// An empty LANGUAGE folder gives no slots, page "0 / 0" and no paging buttons.
TEST_F(SoftOptionsTest, NoLanguageFileShowsNoSlot) {
    TFSoftOptions& o = show_options();
    EXPECT_TRUE(visible_slots().empty());
    EXPECT_EQ(o.L_Page_Lang->text(), "Page 0 / 0");
    EXPECT_FALSE(o.Btn_Next->isVisible());
    EXPECT_FALSE(o.Btn_Prev->isVisible());
}

// The shipped and workspace folders are merged into one sorted list. Deutsch appears in both but
// is listed once, and its texts come from the workspace file. Italiano's picture is found in the
// shipped folder.
TEST_F(SoftOptionsTest, InstalledProgramOffersShippedLanguagesBesideTheWorkspaceOnes) {
    QTemporaryDir share;
    // Set before show_options starts the program, so the program sees the shipped folder.
    shipped_language_ = fs::path(share.path().toStdString()) / "LANGUAGE";
    write_text(shipped_language_ / "English.lng", "STR0 = Begin\n");
    write_text(shipped_language_ / "Deutsch.lng", "STR302 = Sprache (geliefert)\n");
    write_text(shipped_language_ / "Italiano.lng", "STR302 = Lingua\n");
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString((shipped_language_ / "Italiano.bmp").string()), "BMP"));
    write_text(ws() / "LANGUAGE" / "Deutsch.lng", "STR302 = Sprache (eigene)\n");

    TFSoftOptions& o = show_options();
    EXPECT_EQ(visible_slots(), std::vector<QString>({"Deutsch", "English", "Italiano"}));
    EXPECT_EQ(o.I_L[2]->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(o.L_Workspace->text(), "Workspace in use: " + QString::fromStdString(ws().string()));

    MessageBox::queue_answer(true);
    QTest::mouseClick(o.L_L[0], Qt::LeftButton);
    EXPECT_EQ(o.PC_Options->tabText(0), "Sprache (eigene)") << "the workspace's file wins";
    MessageBox::queue_answer(true);
    QTest::mouseClick(o.L_L[2], Qt::LeftButton);
    EXPECT_EQ(o.PC_Options->tabText(0), "Lingua");
    EXPECT_FALSE(fs::exists(ws() / "LANGUAGE" / "Italiano.lng")) << "nothing copied into the workspace";
}

// Pirate.lng relabels every window. when_modal runs its lambda inside the modal loop opened by
// Btn_Opz, so the clicks land while the dialog is open.
TEST_F(SoftOptionsTest, LanguageSwitchReachesEveryWindowAndCancelSwitchesBack) {
    write_text(ws() / "LANGUAGE" / "English.lng", "STR0 = Begin\n");
    write_text(ws() / "LANGUAGE" / "Pirate.lng",
               "\xef\xbb\xbfSTR15 = New Ship\nSTR9 = No Ship \xc2\xb6\nSTR100 = Build a Ship\nSTR200 = Board a Ship\n"
               "STR300 = Ship Options\nSTR304 = Tongue : \xc2\xb6\nSTR400 = Rigging\nSTR1602 = Refit\n"
               "STR5100 = Cannons\nSTR5400 = Parrots\n");
    start();
    TFSoftOptions& o = options();

    // Answering No changes nothing.
    when_modal([&] {
        MessageBox::queue_answer(false);
        // With No queued, the question is shown but the main window keeps "New Configuration".
        emit o.L_L[1]->clicked();
        o.Btn_Cancel->click();
    });
    main_->Btn_Opz->click();
    ASSERT_EQ(shown_texts(), std::vector<QString>({"Do you want to change the Language from English to Pirate?"}));
    EXPECT_EQ(MessageBox::shown()[0].kind, MessageBox::Kind::Question);
    EXPECT_EQ(main_->Btn_New->text(), "New Configuration");

    // Yes twice over (via the picture, then the name): every window re-labelled, nothing duplicated.
    MessageBox::clear();
    std::vector<QString> while_open;
    // Takes one text from each window, so a single comparison proves that every window was
    // re-labelled.
    const auto labels = [&] {
        return std::vector<QString>{main_->Btn_New->text(),
                                    main_->Btn_Open->text(),
                                    main_->L_Name_Conf->text(),
                                    main_->FNew_Project->windowTitle(),
                                    main_->FOpenConf->windowTitle(),
                                    o.windowTitle(),
                                    main_->FParGen->windowTitle(),
                                    main_->FBoot->windowTitle(),
                                    main_->FS7_Protocol_Set_Access->windowTitle(),
                                    main_->FLoRaWAN_Gateway->windowTitle(),
                                    main_->FAbout->Label1->text()};
    };
    const std::vector<QString> english = labels();
    when_modal([&] {
        MessageBox::queue_answer(true);
        // The picture and the name both ask. The second click asks "Pirate to Pirate", so the
        // question comes even for the language in use, and re-labelling twice leaves no doubled
        // text.
        emit o.I_L[1]->clicked();
        MessageBox::queue_answer(true);
        emit o.L_L[1]->clicked();
        while_open = labels();
        // The selected-language label is put first so that one vector holds every text.
        while_open.insert(while_open.begin(), o.L_Sel_Lang->text());
        o.Btn_Cancel->click();
    });
    main_->Btn_Opz->click();
    EXPECT_EQ(shown_texts().back(), "Do you want to change the Language from Pirate to Pirate?");
    EXPECT_EQ(while_open, (std::vector<QString>{"Tongue : Pirate", "New Ship", "Open Configuration", "No Ship ",
                                                "Build a Ship", "Board a Ship", "Ship Options", "Rigging", "Refit",
                                                "Cannons", "Parrots", "Software Tessera "}));

    // Cancel: the language shown is again the one remembered, now and at the next start.
    EXPECT_EQ(labels(), english);
    // Cancel restores the language in memory; after close_main the settings file also holds
    // English.
    EXPECT_EQ(ctx_->app.Language, "English");
    close_main();
    AppValues saved;
    read_settings(saved, settings_file());
    EXPECT_EQ(saved.Language, "English");
}

// OK keeps the picked language. The settings file already holds it without close_main, so the OK
// path writes it.
TEST_F(SoftOptionsTest, LanguagePickedThenOkIsRemembered) {
    add_languages({"Klingon"});
    start();
    when_modal([&] {
        MessageBox::queue_answer(true);
        emit options().L_L[0]->clicked();
        options().Btn_OK->click();
    });
    main_->Btn_Opz->click();
    EXPECT_EQ(ctx_->app.Language, "Klingon");
    AppValues saved;
    read_settings(saved, settings_file());
    EXPECT_EQ(saved.Language, "Klingon");
}

// The update box is enabled only while the internet box is checked, and it keeps its checked state
// when disabled. The check button is enabled only when both boxes are checked. The update box is
// set first, so the rule is applied on the internet box's change.
TEST_F(SoftOptionsTest, CheckBoxRules) {
    TFSoftOptions& o = show_options();
    struct Case {
        bool internet;
        bool update;
        bool update_enabled;
        bool check_enabled;
    };
    const Case cases[] = {
        {false, false, false, false},
        {true, false, true, false},
        {true, true, true, true},
        {false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.internet << c.update);
        o.CB_Update->setChecked(c.update);
        o.CB_En_Con->setChecked(c.internet);
        EXPECT_EQ(o.CB_Update->isEnabled(), c.update_enabled);
        EXPECT_EQ(o.CB_Update->isChecked(), c.update);
        EXPECT_EQ(o.Btn_Check_Update->isEnabled(), c.check_enabled);
    }
    o.hide();
    // A disabled but checked update box is stored as checked; the timer stays off.
    when_modal([&] {
        o.CB_En_Con->setChecked(true);
        o.CB_Update->setChecked(true);
        o.CB_En_Con->setChecked(false);
        o.Btn_OK->click();
    });
    main_->Btn_Opz->click();
    EXPECT_FALSE(ctx_->app.Enable_Internet);
    EXPECT_TRUE(ctx_->app.Enable_Update);
    EXPECT_FALSE(main_->Timer_Update->isActive());
}

TEST_F(SoftOptionsTest, ShowReloadsCheckBoxesFromTheValues) {
    // Values read at start: internet on, update off, auto size on; the jump-table key is absent
    // from the file.
    write_text(settings_file(), "<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                                "<enable_update>0</enable_update><Double_Click_Auto_Size>1</Double_Click_Auto_Size>"
                                "</lastinternet></Conf_Settings>");
    start();
    TFSoftOptions& o = show_options();
    // Each show opens on the Language tab, with the boxes reloaded from the values. The update box
    // is enabled because internet is on, and the update link stays hidden.
    EXPECT_EQ(o.PC_Options->currentWidget(), o.TS_Language);
    EXPECT_TRUE(o.CB_En_Con->isChecked());
    EXPECT_FALSE(o.CB_Update->isChecked());
    EXPECT_TRUE(o.CB_Update->isEnabled());
    EXPECT_FALSE(o.CB_Soft_Set_Jump_Table->isChecked());
    EXPECT_TRUE(o.CB_DoubleClick_Auto_Size->isChecked());
    EXPECT_FALSE(o.LL_Check_Update->isVisible());
}

} // namespace
} // namespace tessera::gui::test
