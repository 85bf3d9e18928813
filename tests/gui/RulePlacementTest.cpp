// Copying a device's rules to the selected devices from the device table's menu, and rule profiles.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"
#include "core/lorawan/LoRaWAN_Tables.h"
#include "gui/common/FileDialog.h"
#include "gui/common/MessageBox.h"
#include "gui/common/RuleTableView.h"
#include "gui/lorawan/RulePlacementDialog.h"
#include "gui/lorawan/TFLoRaWAN_Gateway.h"

namespace tessera::gui {
namespace {

namespace fs = std::filesystem;

// FStartBit is always "0"; count and position become the FNumBits and FPosBit strings. In the
// profile CSV below they appear as number_bytes and position_byte, so both are counted in bytes.
TRuleLoRa rule(const char* port, int position, int count) {
    TRuleLoRa r;
    r.FPort = port;
    r.FStartBit = "0";
    r.FNumBits = std::to_string(count);
    r.FPosBit = std::to_string(position);
    return r;
}

// Eight ABP meters with addresses of their own; device 1 has two uplink rules on bytes `up` to `up` + 5 and a
// downlink rule on bytes `down` and `down` + 1.
LoRaWANDeviceList meters(int up, int down) {
    LoRaWANDeviceList list;
    for (int i = 0; i < 8; ++i) {
        // The devices differ only in EUI suffix 70 to 77, name Meter 1 to 8 and address suffix 0
        // to 7. Every other field is the same for all of them.
        TDeviceLoRa& d = list[i];
        d.FDeviceEUI = "00112233445566" + std::to_string(70 + i);
        d.FJoinEUI = "8899AABBCCDDEEFF";
        d.FDeviceName = "Meter " + std::to_string(i + 1);
        d.FActMethod = Act_Meth_ABP;
        d.FNetSessKey = "000102030405060708090A0B0C0D0E0F";
        d.FAppSessKey = "F0E0D0C0B0A090807060504030201000";
        d.FDevAdd = "2601000" + std::to_string(i);
        d.FDiagTimeOut = "0";
    }
    // Only list index 0, device 1, gets rules. Devices 2 to 8 start with none.
    list[0].UpLinkRules = {rule("2", up, 4), rule("2", up + 4, 2)};
    list[0].DownLinkRules = {rule("3", down, 2)};
    return list;
}

// Parses each rule's FPosBit with std::stoi, so layouts can be compared as plain numbers in rule
// order.
std::vector<int> positions(const std::vector<TRuleLoRa>& rules) {
    std::vector<int> out;
    for (const TRuleLoRa& r : rules)
        out.push_back(std::stoi(r.FPosBit));
    return out;
}

// Returns nullptr when the active modal widget is something other than a RulePlacementDialog.
RulePlacementDialog* placement_dialog() {
    return qobject_cast<RulePlacementDialog*>(QApplication::activeModalWidget());
}

class RulePlacementTest : public test::EditingWindowTest<TFLoRaWAN_Gateway> {
protected:
    // The list is saved as the gateway file before the window is shown, so the window starts from
    // it. Pending events are processed before the test interacts.
    void open(const LoRaWANDeviceList& list) {
        save_lorawan_gateway(ctx.app.File_LoRaWAN_Gateway, list);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QCoreApplication::processEvents();
    }
    RuleTableView* devices() const { return window->ASG_LoRaWAN_Device_List; }
    // Row is 1-based, like the device numbers in the tests, so the model index uses row - 1.
    // Scrolling first keeps the rect inside the viewport, so clicks hit the cell.
    QRect cell_rect(int row, int col) const {
        const QModelIndex index = devices()->rule_model()->index(row - 1, col);
        devices()->scrollTo(index);
        return devices()->visualRect(index);
    }
    // A right click on a device's cell, choosing the menu entry `action`; `in_dialog` runs in the dialog it opens.
    void menu_entry(int row, const char* action, std::function<void()> in_dialog) {
        // The entry is chosen from a zero-delay timer, so it runs after the context menu is up.
        // The timer closes the popup, finds the action by object name, hands in_dialog to
        // test::when_modal, and then triggers the action.
        QTimer::singleShot(0, [action, in_dialog] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            menu->close();
            auto* entry = menu->findChild<QAction*>(action);
            ASSERT_NE(entry, nullptr);
            EXPECT_TRUE(entry->isEnabled());
            test::when_modal(in_dialog);
            entry->trigger();
        });
        const QPoint at = cell_rect(row, dev_col::DeviceName).center();
        // A mouse-reason context-menu event at the centre of the device name cell, with both local
        // and global positions, as a right click would produce.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, devices()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(devices()->viewport(), &event);
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(RulePlacementTest, RulesOfADeviceGoToFiveSelectedDevicesInOneUndoStep) {
    open(meters(0, 100));
    // Devices 2 to 6 selected with the mouse.
    QTest::mouseClick(devices()->viewport(), Qt::LeftButton, {}, cell_rect(2, dev_col::DeviceName).center());
    QTest::mouseClick(devices()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      cell_rect(6, dev_col::DeviceName).center());

    bool previewed = false;
    // The menu is opened on row 4, inside the selection, so the copy goes to all five selected
    // devices.
    menu_entry(4, "MI_Apply_Device_Rules", [&] {
        RulePlacementDialog* d = placement_dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->CB_Source->currentText().startsWith("1 – 0011223344556670"));
        ASSERT_EQ(d->SG_Preview->rowCount(), 5);
        EXPECT_EQ(d->SG_Preview->item(0, 0)->text(), "2");
        // Device 1 spans bytes 0 to 5, so the stride is 6 and device 2 gets 6 to 11. Preview row 4
        // is device 6, whose downlink starts at 100 + 2 × 5 = 110.
        EXPECT_EQ(d->SG_Preview->item(0, 3)->text(), "Bytes 6 to 11, rules: 2");
        EXPECT_EQ(d->SG_Preview->item(4, 4)->text(), "Bytes 110 to 111, rules: 1");
        EXPECT_TRUE(d->Btn_OK->isEnabled());
        previewed = true;
        QTest::mouseClick(d->Btn_OK, Qt::LeftButton);
    });
    ASSERT_TRUE(previewed);

    // DeviceList index i is device i + 1. Indices 1 to 5 each move by one 6-byte uplink block and
    // one 2-byte downlink block; index 6, device 7, stays empty.
    const auto placed = [this] {
        for (int i = 1; i <= 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(positions(window->DeviceList()[i].UpLinkRules), std::vector<int>({6 * i, 6 * i + 4}));
            EXPECT_EQ(positions(window->DeviceList()[i].DownLinkRules), std::vector<int>({100 + 2 * i}));
        }
        EXPECT_TRUE(window->DeviceList()[6].UpLinkRules.empty());
    };
    placed();
    // The rule tables show the rules of the current device, device 6.
    EXPECT_EQ(window->ACG_LoRaWAN_Uplink->rule_model()->index(0, up_col::PositionByte).data().toString(), "30");

    // Back in the window, the keys undo and redo the whole copy.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Undo must reach the device table's own key handling, so focus is checked to be there before
    // Ctrl+Z.
    ASSERT_EQ(QApplication::focusWidget(), devices());
    // A single Ctrl+Z must clear all five devices and the shown rule table, so the whole copy
    // counts as one undo step.
    QTest::keyClick(devices(), Qt::Key_Z, Qt::ControlModifier);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(window->DeviceList()[i].UpLinkRules.empty());
        EXPECT_TRUE(window->DeviceList()[i].DownLinkRules.empty());
    }
    EXPECT_EQ(window->ACG_LoRaWAN_Uplink->rule_model()->index(0, up_col::PositionByte).data().toString(), "");
    QTest::keyClick(devices(), Qt::Key_Y, Qt::ControlModifier);
    placed();

    // OK saves them without a warning.
    QTest::mouseClick(window->Btn_OK, Qt::LeftButton);
    // OK must close without any message box being recorded.
    EXPECT_TRUE(MessageBox::shown().empty());
    LoRaWANDeviceList saved;
    load_lorawan_gateway(ctx.app.File_LoRaWAN_Gateway, true, saved);
    // The file loaded back must equal the window's list after the redo.
    EXPECT_EQ(saved, window->DeviceList());
}

TEST_F(RulePlacementTest, AProfileSavedFromADeviceIsAppliedFromAGivenStart) {
    // Points the workspace at the test's directory, so the PROFILES folder is created there.
    ctx.app.Dir_Workspace = dir.path().toStdString();
    open(meters(200, 300));
    const fs::path profiles = ctx.app.Dir_Workspace / "PROFILES";
    // A name without extension gets the one of the chosen type (comma-separated).
    FileDialog::queue_answer(to_qstring(profiles / "meter"), 1);
    window->Save_Rules_Profile(1);
    // Positions are saved relative to the device's lowest position byte, so 200, 204 and 300
    // become 0, 4 and 100.
    EXPECT_EQ(test::read_text(profiles / "meter.csv"),
              "\xEF\xBB\xBFlink,enable,port,start_test,len_test,hex,value_test,start_byte,number_bytes,on_change,"
              "on_cmd,on_timer,time_ms,position_byte,mnemonic\r\n"
              "uplink,Y,2,,,N,,0,4,,,,,0,\r\n"
              "uplink,Y,2,,,N,,0,2,,,,,4,\r\n"
              "downlink,Y,3,,,,,0,2,N,N,N,,100,\r\n");
    // The dialog asked about "meter" alone: replacing meter.csv is asked here, No by default.
    const std::string saved = test::read_text(profiles / "meter.csv");
    FileDialog::queue_answer(to_qstring(profiles / "meter"), 0);
    window->Save_Rules_Profile(1);
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].kind, MessageBox::Kind::Question);
    EXPECT_EQ(MessageBox::shown()[0].text.toStdString(),
              (profiles / "meter.csv").string() + " already exists. Do you want to replace it?");
    // The file still holds the first save, so the question's default answer kept it.
    EXPECT_EQ(test::read_text(profiles / "meter.csv"), saved);
    MessageBox::clear();

    // This name already has its extension and is read as the profile to apply. The when_modal
    // callback handles the placement dialog that Apply_Profile opens.
    FileDialog::queue_answer(to_qstring(profiles / "meter.csv"));
    bool previewed = false;
    test::when_modal([&] {
        RulePlacementDialog* d = placement_dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->L_Source->text(), "Profile meter.csv");
        EXPECT_FALSE(d->CB_Keep->isChecked());
        d->RB_From_Position->click();
        // The profile spans bytes 0 to 101 (a 2-byte downlink at 100), so each target device gets
        // a 102-byte block.
        EXPECT_EQ(d->SE_Stride->value(), 102);
        d->SE_Start->setValue(1500);
        // The first target, device 7, would run from 1500 to 1601, which is past 1536 bytes. The
        // refusal names it and OK stays disabled.
        EXPECT_FALSE(d->Btn_OK->isEnabled());
        EXPECT_EQ(d->L_Refusal->text(), "Nothing changes: Device 7: the block of 102 bytes from Position Byte 1500 "
                                        "runs past the end of the memory (1536 bytes)");
        // From 500, device 7 gets 500, 504 and 600. Device 8 comes one stride later with 602, 606
        // and 702, which is preview row 1 (bytes 602 to 607).
        d->SE_Start->setValue(500);
        EXPECT_EQ(d->SG_Preview->item(1, 3)->text(), "Bytes 602 to 607, rules: 2");
        previewed = true;
        QTest::mouseClick(d->Btn_OK, Qt::LeftButton);
    });
    // Device numbers are 1-based, so devices 7 and 8 are DeviceList indices 6 and 7.
    window->Apply_Profile({7, 8});
    ASSERT_TRUE(previewed);
    EXPECT_EQ(positions(window->DeviceList()[6].UpLinkRules), std::vector<int>({500, 504}));
    EXPECT_EQ(positions(window->DeviceList()[6].DownLinkRules), std::vector<int>({600}));
    EXPECT_EQ(positions(window->DeviceList()[7].UpLinkRules), std::vector<int>({602, 606}));
    EXPECT_EQ(positions(window->DeviceList()[7].DownLinkRules), std::vector<int>({702}));

    // Devices that have rules keep them unless the user chooses to replace them.
    FileDialog::queue_answer(to_qstring(profiles / "meter.csv"));
    test::when_modal([&] {
        RulePlacementDialog* d = placement_dialog();
        ASSERT_NE(d, nullptr);
        // Device 7 now has rules, so the dialog opens with CB_Keep checked. Cancel leaves its
        // rules at 500 and 504.
        EXPECT_TRUE(d->CB_Keep->isChecked());
        QTest::mouseClick(d->Btn_Cancel, Qt::LeftButton);
    });
    window->Apply_Profile({7});
    EXPECT_EQ(positions(window->DeviceList()[6].UpLinkRules), std::vector<int>({500, 504}));
}

} // namespace tessera::gui
