// Keys every desktop program answers alike: Enter on a focused button, Shift+F10 for the context menu.
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "core/lorawan/LoRaWAN_Tables.h"
#include "gui/common/RuleTableView.h"
#include "gui/common/WindowParts.h"
#include "gui/lorawan/TFLoRaWAN_Gateway.h"

namespace tessera::gui {
namespace {

// A dialog as the program builds them: OK is the default button, Cancel a plain one.
struct OkCancel : QDialog {
    OkCancel() {
        ok = make_button(this, "Btn_OK");
        ok->setText("OK");
        ok->setDefault(true);
        cancel = make_button(this, "Btn_Cancel");
        cancel->setText("Cancel");
        field = new QLineEdit(this);
        auto* row = new QHBoxLayout(this);
        row->addWidget(field);
        row->addWidget(ok);
        row->addWidget(cancel);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    QPushButton* ok;
    QPushButton* cancel;
    QLineEdit* field;
};

TEST(DesktopKeys, EnterPressesTheFocusedButton) {
    const struct {
        const char* focused;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int ok_clicks, cancel_clicks;
    } cases[] = {
        {"Btn_Cancel", Qt::Key_Return, {}, 0, 1},
        {"Btn_Cancel", Qt::Key_Enter, Qt::KeypadModifier, 0, 1},
        {"Btn_OK", Qt::Key_Return, {}, 1, 0},
        // Elsewhere Enter still presses the dialog's default button.
        {"field", Qt::Key_Return, {}, 1, 0},
        {"Btn_Cancel", Qt::Key_Space, {}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.focused) + " " + std::to_string(c.key));
        OkCancel dialog;
        dialog.field->setObjectName("field");
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QSignalSpy ok(dialog.ok, &QPushButton::clicked);
        QSignalSpy cancel(dialog.cancel, &QPushButton::clicked);
        auto* target = dialog.findChild<QWidget*>(c.focused);
        target->setFocus();
        QTest::keyClick(target, c.key, c.modifiers);
        EXPECT_EQ(ok.count(), c.ok_clicks);
        EXPECT_EQ(cancel.count(), c.cancel_clicks);
    }
}

// Shift+F10 asks for the same menu as the Menu key, where the keyboard is: a field's edit menu, and in a table
// the menu of the current cell, as a right click on that cell would.
class ContextMenuKeyTest : public test::EditingWindowTest<TFLoRaWAN_Gateway> {};

TEST_F(ContextMenuKeyTest, ShiftF10OpensTheMenuOfTheFocusedControl) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    RuleTableView* devices = window->ASG_LoRaWAN_Device_List;
    devices->setFocus();
    devices->set_current_cell(3, dev_col::AppKey);
    QString menu_name;
    QStringList actions;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menu_name = menu->objectName();
            for (QAction* a : menu->actions())
                actions << a->objectName();
            menu->close();
        }
    });
    QTest::keyClick(devices, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(menu_name, "PM_Device_Keys");
    EXPECT_TRUE(actions.contains("MI_Generate_Keys")) << actions.join(",").toStdString();

    // A field: its edit menu.
    OkCancel dialog;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QLineEdit* field = dialog.field;
    field->setFocus();
    bool edit_menu = false;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                edit_menu = edit_menu || a->text().startsWith("&Paste");
            menu->close();
        }
    });
    QTest::keyClick(field, Qt::Key_F10, Qt::ShiftModifier);
    QTest::qWait(50);
    EXPECT_TRUE(edit_menu);
}

// Tab walks the LoRaWAN window's buttons in the order they stand, from the map's buttons over the row buttons to
// OK and Cancel, and back into the device table.
TEST_F(ContextMenuKeyTest, TabWalksTheButtonsInTheirOrder) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->Btn_Memory_Map->setFocus(Qt::TabFocusReason);
    QStringList walked;
    for (int i = 0; i < 9; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(walked.join(' ').toStdString(), "Btn_InsRow Btn_DelRow Btn_CopyRow Btn_PasteRow Btn_Import Btn_Export "
                                              "Btn_OK Btn_Cancel ASG_LoRaWAN_Device_List");
}

} // namespace
} // namespace tessera::gui
