// The edit menu of an open number or hexadecimal cell: its Paste passes the same checks as Ctrl+V, whichever way
// the menu was opened and whichever language Qt's own texts are in; its Paste is greyed where it has nothing to do,
// and Undo takes a paste back as one step.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

#include "GuiTestSupport.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"
#include "core/lorawan/LoRaWAN_Tables.h"
#include "core/s7/S7Rules.h"
#include "gui/common/EditMenuPaste.h"
#include "gui/common/NumberCellEditor.h"
#include "gui/common/RuleTableView.h"
#include "gui/common/ToolkitTranslation.h"
#include "gui/lorawan/TFLoRaWAN_Gateway.h"
#include "gui/s7/TFS7_Protocol_Set_Access.h"

namespace tessera::gui {
namespace {

// Qt's caption of the edit menu's Paste: its translated "&Paste", a tab and the Paste key in the same language.
const QString English_Paste = QStringLiteral("&Paste\tCtrl+V");
const QString German_Paste = QString::fromUtf8("Einf&ügen\tStrg+V");

// The Menu key is turned into a context menu request by the window system, which the offscreen platform lacks.
enum class MenuWay { RightClick, ShiftF10 };

const char* name(MenuWay way) {
    return way == MenuWay::RightClick ? "right click" : "Shift+F10";
}

// Opens the edit menu of `editor` as the user does. The click goes to the window, as the window system delivers
// it, so that Qt makes the context menu request of it.
QMenu* open_edit_menu(QLineEdit* editor, MenuWay way) {
    if (way == MenuWay::RightClick)
        QTest::mouseClick(editor->window()->windowHandle(), Qt::RightButton, {},
                          editor->mapTo(editor->window(), editor->rect().center()));
    else
        QTest::keyClick(editor, Qt::Key_F10, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QAction* entry(QMenu* menu, const QString& caption) {
    for (QAction* a : menu->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

// Walks the open menu with the arrow keys to `caption` and presses Enter there; false when the keys never reach it.
bool choose(QMenu* menu, const QString& caption) {
    for (qsizetype i = 0; i <= menu->actions().size() && menu->isVisible(); ++i) {
        if (menu->activeAction() && menu->activeAction()->text() == caption) {
            QTest::keyClick(menu, Qt::Key_Return);
            QCoreApplication::processEvents();
            return true;
        }
        QTest::keyClick(menu, Qt::Key_Down);
    }
    return false;
}

// The current cell of `view` opened by typing `first`, as the keyboard does it.
QLineEdit* open_by_typing(RuleTableView* view, int row, int col, char first) {
    view->setFocus(Qt::OtherFocusReason);
    view->set_current_cell(row, col);
    QTest::keyClick(QApplication::focusWidget(), first);
    return qobject_cast<QLineEdit*>(view->delegate()->open_editor());
}

struct MenuPaste {
    const char* clipboard;
    MenuWay way;
    const char* in_editor; // after the paste, the editor opened with the first key typed
};

// Types `first` into the cell, pastes each clipboard through the editor's menu and confirms with Enter: the cell
// holds what the editor showed.
void paste_from_menu(RuleTableView* view, int row, int col, char first, const MenuPaste& p, const QString& caption) {
    SCOPED_TRACE(std::string(p.clipboard) + " by " + name(p.way));
    QApplication::clipboard()->setText(QString::fromUtf8(p.clipboard));
    QLineEdit* editor = open_by_typing(view, row, col, first);
    ASSERT_NE(editor, nullptr);
    QMenu* menu = open_edit_menu(editor, p.way);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(choose(menu, caption)) << "no enabled entry " << caption.toStdString();
    EXPECT_EQ(editor->text().toStdString(), p.in_editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->rule_model()->index(row - 1, col).data(Qt::EditRole).toString().toStdString(), p.in_editor);
}

class LoRaWANMenuPasteTest : public test::EditingWindowTest<TFLoRaWAN_Gateway> {
protected:
    void SetUp() override {
        test::EditingWindowTest<TFLoRaWAN_Gateway>::SetUp();
        LoRaWANDeviceList list;
        list[0].FDeviceEUI = "0011223344556677";
        list[0].FDeviceName = "A";
        save_lorawan_gateway(ctx.app.File_LoRaWAN_Gateway, list);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        use_toolkit_language("English");
        test::EditingWindowTest<TFLoRaWAN_Gateway>::TearDown();
    }
    RuleTableView* devices() const { return window->ASG_LoRaWAN_Device_List; }
    RuleTableView* uplink() const { return window->ACG_LoRaWAN_Uplink; }
};

// What the menu pastes is what Ctrl+V would: a number cell takes trimmed digits and refuses anything else whole;
// a hexadecimal cell cleans blanks, "-", ":" and "0x" away and refuses what is not hexadecimal.
TEST_F(LoRaWANMenuPasteTest, MenuPasteIntoNumberAndHexCellsIsChecked) {
    const MenuPaste number[] = {
        {"12ab", MenuWay::RightClick, "5"},
        {" 42 ", MenuWay::RightClick, "542"},
        {"x", MenuWay::ShiftF10, "5"},
        {"7", MenuWay::ShiftF10, "57"},
    };
    for (const MenuPaste& p : number)
        paste_from_menu(uplink(), 1, up_col::Port, '5', p, English_Paste);

    const MenuPaste hex[] = {
        {"not hex", MenuWay::RightClick, "A"},
        {"0xd5-7e:ed", MenuWay::RightClick, "AD57EED"},
        {"123456789012345678", MenuWay::ShiftF10, "A"}, // too many digits: refused whole, never cut
    };
    for (const MenuPaste& p : hex)
        paste_from_menu(devices(), 1, dev_col::DeviceEUI, 'a', p, English_Paste);
}

TEST_F(LoRaWANMenuPasteTest, MenuPasteIsCheckedWithQtTextsInGerman) {
    use_toolkit_language("Deutsch");
    ASSERT_EQ(toolkit_language_in_use(), "de");
    paste_from_menu(uplink(), 1, up_col::Port, '5', {"12ab", MenuWay::RightClick, "5"}, German_Paste);
    paste_from_menu(uplink(), 1, up_col::Port, '5', {" 42 ", MenuWay::ShiftF10, "542"}, German_Paste);
    paste_from_menu(devices(), 1, dev_col::DeviceEUI, 'a', {"-be ef-", MenuWay::RightClick, "ABEEF"}, German_Paste);
}

TEST_F(LoRaWANMenuPasteTest, PasteIsGreyedWithAnEmptyClipboardAndUndoTakesAPasteBackAsOneStep) {
    QApplication::clipboard()->clear();
    QLineEdit* editor = open_by_typing(uplink(), 1, up_col::Port, '5');
    ASSERT_NE(editor, nullptr);
    QMenu* menu = open_edit_menu(editor, MenuWay::RightClick);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(entry(menu, English_Paste), nullptr);
    EXPECT_FALSE(entry(menu, English_Paste)->isEnabled());
    EXPECT_FALSE(choose(menu, English_Paste));
    QTest::keyClick(menu, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    QApplication::clipboard()->setText(" 42 ");
    menu = open_edit_menu(editor, MenuWay::ShiftF10);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(entry(menu, English_Paste)->isEnabled());
    ASSERT_TRUE(choose(menu, English_Paste));
    QTest::keyClicks(editor, "7");
    ASSERT_EQ(editor->text().toStdString(), "5427");
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->text().toStdString(), "542");
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->text().toStdString(), "5");
    // The menu's own Undo does the same after a paste from the keyboard.
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(editor->text().toStdString(), "542");
    menu = open_edit_menu(editor, MenuWay::RightClick);
    ASSERT_NE(menu, nullptr);
    QAction* undo = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().startsWith("&Undo"))
            undo = a;
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(choose(menu, undo->text()));
    EXPECT_EQ(editor->text().toStdString(), "5");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(uplink()->rule_model()->index(0, up_col::Port).data(Qt::EditRole).toString(), "5");
}

class S7MenuPasteTest : public test::EditingWindowTest<TFS7_Protocol_Set_Access> {};

TEST_F(S7MenuPasteTest, MenuPasteIntoNumberCellsIsChecked) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const MenuPaste pastes[] = {
        {"12ab", MenuWay::RightClick, "1"},
        {"02", MenuWay::ShiftF10, "102"},
    };
    for (const int col : {int(S7_PLC_Port), int(S7_DB_Number)})
        for (const MenuPaste& p : pastes)
            paste_from_menu(window->ACG_S7_Read, 1, col, '1', p, English_Paste);
}

// The Paste of a line edit's standard menu is found by what Qt puts in its caption, in any language, also where
// Qt leaves the key out (another shortcut of the window takes it); a read-only editor's menu pastes nothing.
TEST(EditMenuPaste, FindsTheStandardPasteEntryInEveryLanguage) {
    struct Case {
        const char* language;
        QString caption;
        bool paste;
    };
    const Case cases[] = {
        {"English", English_Paste, true},
        {"English", QStringLiteral("&Paste"), true},
        {"English", QStringLiteral("&Copy\tCtrl+C"), false},
        {"English", QStringLiteral("Select All\tCtrl+A"), false},
        {"Deutsch", German_Paste, true},
        {"Deutsch", QString::fromUtf8("Einf&ügen"), true},
        {"Deutsch", QStringLiteral("&Kopieren\tStrg+C"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        use_toolkit_language(c.language);
        QAction action(c.caption);
        EXPECT_EQ(is_standard_paste(action), c.paste);
    }
    use_toolkit_language("English");
    QAction named(QStringLiteral("anything"));
    named.setObjectName("edit-paste");
    EXPECT_TRUE(is_standard_paste(named));

    // What Qt itself builds.
    for (const char* language : {"English", "Deutsch"}) {
        SCOPED_TRACE(language);
        use_toolkit_language(language);
        NumberCellEditor editor;
        std::unique_ptr<QMenu> menu(editor.createStandardContextMenu());
        int found = 0;
        for (QAction* a : menu->actions())
            found += is_standard_paste(*a) ? 1 : 0;
        EXPECT_EQ(found, 1);
    }
    use_toolkit_language("English");

    QApplication::clipboard()->setText("12ab");
    NumberCellEditor read_only;
    read_only.setText("5");
    read_only.setReadOnly(true);
    read_only.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&read_only));
    QMenu* menu = open_edit_menu(&read_only, MenuWay::RightClick);
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions())
        EXPECT_FALSE(is_standard_paste(*a) && a->isEnabled()) << a->text().toStdString();
    menu->close();
    EXPECT_EQ(read_only.text(), "5");
}

} // namespace
} // namespace tessera::gui
