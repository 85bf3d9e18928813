// What Qt itself draws (the buttons of a question, the file dialog) speaks the program's language.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "core/lang/StringTable.h"
#include "gui/common/FileDialog.h"
#include "gui/common/MessageBox.h"
#include "gui/common/ToolkitTranslation.h"
#include "gui/shell/TFSoftOptions.h"

namespace tessera::gui::test {
namespace {

namespace fs = std::filesystem;

// Gives each test a LANGUAGE folder in the workspace that holds the German and Italian files from
// the translations folder, plus an English file written from the table's default strings, so the
// test can pick any of the three.
class ToolkitTranslationTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The folder is made first because copy_file does not create missing parent folders.
        fs::create_directories(ws() / "LANGUAGE");
        for (const char* name : {"Deutsch.lng", "Italiano.lng"})
            fs::copy_file(fs::path(TESSERA_TRANSLATIONS_DIR) / name, ws() / "LANGUAGE" / name);
        // English is not copied but written out from Build_Default_Strings, so its texts match the
        // table the program starts with.
        StringTable english;
        english.Build_Default_Strings();
        write_text(ws() / "LANGUAGE" / "English.lng", lng_file_text(english));
    }
    void TearDown() override {
        // Both boxes go back to scripted mode here too, so no later test is left opening real
        // dialogs if this one stopped between the calls that switch scripting off and on.
        MessageBox::set_scripted(true);
        FileDialog::set_scripted(true);
        GuiTest::TearDown();
    }
    // Picks `language` in the options dialog as the user does, answering Yes.
    void pick(const QString& language) {
        // Any slot whose visible caption equals `language` is clicked, after queuing a Yes for the
        // question the click raises.
        TFSoftOptions& o = *main_->FSoftOptions;
        o.show();
        for (int k = 0; k < TFSoftOptions::Slots; ++k)
            if (o.L_L[k]->isVisible() && o.L_L[k]->text() == language) {
                MessageBox::queue_answer(true);
                QTest::mouseClick(o.L_L[k], Qt::LeftButton);
            }
        // Hiding the dialog leaves the main window as it was for the next check.
        o.hide();
    }
    // The texts of the buttons of the question box that `ask` opens, answered by a click on the last one.
    static QStringList question_buttons(const std::function<void()>& ask) {
        QStringList texts;
        // A zero-delay timer fires only once an event loop runs, which here is the modal loop of
        // the box that ask() opens; capturing by reference is sound because ask() does not return
        // until the box is closed.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (QAbstractButton* b : box->buttons())
                texts << b->text();
            // Clicking the last button closes the box, which lets ask() return.
            if (!box->buttons().isEmpty())
                QTest::mouseClick(box->buttons().last(), Qt::LeftButton);
        });
        // Only between these two calls does MessageBox open a real QMessageBox, whose buttons Qt
        // itself labels.
        MessageBox::set_scripted(false);
        ask();
        MessageBox::set_scripted(true);
        return texts;
    }
};

TEST_F(ToolkitTranslationTest, QuestionButtonsAndFileDialogsFollowTheLanguage) {
    start();
    // Each row pairs a language with the locale toolkit_language_in_use() must report (empty for
    // English) and the captions Qt must draw in it, with & marking the shortcut letter.
    const struct {
        const char* language;
        const char* locale;
        const char* yes;
        const char* no;
        const char* open_title;
        const char* open_button;
        const char* cancel_button;
    } cases[] = {
        {"Deutsch", "de", "&Ja", "&Nein", "Öffnen", "&Öffnen", "Abbrechen"},
        {"Italiano", "it", "&Sì", "&No", "Apri", "&Apri", "Annulla"},
        {"English", "", "&Yes", "&No", "Open", "&Open", "Cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        pick(c.language);
        // The locale shows which toolkit translation was loaded before any Qt dialog is opened.
        EXPECT_EQ(toolkit_language_in_use(), c.locale);

        const QStringList buttons = question_buttons([this] { MessageBox::question(main_.get(), "?"); });
        EXPECT_TRUE(buttons.contains(c.yes)) << buttons.join(",").toStdString();
        EXPECT_TRUE(buttons.contains(c.no)) << buttons.join(",").toStdString();

        // The file dialog with Qt's own title, as the platform shows it when the program names none.
        QString title;
        QStringList dialog_buttons;
        // The same zero-delay pattern reads the file dialog once it is modal; reject() closes it
        // so open_file returns.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            title = dialog->windowTitle();
            // All push buttons are gathered, since the Open and Cancel buttons are children of the
            // dialog's own layout.
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                dialog_buttons << b->text();
            dialog->reject();
        });
        FileDialog::set_scripted(false);
        // The empty title lets the file dialog use its own translated title.
        FileDialog::open_file(main_.get(), QString(), to_qstring(ws()), {QStringLiteral("*.csv")});
        FileDialog::set_scripted(true);
        EXPECT_EQ(title, QString::fromUtf8(c.open_title));
        EXPECT_TRUE(dialog_buttons.contains(QString::fromUtf8(c.open_button)))
            << dialog_buttons.join(",").toStdString();
        EXPECT_TRUE(dialog_buttons.contains(QString::fromUtf8(c.cancel_button)))
            << dialog_buttons.join(",").toStdString();
    }
}

} // namespace
} // namespace tessera::gui::test
