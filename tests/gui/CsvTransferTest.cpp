// Import… and Export… in the S7comm and LoRaWAN windows: the file dialog, the preview with its counts and refused
// rows, nothing changed before Import is pressed, and the exported file.
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

#include "GuiTestSupport.h"
#include "core/lorawan/LoRaWAN_Csv.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"
#include "core/s7/S7Csv.h"
#include "gui/common/CsvTransfer.h"
#include "gui/common/FileDialog.h"
#include "gui/common/GuiContext.h"
#include "core/lorawan/LoRaWAN_Tables.h"
#include "gui/common/RuleTableView.h"
#include "gui/lorawan/TFLoRaWAN_Gateway.h"
#include "gui/s7/TFS7_Protocol_Set_Access.h"

namespace tessera::gui {
namespace {

namespace fs = std::filesystem;
// CSV fixtures are read from the csv folder under TESSERA_TEST_DATA_DIR.
const fs::path Data = fs::path(TESSERA_TEST_DATA_DIR) / "csv";

// Turns a path into the QString form that FileDialog::queue_answer takes, through path::string().
QString q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Yields null when no modal widget is active or the active one is not an import preview, which the
// callers catch with ASSERT_NE.
CsvImportDialog* preview() {
    return qobject_cast<CsvImportDialog*>(QApplication::activeModalWidget());
}

// Returns the refused-row messages in the order the preview lists them.
QStringList refused_lines(const CsvImportDialog* d) {
    QStringList lines;
    for (int i = 0; i < d->LB_Refused->count(); ++i)
        lines << d->LB_Refused->item(i)->text();
    return lines;
}

// A real mouse press and release rather than click(): a disabled button gets no mouse events, so
// clicking it does nothing, as in ReplacingByAFileOfRefusedRowsCannotBeImported.
void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// A radio button reacts only on its circle and caption, at its left end.
void click(QRadioButton* button) {
    // 8 pixels in from the left edge at half the height lands on the circle.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Window, ctx and dir come from EditingWindowTest.
class S7CsvTest : public test::EditingWindowTest<TFS7_Protocol_Set_Access> {
protected:
    void open() {
        window->show();
        // Waits until the window is exposed, so the mouse clicks below land on visible widgets.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // A reference into the window's current tables, so calls after an import see its rows.
    const RuleGrid& read() { return window->tables().read; }
};

TEST_F(S7CsvTest, ImportPreviewsAndChangesNothingUntilConfirmed) {
    S7Tables tables;
    const std::vector<std::string> rule{"Y", "192.168.1.10", "102", "S71200", "0", "1", "Word", "", "DB", "1",
                                        "Inputs (I)", "0", "0", "1000", "100", "0", "N", "N", "first"};
    // Table columns start at 1 here, so rule[0] goes to column 1 and rule[18], "first", to column
    // 19.
    for (size_t c = 0; c < rule.size(); ++c)
        tables.read.set_text(1, static_cast<int>(c) + 1, rule[c]);
    // Saved before open() so the window loads row 1 from the file.
    save_s7_protocol(tables, ctx.app.File_S7_Protocol);
    open();

    // The next file dialog answers with this path instead of asking.
    FileDialog::queue_answer(q(Data / "s7_read_tags.csv"));
    bool checked = false;
    test::when_modal([&] {
        CsvImportDialog* d = preview();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->L_Table->text(), "Table: S7comm Read");
        EXPECT_EQ(d->L_File->text(), "File: s7_read_tags.csv");
        EXPECT_EQ(d->L_Added->text(), "Rows to add: 2");
        EXPECT_EQ(d->L_Refused->text(), "Rows refused: 3");
        EXPECT_EQ(refused_lines(d),
                  (QStringList{"Line 3: Error row 3!! [S7 Protocol Read] String Length must be between 1 and 250",
                               "Line 5: Error row 4!! [S7comm Read] PLC Address must be a valid TCP IP Address (Ex. "
                               "192.168.1.125)",
                               "Line 6: Error row 4!! [S7comm Read] Poll Time must be between 1 and 100000000"}));
        click(d->RB_Replace);
        EXPECT_EQ(refused_lines(d).value(0),
                  "Line 3: Error row 2!! [S7 Protocol Read] String Length must be between 1 and 250");
        // The window's own table is still untouched while the preview is open.
        EXPECT_EQ(read().text(2, S7_PLC_Address), "") << "nothing changes before Import";
        click(d->RB_Append);
        // Cancel throws the previewed rows away, whichever mode was chosen last.
        click(d->Btn_Cancel);
        checked = true;
    });
    click(window->Btn_Import);
    ASSERT_TRUE(checked);
    EXPECT_EQ(read().text(2, S7_PLC_Address), "");

    FileDialog::queue_answer(q(Data / "s7_read_tags.csv"));
    test::when_modal([&] { click(preview()->Btn_Import); });
    click(window->Btn_Import);
    // Row 1 keeps "first", so the two accepted file rows went in after it as rows 2 and 3.
    EXPECT_EQ(read().text(1, 19), "first");
    // The semicolon inside the quoted field stays part of the text.
    EXPECT_EQ(read().text(2, 19), "Level; tank 1");
    EXPECT_EQ(read().text(3, S7_PLC_Address), "10.0.0.1");
    // The view's model counts rows from 0, so its row 1 is table row 2.
    EXPECT_EQ(window->ACG_S7_Read->rule_model()->index(1, 19).data().toString(), "Level; tank 1");
    click(window->Btn_OK);
    S7Tables saved;
    load_s7_protocol(ctx.app.File_S7_Protocol, saved);
    // After OK the saved file holds the original rule and both imported ones.
    EXPECT_EQ(s7_used_rows(saved.read), 3);
}

TEST_F(S7CsvTest, ExportWritesTheShownTableWithTheChosenDelimiter) {
    S7Tables tables;
    tables.write.set_text(1, S7_PLC_Address, "10.0.0.7");
    // The text holds ';', ',' and quotes, so the export has to quote it.
    tables.write.set_text(1, 21, "a;b, \"c\"");
    save_s7_protocol(tables, ctx.app.File_S7_Protocol);
    open();
    QTabBar* tabs = window->PC_S7_Protocol->tabBar();
    // Clicks the second tab so Export works on the write table.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(window->current_table(), window->ACG_S7_Write);

    // A name with no extension; with file type 1 the file comes out as the ',' form of
    // export_s7_csv, as checked below.
    FileDialog::queue_answer(q(fs::path(dir.path().toStdString()) / "tags"), 1);
    click(window->Btn_Export);
    const fs::path written = fs::path(dir.path().toStdString()) / "tags.csv";
    ASSERT_TRUE(fs::exists(written)) << "a name without extension gets the file type's";
    // The expected content is export_s7_csv applied to the window's tables with true and ','.
    EXPECT_EQ(test::read_text(written), export_s7_csv(window->tables(), true, ','));
    // The address is followed by the ',' delimiter.
    EXPECT_NE(test::read_text(written).find("10.0.0.7,"), std::string::npos);
    // Again under the name alone: tags.csv is replaced only when the user says so.
    FileDialog::queue_answer(q(fs::path(dir.path().toStdString()) / "tags"), 0);
    click(window->Btn_Export);
    // Exactly one message, the question about replacing tags.csv.
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].text.toStdString(),
              written.string() + " already exists. Do you want to replace it?");
    // The file still equals the earlier export after the question.
    EXPECT_EQ(test::read_text(written), export_s7_csv(window->tables(), true, ','));
    // Cleared so the next check sees only what the third export does.
    MessageBox::clear();

    // No answer is queued for this dialog.
    click(window->Btn_Export); // cancelled in the file dialog: nothing happens
    EXPECT_TRUE(MessageBox::shown().empty());
}

TEST_F(S7CsvTest, TagListTakesTheCompilersValuesForItsMissingColumnsAndUndoTakesItBack) {
    open();
    FileDialog::queue_answer(q(Data / "s7_db_tags.csv"));
    bool checked = false;
    test::when_modal([&] {
        CsvImportDialog* d = preview();
        ASSERT_NE(d, nullptr);
        // Rule tables take no start address, so the field stays hidden.
        EXPECT_FALSE(d->E_Address_From->isVisible()) << "rules get no addresses";
        QStringList columns;
        for (int i = 0; i < d->LB_Columns->count(); ++i)
            columns << d->LB_Columns->item(i)->text();
        // A column missing from the file is filled in every row with a value the preview names.
        EXPECT_TRUE(columns.contains("PLC Area is not in the file: every row takes \"Direct peripheral access (P)\""));
        EXPECT_TRUE(columns.contains("PLC Bit is not in the file: every row takes \"0\""));
        // Column 3 shows the matching entry of the column's list rather than the text in the file.
        EXPECT_EQ(d->TW_First_Rows->item(0, 3)->text(), "S71500") << "the list's entry, not the file's text";
        EXPECT_EQ(refused_lines(d).value(0), "Line 4: Column Data Type: \"Float\" is not one of the column's entries");
        click(d->Btn_Import);
        checked = true;
    });
    click(window->Btn_Import);
    ASSERT_TRUE(checked);
    // The filled-in default reaches the table.
    EXPECT_EQ(read().text(1, S7_PLC_Area), "Direct peripheral access (P)");
    EXPECT_EQ(read().text(2, S7_Data_Type), "DInt");
    window->activateWindow();
    // The window is activated again after the dialog so the key press reaches the table.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // One Ctrl+Z on the read table takes back the whole import, so row 1 loses its address again.
    QTest::keyClick(window->ACG_S7_Read, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(read().text(1, S7_PLC_Address), "");
    // Model row 0 is table row 1; the view shows the undo as well.
    EXPECT_EQ(window->ACG_S7_Read->rule_model()->index(0, S7_PLC_Address).data().toString(), "");
}

class LoRaWANCsvTest : public test::EditingWindowTest<TFLoRaWAN_Gateway> {};

TEST_F(LoRaWANCsvTest, RulesImportIntoTheTableLastEntered) {
    LoRaWANDeviceList list;
    // Two devices whose EUIs differ only in the last digit, 0 and 1.
    for (int i = 0; i < 2; ++i) {
        TDeviceLoRa& d = list[i];
        d.FDeviceEUI = "0004A30B001C053" + std::to_string(i);
        d.FJoinEUI = "0004A30B00000000";
        d.FActMethod = Act_Meth_OTAA;
        d.FAppKey = "2B96DC16D895EAC5D16AA9E46EF442DD";
        d.FDevAdd = "26011F01";
        d.FDiagTimeOut = "0";
    }
    save_lorawan_gateway(ctx.app.File_LoRaWAN_Gateway, list);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    RuleTableView* uplink = window->ACG_LoRaWAN_Uplink;
    // Clicking a cell of the uplink table makes it the last grid entered, which decides where
    // Import goes.
    QTest::mouseClick(uplink->viewport(), Qt::LeftButton, {},
                      uplink->visualRect(uplink->rule_model()->index(0, 2)).center());
    ASSERT_EQ(window->Last_Grid(), TFLoRaWAN_Gateway::Grid_Uplink);

    FileDialog::queue_answer(q(Data / "uplink_rules.csv"));
    bool checked = false;
    test::when_modal([&] {
        CsvImportDialog* d = preview();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->L_Table->text(), "Table: Uplink Rules");
        EXPECT_EQ(d->L_Added->text(), "Rows to add: 2");
        EXPECT_EQ(refused_lines(d).value(1), "Line 5: No device with Device EUI 0004A30B001C0599 in the table");
        click(d->Btn_Import);
        checked = true;
    });
    click(window->Btn_Import);
    ASSERT_TRUE(checked);
    // Device row 1 is selected: its table shows the two rules that went in.
    EXPECT_EQ(uplink->rule_model()->index(0, 2).data(Qt::EditRole).toString(), "10");
    EXPECT_EQ(uplink->rule_model()->index(1, 2).data(Qt::EditRole).toString(), "70000");
    // Only two rules arrived; the third row stays empty.
    EXPECT_EQ(uplink->rule_model()->index(2, 2).data(Qt::EditRole).toString(), "");
    click(window->Btn_OK);
    LoRaWANDeviceList saved;
    load_lorawan_gateway(ctx.app.File_LoRaWAN_Gateway, true, saved);
    // The saved device 0 holds the two imported rules.
    EXPECT_EQ(saved[0].UpLinkRules.size(), 2u);
    EXPECT_EQ(saved[0].UpLinkRules[0].FValueTest, "0a0b");
}

// Takes a 1-based row like the tables and reads model row row-1, as the stored edit text.
QString cell_text(RuleTableView* view, int row, int col) {
    return view->rule_model()->index(row - 1, col).data(Qt::EditRole).toString();
}

// Ctrl+Z (with Shift: redo) where the keyboard focus is, as the user presses it.
void press_undo(Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, modifiers);
    // Lets the events the key press caused be handled before the caller checks the table.
    QCoreApplication::processEvents();
}

TEST_F(LoRaWANCsvTest, NetworkServerExportGetsAddressesShownInThePreviewAndUndoTakesItBack) {
    LoRaWANDeviceList list;
    TDeviceLoRa& first = list[0];
    first.FDeviceEUI = "0004A30B001C0001";
    first.FJoinEUI = "0004A30B00000000";
    first.FActMethod = Act_Meth_OTAA;
    first.FAppKey = "2B96DC16D895EAC5D16AA9E46EF442DD";
    // The existing device already holds 00000100, an address the assignment must pass over.
    first.FDevAdd = "00000100";
    first.FDiagTimeOut = "0";
    save_lorawan_gateway(ctx.app.File_LoRaWAN_Gateway, list);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    RuleTableView* devices = window->ASG_LoRaWAN_Device_List;
    // With no click at all the device table is the last grid, so the import goes there.
    ASSERT_EQ(window->Last_Grid(), TFLoRaWAN_Gateway::Grid_Devices);

    FileDialog::queue_answer(q(Data / "network_server_otaa.csv"));
    bool checked = false;
    test::when_modal([&] {
        CsvImportDialog* d = preview();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->E_Address_From->isVisible());
        // The start address offered is 00000001.
        EXPECT_EQ(d->E_Address_From->text(), "00000001");
        EXPECT_EQ(d->L_Added->text(), "Rows to add: 4");
        EXPECT_EQ(refused_lines(d), QStringList{"Line 6: Error Device 6!! No value in column dev_addr"});
        QStringList columns;
        for (int i = 0; i < d->LB_Columns->count(); ++i)
            columns << d->LB_Columns->item(i)->text();
        EXPECT_TRUE(columns.contains("Column \"join_eui\" of the file goes into Join EUI"));
        EXPECT_TRUE(columns.contains("Column \"frequency_plan_id\" of the file is ignored"));
        EXPECT_TRUE(columns.contains("Column \"supports_class_c\" of the file goes into Class"));
        EXPECT_TRUE(columns.contains("Diag. TimeOut is not in the file: every row takes \"0\""));

        // The start address typed anew: the preview follows, clear of the table's 00000100.
        d->E_Address_From->selectAll();
        // Typing "ff" over the selected text restarts numbering there: 000000FF, then 00000100,
        // which device 1 holds, is skipped for 00000101.
        QTest::keyClicks(d->E_Address_From, "ff");
        EXPECT_EQ(d->TW_First_Rows->horizontalHeaderItem(8)->text(), "Device Address");
        EXPECT_EQ(d->TW_First_Rows->item(0, 8)->text(), "000000FF");
        EXPECT_EQ(d->TW_First_Rows->item(1, 8)->text(), "00000101");
        EXPECT_EQ(d->TW_First_Rows->item(1, 9)->text(), "C");
        // Three notes for four rows: one row brings its own address, 00000002, and gets none
        // assigned.
        ASSERT_EQ(d->LB_Notes->count(), 3);
        EXPECT_EQ(d->LB_Notes->item(0)->text(),
                  "Line 2: Device 2 (Device EUI 70b3d57ed0001a01) gets the device address 000000FF (assigned)");
        EXPECT_FALSE(d->L_Nothing->isVisible());
        click(d->Btn_Import);
        checked = true;
    });
    click(window->Btn_Import);
    ASSERT_TRUE(checked);
    // Row 1 is the existing device, rows 2 to 5 the imported ones with 00000102 after 00000101,
    // and row 6 stays empty.
    const QStringList addresses{"00000100", "000000FF", "00000101", "00000002", "00000102", ""};
    for (int row = 1; row <= addresses.size(); ++row)
        EXPECT_EQ(cell_text(devices, row, dev_col::DevAdd), addresses[row - 1]) << row;
    // DeviceList() counts from 0, so index 2 is table row 3, whose file row had supports_class_c.
    EXPECT_EQ(window->DeviceList()[2].FClassLoRa, "C");

    // One step takes the whole import back, and brings it again.
    // The offscreen platform gives the window back no activation of its own after a modal dialog or a menu.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Clicking a device cell puts the keyboard focus into the device table for press_undo.
    QTest::mouseClick(devices->viewport(), Qt::LeftButton, {},
                      devices->visualRect(devices->rule_model()->index(0, dev_col::DeviceName)).center());
    // One undo removes all four imported rows and leaves device 1 exactly as saved.
    press_undo();
    EXPECT_EQ(cell_text(devices, 2, dev_col::DeviceEUI), "");
    EXPECT_EQ(window->DeviceList()[1].FDeviceEUI, "");
    EXPECT_EQ(window->DeviceList()[0], list[0]);
    // Ctrl+Shift+Z brings the whole import back in one step.
    press_undo(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(cell_text(devices, 2, dev_col::DevAdd), "000000FF");
    click(window->Btn_OK);
    LoRaWANDeviceList saved;
    load_lorawan_gateway(ctx.app.File_LoRaWAN_Gateway, true, saved);
    // Index 4 is table row 5, the last assigned address.
    EXPECT_EQ(saved[4].FDevAdd, "00000102");
}

TEST_F(LoRaWANCsvTest, ReplacingByAFileOfRefusedRowsCannotBeImported) {
    LoRaWANDeviceList list;
    list[0].FDeviceEUI = "0004A30B001C0001";
    save_lorawan_gateway(ctx.app.File_LoRaWAN_Gateway, list);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const fs::path file = fs::path(dir.path().toStdString()) / "refused.csv";
    // One row, with an activation value of XYZ, which the preview refuses.
    test::write_text(file, "dev_eui;activation\n0004A30B001C0002;XYZ\n");
    FileDialog::queue_answer(q(file));
    bool checked = false;
    test::when_modal([&] {
        CsvImportDialog* d = preview();
        ASSERT_NE(d, nullptr);
        // With Replace and no accepted row, Import is disabled and L_Nothing says why.
        click(d->RB_Replace);
        EXPECT_FALSE(d->Btn_Import->isEnabled());
        EXPECT_TRUE(d->L_Nothing->isVisible());
        EXPECT_EQ(d->L_Nothing->text(), "No row to import: the table is left as it is");
        // The click on the disabled button has no effect, so row 1 keeps its EUI.
        click(d->Btn_Import);
        checked = true;
    });
    click(window->Btn_Import);
    ASSERT_TRUE(checked);
    EXPECT_EQ(window->DeviceList()[0].FDeviceEUI, "0004A30B001C0001");
}

TEST_F(LoRaWANCsvTest, AssignedAddressesFillTheSelectedEmptyCellsAsOneStep) {
    LoRaWANDeviceList list;
    for (int i = 0; i < 3; ++i) {
        // Three OTAA devices; only the second gets an address, 00000001.
        list[i].FDeviceEUI = "0004A30B001C000" + std::to_string(i + 1);
        list[i].FActMethod = Act_Meth_OTAA;
    }
    list[1].FDevAdd = "00000001";
    save_lorawan_gateway(ctx.app.File_LoRaWAN_Gateway, list);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    RuleTableView* devices = window->ASG_LoRaWAN_Device_List;
    const QRect top = devices->visualRect(devices->rule_model()->index(0, dev_col::DevAdd));
    const QRect bottom = devices->visualRect(devices->rule_model()->index(2, dev_col::DevAdd));
    QTest::mouseClick(devices->viewport(), Qt::LeftButton, {}, top.center());
    // Shift-clicking the third row selects the DevAdd cells of rows 1 to 3.
    QTest::mouseClick(devices->viewport(), Qt::LeftButton, Qt::ShiftModifier, bottom.center());
    // Queued before the event, because sending it opens the menu and returns only once the menu is
    // closed.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* assign = menu->findChild<QAction*>("MI_Assign_Addresses");
        ASSERT_NE(assign, nullptr);
        EXPECT_TRUE(assign->isEnabled());
        assign->trigger();
        menu->close();
    });
    // A mouse context-menu event on the bottom cell, with its global position mapped from the
    // viewport.
    QContextMenuEvent event(QContextMenuEvent::Mouse, bottom.center(),
                            devices->viewport()->mapToGlobal(bottom.center()));
    QApplication::sendEvent(devices->viewport(), &event);
    // The empty cells get the free addresses in row order, 00000002 and 00000003, skipping
    // 00000001, which row 2 keeps.
    EXPECT_EQ(cell_text(devices, 1, dev_col::DevAdd), "00000002");
    EXPECT_EQ(cell_text(devices, 2, dev_col::DevAdd), "00000001");
    EXPECT_EQ(cell_text(devices, 3, dev_col::DevAdd), "00000003");
    EXPECT_EQ(window->DeviceList()[2].FDevAdd, "00000003");
    // The offscreen platform gives the window back no activation of its own after a modal dialog or a menu.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Clicking back into the table gives it the keyboard focus for press_undo.
    QTest::mouseClick(devices->viewport(), Qt::LeftButton, {}, top.center());
    // One undo empties both assigned cells.
    press_undo();
    EXPECT_EQ(cell_text(devices, 1, dev_col::DevAdd), "");
    EXPECT_EQ(cell_text(devices, 3, dev_col::DevAdd), "");
}

} // namespace
} // namespace tessera::gui
