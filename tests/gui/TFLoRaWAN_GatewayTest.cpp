// The LoRaWAN gateway window driven through its widgets: key cells following the activation method, device
// rows moving with their rules, the rule lists' end rows, Cancel and reopen, the RX2 list of the RF band,
// end-node mode, the check before saving and files the tables cannot hold.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "GuiTestSupport.h"
#include "gui/common/FindBar.h"
#include "gui/common/MessageBox.h"
#include "gui/common/RuleTableView.h"
#include "core/compiler/BankUsage.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"
#include "core/lorawan/LoRaWAN_Tables.h"
#include "gui/lorawan/TFLoRaWAN_Gateway.h"
#include "gui/common/GuiContext.h"

namespace tessera::gui {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::write_text;

// Drives the LoRaWAN gateway window as a user would, through clicks, cell editors, buttons and
// keys, and checks both what the tables show and what ends up in the gateway file. Each test
// writes a starting file with save, and a ParGen file where the mode or band matters. It then
// calls open to show the window and let its load messages arrive, and acts through click, type and
// pick, which go through the real delegates. Answers to message boxes are queued with
// MessageBox::queue_answer before the action that asks, and MessageBox::shown records each box in
// order. Results are read back with load_lorawan_gateway or compared with the file text taken
// before opening.
constexpr const char* Key_A = "000102030405060708090A0B0C0D0E0F";
constexpr const char* Key_B = "F0E0D0C0B0A090807060504030201000";

// Builds an ABP device with both session keys set and no AppKey. The address is "260" followed by
// the last five characters of the EUI, so "0011223344556670" gives "26056670". The EUI must have
// at least five characters, or substr throws std::out_of_range.
TDeviceLoRa abp_device(const std::string& eui, const std::string& name) {
    TDeviceLoRa d;
    d.FDeviceEUI = eui;
    d.FJoinEUI = "8899AABBCCDDEEFF";
    d.FDeviceName = name;
    d.FActMethod = Act_Meth_ABP;
    d.FNetSessKey = Key_A;
    d.FAppSessKey = Key_B;
    d.FDevAdd = "260" + eui.substr(eui.size() - 5); // an address of its own
    d.FClassLoRa = "A";
    d.FDiagTimeOut = "60000";
    d.FMnemonic = name;
    return d;
}

// A rule with the given port and mnemonic whose bit fields hold the texts "0", "2" and "0". The
// fields are strings, as the tables hold them, so a test can later set any of them to an empty or
// out-of-range text.
TRuleLoRa rule(const std::string& port, const std::string& mnemonic) {
    TRuleLoRa r;
    r.FPort = port;
    r.FStartBit = "0";
    r.FNumBits = "2";
    r.FPosBit = "0";
    r.FMnemonic = mnemonic;
    return r;
}

// Devices A, B, C, each with one uplink and one downlink rule named after it.
LoRaWANDeviceList three_devices() {
    LoRaWANDeviceList list;
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        // Appending 70, 71 and 72 to the 14-character prefix gives three distinct 16-character
        // EUIs, ending in "70", "71" and "72".
        list[i] = abp_device("00112233445566" + std::to_string(70 + i), names[i]);
        list[i].UpLinkRules.push_back(rule("10", std::string("up ") + names[i]));
        list[i].UpLinkRules.back().FPosBit = std::to_string(2 * i); // bytes of its own
        list[i].DownLinkRules.push_back(rule("20", std::string("down ") + names[i]));
    }
    return list;
}

// Fixture on EditingWindowTest, whose ctx, window and dir it uses. Its helpers address cells by
// 1-based row, the way the window's messages number them, and every action ends with processEvents
// so that queued signals and message boxes have run before the next check.
class TFLoRaWAN_GatewayTest : public test::EditingWindowTest<TFLoRaWAN_Gateway> {
protected:
    fs::path file() const { return ctx.app.File_LoRaWAN_Gateway; }
    void save(const LoRaWANDeviceList& list) { save_lorawan_gateway(file(), list); }
    // Writes a ParGen file holding only the mode and the RF band. The window reads it when opened,
    // so this must come before open().
    void write_par_gen(const std::string& mode, const std::string& band) {
        write_text(ctx.app.File_ParGen, "<ParGen><LoRaWAN_Mode>" + mode + "</LoRaWAN_Mode><LoRaWAN_RF_Band>" + band +
                                            "</LoRaWAN_RF_Band></ParGen>");
    }

    // Shows the window as the main window does and lets it settle, its load messages included.
    void open() {
        window->show();
        // This ASSERT only leaves open() itself; a test that calls open() goes on after a failure
        // here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Load warnings and errors are posted while the window settles, so this is what lets
        // MessageBox::shown() hold them before the test looks.
        QCoreApplication::processEvents();
    }

    RuleTableView* devices() const { return window->ASG_LoRaWAN_Device_List; }
    RuleTableView* uplink() const { return window->ACG_LoRaWAN_Uplink; }
    RuleTableView* downlink() const { return window->ACG_LoRaWAN_Downlink; }
    // Converts the 1-based row of the helpers to the model's 0-based index: row 1 is index(0,
    // col).
    static QModelIndex cell(RuleTableView* view, int row, int col) { return view->rule_model()->index(row - 1, col); }
    static QString text(RuleTableView* view, int row, int col) {
        // EditRole gives the stored text of the cell, which is what the tests compare with the
        // saved fields.
        return cell(view, row, col).data(Qt::EditRole).toString();
    }
    // Reads the model's flags, so a cell's read-only state can be checked without opening an
    // editor.
    static bool editable(RuleTableView* view, int row, int col) {
        return cell(view, row, col).flags().testFlag(Qt::ItemIsEditable);
    }

    // A click into a cell, as the user selects a row or enters a table. A click on the current cell would
    // open its editor, so there the table only takes the focus; a drop-down opens on the click.
    void click(RuleTableView* view, int row, int col) {
        const QModelIndex index = cell(view, row, col);
        if (view->currentIndex() == index) {
            view->setFocus(Qt::MouseFocusReason);
        } else {
            // Scrolls first so that the cell's visualRect lies inside the viewport. A cell out of
            // view has a rectangle the click would miss.
            view->scrollTo(index);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        }
        QCoreApplication::processEvents();
        // Fails the calling test's step if the click did not land in the table, for example when a
        // message box took the focus.
        ASSERT_TRUE(view->has_focus_within());
    }
    // Types `value` into a cell through its editor and confirms it with Enter.
    void type(RuleTableView* view, int row, int col, const QString& value) {
        click(view, row, col);
        // edit() opens the editor directly, which is needed when click() found the cell already
        // current and only took the focus.
        view->edit(cell(view, row, col));
        // open_editor() returns whatever editor the delegate has open. The cast gives nullptr when
        // the cell opens a drop-down instead of a line edit.
        auto* editor = qobject_cast<QLineEdit*>(view->delegate()->open_editor());
        ASSERT_NE(editor, nullptr);
        editor->setText(value);
        // Enter commits through the delegate, as a user's confirmation would, so the window's
        // change handling runs.
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Picks `entry` in a drop-down cell as the user would.
    void pick(RuleTableView* view, int row, int col, const QString& entry) {
        click(view, row, col);
        view->edit(cell(view, row, col));
        auto* combo = qobject_cast<QComboBox*>(view->delegate()->open_editor());
        ASSERT_NE(combo, nullptr);
        // Closes the list the click opened, so that the entry can be set without an open popup
        // grabbing input.
        combo->hidePopup();
        const int at = combo->findText(entry);
        // findText gives -1 when the entry is not in the list, and the message names the missing
        // entry.
        ASSERT_GE(at, 0) << entry.toStdString();
        combo->setCurrentIndex(at);
        // No Enter is sent to a combo, so the open editor is committed explicitly to write the
        // choice into the model.
        view->commit_open_editor();
        QCoreApplication::processEvents();
    }
    void press(QPushButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
};

TEST_F(TFLoRaWAN_GatewayTest, OtaaMakesTheSessionKeyCellsReadOnlyAndKeepsAndSavesTheirTexts) {
    LoRaWANDeviceList list;
    list[0] = abp_device("0011223344556677", "A");
    save(list);
    open();
    // In an ABP row the session keys are editable and the AppKey is not.
    EXPECT_TRUE(editable(devices(), 1, dev_col::NetSessKey));
    EXPECT_TRUE(editable(devices(), 1, dev_col::AppSessKey));
    EXPECT_FALSE(editable(devices(), 1, dev_col::AppKey));
    // An unused row has no method, so it starts like ABP.
    EXPECT_FALSE(editable(devices(), 2, dev_col::AppKey));

    // Choosing OTAA swaps which key cells are editable but keeps the texts already in them; the
    // saved file below still carries the ABP session keys.
    pick(devices(), 1, dev_col::ActMethod, Act_Meth_OTAA);
    EXPECT_FALSE(editable(devices(), 1, dev_col::NetSessKey));
    EXPECT_FALSE(editable(devices(), 1, dev_col::AppSessKey));
    EXPECT_TRUE(editable(devices(), 1, dev_col::AppKey));
    EXPECT_EQ(text(devices(), 1, dev_col::NetSessKey), Key_A);
    // The AppKey can be typed now that OTAA made it editable.
    type(devices(), 1, dev_col::AppKey, Key_B);

    // A pasted row keeps its read-only cells until a method is chosen in it.
    press(window->Btn_CopyRow);
    // Row 2 becomes the paste target.
    click(devices(), 2, dev_col::DeviceEUI);
    press(window->Btn_PasteRow);
    EXPECT_EQ(text(devices(), 2, dev_col::ActMethod), Act_Meth_OTAA);
    EXPECT_TRUE(editable(devices(), 2, dev_col::NetSessKey));
    EXPECT_FALSE(editable(devices(), 2, dev_col::AppKey));
    // A distinct EUI for the pasted row, so the check on OK does not stop with the duplicate-EUI
    // question.
    type(devices(), 2, dev_col::DeviceEUI, "0011223344556678");

    press(window->Btn_OK);
    // The streamed text is only built when the expectation fails, which is when front() has an
    // element to read.
    EXPECT_TRUE(MessageBox::shown().empty()) << MessageBox::shown().front().text.toStdString();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    LoRaWANDeviceList saved;
    load_lorawan_gateway(file(), true, saved);
    // Row 2 saves the same as row 1 because the paste carried every text, its OTAA method and the
    // typed AppKey included.
    for (const int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(saved[i].FActMethod, Act_Meth_OTAA);
        EXPECT_EQ(saved[i].FNetSessKey, Key_A);
        EXPECT_EQ(saved[i].FAppSessKey, Key_B);
        EXPECT_EQ(saved[i].FAppKey, Key_B);
    }
}

TEST_F(TFLoRaWAN_GatewayTest, DeviceRowsMoveWithTheirRulesAndTheRuleTablesFollowTheSelectedRow) {
    save(three_devices());
    open();
    // Down moves from device A to device B, and both rule tables switch to B's rules.
    click(devices(), 1, dev_col::DeviceEUI);
    QTest::keyClick(devices(), Qt::Key_Down);
    EXPECT_EQ(text(uplink(), 1, up_col::Mnemonic), "up B");
    EXPECT_EQ(text(downlink(), 1, down_col::Mnemonic), "down B");

    // Inserting at row 2 pushes B down to row 3. The new row is empty but enabled, and the rule
    // tables show its empty rules.
    press(window->Btn_InsRow);
    EXPECT_EQ(text(devices(), 2, dev_col::DeviceEUI), "");
    EXPECT_TRUE(devices()->grid().checked(2, dev_col::Enable));
    EXPECT_EQ(text(uplink(), 1, up_col::Mnemonic), "");
    // DeviceList() is 0-based, so index 2 is row 3, where B now is, still holding its rule.
    EXPECT_EQ(window->DeviceList()[2].UpLinkRules.at(0).FMnemonic, "up B");
    click(devices(), 3, dev_col::DeviceName);
    EXPECT_EQ(text(uplink(), 1, up_col::Mnemonic), "up B");

    click(devices(), 2, dev_col::DeviceName);
    // No is queued before the press, so the delete question is answered No and every row stays
    // where it was.
    MessageBox::queue_answer(false);
    press(window->Btn_DelRow);
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].text, "Are you sure to delete the Row number 2 in Devices List Grid?");
    EXPECT_EQ(text(devices(), 3, dev_col::DeviceName), "B");

    // Yes this time: the empty row goes, and B comes back to row 2 with its rules.
    MessageBox::queue_answer(true);
    press(window->Btn_DelRow);
    EXPECT_EQ(text(devices(), 2, dev_col::DeviceName), "B");
    EXPECT_EQ(text(uplink(), 1, up_col::Mnemonic), "up B");
    // After a delete, row 1000 at the bottom is read-only in every column while its Enable box is
    // checked.
    for (int c = dev_col::Enable; c < dev_col::Count; ++c)
        EXPECT_TRUE(devices()->grid().read_only(1000, c)) << c;
    EXPECT_TRUE(devices()->grid().checked(1000, dev_col::Enable));

    click(devices(), 1, dev_col::DeviceName);
    MessageBox::queue_answer(true);
    // Deleting A moves B to row 1, and the rule tables show B's rules again.
    press(window->Btn_DelRow);
    EXPECT_EQ(text(downlink(), 1, down_col::Mnemonic), "down B");
    press(window->Btn_OK);
    ASSERT_EQ(window->result(), QDialog::Accepted);
    LoRaWANDeviceList saved;
    load_lorawan_gateway(file(), true, saved);
    // The file has B, then C with its own downlink rule, then a device with no EUI.
    EXPECT_EQ(saved[0].FDeviceName, "B");
    EXPECT_EQ(saved[0].UpLinkRules.at(0).FMnemonic, "up B");
    EXPECT_EQ(saved[1].DownLinkRules.at(0).FMnemonic, "down C");
    EXPECT_EQ(saved[2].FDeviceEUI, "");
}

TEST_F(TFLoRaWAN_GatewayTest, LeavingARuleTableTakesItsRowsUpToTheEndRowIntoTheSelectedDevice) {
    LoRaWANDeviceList list;
    list[0] = abp_device("0011223344556677", "A");
    list[1] = abp_device("0011223344556678", "B");
    save(list);
    open();
    // Device 2 is selected, so the rules typed below belong to B.
    click(devices(), 2, dev_col::DeviceName);

    // Uplink: a row with a Start Test but no Port still counts; a row with neither ends the list.
    const struct {
        int row, col;
        const char* value;
    } uplink_cells[] = {{1, up_col::Port, "1"},         {1, up_col::StartByte, "0"}, {1, up_col::NumberBytes, "4"},
                        {1, up_col::PositionByte, "0"}, {2, up_col::StartTest, "3"}, {4, up_col::Port, "9"}};
    // The uplink page is made current so that its table is visible and can take clicks.
    window->PC_LoRaWAN_Device_Rules_List->setCurrentWidget(window->TS_LoRaWAN_Uplink_Rules_List);
    for (const auto& c : uplink_cells)
        type(uplink(), c.row, c.col, c.value);
    // Leaving the table asks before the rows after the end row go; here they go.
    MessageBox::queue_answer(true);
    // Downlink: a row without a Port ends the list, whatever it holds.
    window->PC_LoRaWAN_Device_Rules_List->setCurrentWidget(window->TS_LoRaWAN_Downlink_Rules_List);
    // Row 1 is a full rule by port, row 2 has a mnemonic and no port and so ends the list, and row
    // 3 lies past that end.
    type(downlink(), 1, down_col::Port, "5");
    type(downlink(), 2, down_col::Mnemonic, "no port");
    type(downlink(), 3, down_col::Port, "6");
    // The last text is still in its editor when the device table is clicked.
    click(downlink(), 1, down_col::Mnemonic);
    // The editor is left open with an uncommitted text, to show that leaving the table still takes
    // that text.
    downlink()->edit(cell(downlink(), 1, down_col::Mnemonic));
    auto* editor = qobject_cast<QLineEdit*>(downlink()->delegate()->open_editor());
    ASSERT_NE(editor, nullptr);
    editor->setText("typed last");
    // The second Yes answers the downlink question, which the click into the device table brings
    // up.
    MessageBox::queue_answer(true);
    click(devices(), 1, dev_col::DeviceName);
    // The uplink question was asked when the page changed and the downlink one when the device
    // table was clicked, so they are shown in that order.
    EXPECT_EQ(shown(), (std::vector<QString>{
                           "Device 2, UpLink rule 4 holds data that will not be saved: the rules end at rule 3, which "
                           "has neither Port nor Start Test.",
                           "Device 2, DownLink rule 2 holds data that will not be saved: the rules end at rule 2, "
                           "which has no Port."}));

    // B keeps its rules up to the end row: two uplink rules, the second with only a Start Test,
    // and one downlink rule carrying the text that was still in its editor.
    const TDeviceLoRa& b = window->DeviceList()[1];
    ASSERT_EQ(b.UpLinkRules.size(), 2u);
    EXPECT_EQ(b.UpLinkRules[1].FPort, "");
    EXPECT_EQ(b.UpLinkRules[1].FStartTest, "3");
    ASSERT_EQ(b.DownLinkRules.size(), 1u);
    EXPECT_EQ(b.DownLinkRules[0].FMnemonic, "typed last");
    // Device A received nothing from the tables that were filled while B was selected.
    EXPECT_TRUE(window->DeviceList()[0].UpLinkRules.empty());
    EXPECT_EQ(text(uplink(), 1, up_col::Port), "");
    // Back on device 2, the rows after the end row are gone.
    click(devices(), 2, dev_col::DeviceName);
    EXPECT_EQ(text(uplink(), 2, up_col::StartTest), "3");
    EXPECT_EQ(text(uplink(), 4, up_col::Port), "");
    // Downlink row 3, past the end row, was dropped with the Yes answer.
    EXPECT_EQ(text(downlink(), 3, down_col::Port), "");

    MessageBox::clear();
    // A rule with only a Start Test counts for the list but fails the save check on its empty
    // Port. The error names device 2 and rule 2, and the window stays open.
    press(window->Btn_OK);
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].kind, MessageBox::Kind::Error);
    EXPECT_EQ(MessageBox::shown()[0].text, "Error Device 2, UpLink Rule 2!! Port must be between 0 and 65535");
    EXPECT_TRUE(window->isVisible());
}

TEST_F(TFLoRaWAN_GatewayTest, CancelWritesNothingAndTheNextOpeningShowsTheSavedFile) {
    save(three_devices());
    // The file text is kept so that Cancel can be shown to write nothing, byte for byte.
    const std::string before = read_text(file());
    open();
    type(devices(), 1, dev_col::DeviceName, "renamed");
    click(uplink(), 1, up_col::Mnemonic);
    MessageBox::queue_answer(true);
    // With Yes, deleting the uplink row empties device A's rule list in DeviceList() at once, not
    // only in the table.
    press(window->Btn_DelRow);
    EXPECT_TRUE(window->DeviceList()[0].UpLinkRules.empty());

    MessageBox::clear();
    // Yes answers the question whether to leave without saving, the only box shown after the
    // clear.
    MessageBox::queue_answer(true);
    press(window->Btn_Cancel);
    EXPECT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_EQ(read_text(file()), before);

    // The next opening reads the file again: the old name, A's rule and the device grid as the
    // last grid.
    open();
    EXPECT_EQ(text(devices(), 1, dev_col::DeviceName), "A");
    EXPECT_EQ(window->DeviceList()[0].UpLinkRules.size(), 1u);
    EXPECT_EQ(window->Last_Grid(), TFLoRaWAN_Gateway::Grid_Devices);
    // Copy flags start cleared at each opening.
    press(window->Btn_PasteRow);
    ASSERT_FALSE(MessageBox::shown().empty());
    EXPECT_EQ(MessageBox::shown().back().text, "Error!!! Copy a valid row before Paste it");
}

// The RX2 list depends on the RF band text. "US915" gives the 500 kHz list, while lowercase
// "us915" gives the same list as no ParGen file, so the band is matched by case. Every list ends
// with an empty entry.
TEST_F(TFLoRaWAN_GatewayTest, Rx2DropDownFollowsTheRfBandAndKeepsATextNotInTheList) {
    const struct {
        const char* band;
        QStringList entries;
    } cases[] = {
        {"US915", {"SF12BW500", "SF11BW500", "SF10BW500", "SF9BW500", "SF8BW500", "SF7BW500", ""}},
        {"us915", {"SF12BW125", "SF11BW125", "SF10BW125", "SF9BW125", "SF8BW125", "SF7BW125", "SF7BW250", ""}},
        {nullptr, {"SF12BW125", "SF11BW125", "SF10BW125", "SF9BW125", "SF8BW125", "SF7BW125", "SF7BW250", ""}},
    };
    LoRaWANDeviceList list;
    list[0] = abp_device("0011223344556677", "A");
    // "SF9BW125" is not in the US915 list. The saved file shows that the cell keeps it anyway.
    list[0].FRX2Datarate = "SF9BW125";
    save(list);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.band ? c.band : "no ParGen.xml");
        // fs::remove returns false when there is no file, so the third case simply opens without a
        // ParGen file.
        fs::remove(ctx.app.File_ParGen);
        if (c.band)
            write_par_gen("Gateway", c.band);
        open();
        click(devices(), 1, dev_col::RX2Datarate);
        devices()->edit(cell(devices(), 1, dev_col::RX2Datarate));
        auto* combo = qobject_cast<QComboBox*>(devices()->delegate()->open_editor());
        ASSERT_NE(combo, nullptr);
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        EXPECT_EQ(shown, c.entries);
        // OK is pressed without any change, and the RX2 text must come back unchanged for every
        // band.
        press(window->Btn_OK);
        ASSERT_EQ(window->result(), QDialog::Accepted);
        LoRaWANDeviceList saved;
        load_lorawan_gateway(file(), true, saved);
        EXPECT_EQ(saved[0].FRX2Datarate, "SF9BW125");
    }
}

TEST_F(TFLoRaWAN_GatewayTest, EndNodeModeWithoutAFileEditsAndSavesTheRulesOfDeviceOne) {
    // End Node mode, with no gateway file written by this test.
    write_par_gen("End Node", "EU868");
    open();
    EXPECT_FALSE(window->ModeMaster());
    // Both the device list panel and the splitter handle next to it are hidden, so only the rules
    // can be seen.
    EXPECT_FALSE(window->PLoRaWAN_Device_List->isVisible());
    EXPECT_FALSE(window->Splitter1->handle(1)->isVisible());
    QTabWidget* pages = window->PC_LoRaWAN_Device_Rules_List;
    // The first page holds the downlink table but carries the "Uplink Rules" title, and it is the
    // page shown.
    EXPECT_EQ(pages->widget(0), window->TS_LoRaWAN_Downlink_Rules_List);
    EXPECT_EQ(pages->tabText(0), "Uplink Rules");
    EXPECT_EQ(pages->tabText(1), "Downlink Rules");
    EXPECT_EQ(pages->currentIndex(), 0);

    // Without entering a table the row buttons work on the visible rule table, never on the hidden devices.
    const std::string device_row_1 = devices()->grid().text(1, dev_col::DeviceEUI);
    const std::pair<int, const char*> rule_cells[] = {{down_col::Port, "5"},
                                                      {down_col::StartByte, "0"},
                                                      {down_col::NumberBytes, "2"},
                                                      {down_col::PositionByte, "0"},
                                                      {down_col::Mnemonic, "sent"}};
    // setData on the model fills row 1 without focusing any table, so the buttons must find the
    // visible rule table on their own.
    for (const auto& [col, value] : rule_cells)
        downlink()->rule_model()->setData(cell(downlink(), 1, col), value);
    press(window->Btn_CopyRow);
    // Makes downlink row 2 current without giving the table focus; the paste goes there.
    downlink()->set_current_cell(2, down_col::Port);
    press(window->Btn_PasteRow);
    EXPECT_EQ(devices()->grid().text(1, dev_col::DeviceEUI), device_row_1);
    EXPECT_EQ(devices()->grid().text(2, dev_col::DeviceEUI), "");
    // The pasted copy gets NumberBytes 1, which the file stores as FNumBits.
    type(downlink(), 2, down_col::NumberBytes, "1");

    press(window->Btn_OK);
    EXPECT_TRUE(MessageBox::shown().empty()) << MessageBox::shown().front().text.toStdString();
    ASSERT_EQ(window->result(), QDialog::Accepted);
    LoRaWANDeviceList saved;
    const LoRaWANLoadResult result = load_lorawan_gateway(file(), true, saved);
    // Only one device is written, under End_Node_Device_EUI. Its two downlink rules are the typed
    // one and its pasted copy with its own bit count.
    EXPECT_EQ(result.devices_read, 1);
    EXPECT_EQ(saved[0].FDeviceEUI, End_Node_Device_EUI);
    EXPECT_TRUE(saved[0].UpLinkRules.empty());
    ASSERT_EQ(saved[0].DownLinkRules.size(), 2u);
    EXPECT_EQ(saved[0].DownLinkRules[1].FMnemonic, "sent");
    EXPECT_EQ(saved[0].DownLinkRules[1].FNumBits, "1");
}

TEST_F(TFLoRaWAN_GatewayTest, OnlyTheFirstFaultyDeviceIsReportedAndNothingIsWritten) {
    LoRaWANDeviceList list = three_devices();
    // Device 2's Join EUI has 15 characters and device 3's address has 7; both are faulty, but the
    // check stops at the first.
    list[1].FJoinEUI = "8899AABBCCDDEEF";
    list[2].FDevAdd = "26011BD";
    save(list);
    const std::string before = read_text(file());
    open();
    press(window->Btn_OK);
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].kind, MessageBox::Kind::Error);
    EXPECT_EQ(MessageBox::shown()[0].text, "Error Device 2!! Join EUI must have 8 bytes (16 characters)");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(read_text(file()), before);
    // The user is put on the faulty cell.
    EXPECT_EQ(window->focusWidget(), devices());
    EXPECT_EQ(devices()->currentIndex(), cell(devices(), 2, dev_col::JoinEUI));
}

TEST_F(TFLoRaWAN_GatewayTest, AFailedCheckPutsTheUserOnTheCellItNames) {
    struct Case {
        const char* name;
        std::function<void(LoRaWANDeviceList&)> edit;
        int table; // TFLoRaWAN_Gateway::Grid_*
        int device;
        int row;
        int col;
    };
    const Case cases[] = {
        {"device field", [](LoRaWANDeviceList& l) { l[2].FDevAdd = "26011BD"; }, TFLoRaWAN_Gateway::Grid_Devices, 3, 3,
         dev_col::DevAdd},
        {"uplink rule of device 2",
         [](LoRaWANDeviceList& l) {
             l[1].UpLinkRules.push_back(rule("11", "x"));
             l[1].UpLinkRules[1].FNumBits = "0";
         },
         TFLoRaWAN_Gateway::Grid_Uplink, 2, 2, up_col::NumberBytes},
        {"downlink rule of device 3", [](LoRaWANDeviceList& l) { l[2].DownLinkRules[0].FPort = "70000"; },
         TFLoRaWAN_Gateway::Grid_Downlink, 3, 1, down_col::Port},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoRaWANDeviceList list = three_devices();
        c.edit(list);
        save(list);
        MessageBox::clear();
        open();
        // Starts on device 1, so the check itself has to select the faulty device.
        click(devices(), 1, dev_col::DeviceEUI);
        press(window->Btn_OK);
        ASSERT_EQ(MessageBox::shown().size(), 1u);
        // Maps the Grid_* value of the case to the view it names.
        RuleTableView* view = c.table == TFLoRaWAN_Gateway::Grid_Devices ? devices()
                              : c.table == TFLoRaWAN_Gateway::Grid_Uplink ? uplink()
                                                                          : downlink();
        EXPECT_EQ(devices()->currentIndex().row() + 1, c.device);
        // For a rule fault, the page holding that rule table is made current, or the table would
        // not be visible.
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), view);
        EXPECT_EQ(view->currentIndex(), cell(view, c.row, c.col));
        // Closes the window so that the next case opens it on its own file.
        window->reject();
    }
}

TEST_F(TFLoRaWAN_GatewayTest, RulesTitleNamesTheSelectedDevice) {
    LoRaWANDeviceList list = three_devices();
    list[1].FDeviceName = "Door contact gate 2";
    list[2].FDeviceName = "";
    save(list);
    open();
    // The title is "Rules of device N – name" with a 1-based N, and the dash and name are left out
    // when the name is empty, as for device 3.
    EXPECT_EQ(window->LLoRaWAN_Rules_List_Title->text(), "Rules of device 1 – A");
    click(devices(), 2, dev_col::DeviceEUI);
    EXPECT_EQ(window->LLoRaWAN_Rules_List_Title->text(), "Rules of device 2 – Door contact gate 2");
    QTest::keyClick(devices(), Qt::Key_Down);
    EXPECT_EQ(window->LLoRaWAN_Rules_List_Title->text(), "Rules of device 3");
    // Naming the device in its row renames the title at once.
    type(devices(), 3, dev_col::DeviceName, "Boiler room");
    EXPECT_EQ(window->LLoRaWAN_Rules_List_Title->text(), "Rules of device 3 – Boiler room");
    // Both placeholders of the entry are filled in order, and the second gets the name even though
    // it reads %d.
    ctx.table.set(5535, "Regole del dispositivo %d – %d");
    // Set_Lang rebuilds the title at once from the current device.
    window->Set_Lang();
    EXPECT_EQ(window->LLoRaWAN_Rules_List_Title->text(), "Regole del dispositivo 3 – Boiler room");
}

TEST_F(TFLoRaWAN_GatewayTest, FindJumpsToTheNextDeviceMatchingEuiNameOrMnemonic) {
    LoRaWANDeviceList list = three_devices();
    // "pump" now matches device 1's name and both the name and the mnemonic of device 4, because
    // abp_device uses the name as the mnemonic. Device 1's mnemonic stays "A".
    list[0].FDeviceName = "Pump north";
    list[1].FMnemonic = "tank level";
    list[2].FDeviceEUI = "A0B1C2D3E4F50617";
    list[3] = abp_device("00000000000000AA", "Pump south");
    save(list);
    open();
    click(devices(), 1, dev_col::DeviceEUI);
    // Ctrl+F opens the find bar and puts the focus in its text field.
    QTest::keyClick(devices(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(window->P_Find->isVisible());
    ASSERT_TRUE(window->P_Find->E_Find->hasFocus());

    struct Step {
        const char* typed; // nullptr: F3 for the next match
        int row;
        int col;
    };
    // From row 1's EUI, "pump" first finds row 1's name. F3 goes on to row 4's name, then row 4's
    // mnemonic, then wraps back to row 1. "TANK" shows that case is ignored, and "e4f5" matches
    // inside an EUI.
    const Step steps[] = {
        {"pump", 1, dev_col::DeviceName}, {nullptr, 4, dev_col::DeviceName}, {nullptr, 4, dev_col::Mnemonic},
        {nullptr, 1, dev_col::DeviceName}, {"TANK", 2, dev_col::Mnemonic}, {"e4f5", 3, dev_col::DeviceEUI},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed ? step.typed : "F3");
        test::find(*window->P_Find, step.typed);
        EXPECT_EQ(devices()->currentIndex(), cell(devices(), step.row, step.col));
    }
    // The rules shown follow the found device; nothing found leaves the selection where it was.
    EXPECT_EQ(text(uplink(), 1, up_col::Mnemonic), "up C");
    window->P_Find->E_Find->setText("no such device");
    // A search with no match leaves the current cell on row 3's EUI and reports it in the result
    // label.
    QTest::keyClick(window->P_Find->E_Find, Qt::Key_F3);
    EXPECT_EQ(devices()->currentIndex(), cell(devices(), 3, dev_col::DeviceEUI));
    EXPECT_EQ(window->P_Find->L_Find_Result->text(), "Text not found");
    // Escape closes the bar, not the window, and the table has the focus again.
    QTest::keyClick(window->P_Find->E_Find, Qt::Key_Escape);
    EXPECT_FALSE(window->P_Find->isVisible());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(devices()->hasFocus());
}

// Hands out the bytes 0, 1, 2, ... so that every key shows where it came from.
class CountingSource : public RandomSource {
public:
    // Each call goes on from where the last one stopped, so successive keys use fresh bytes; next
    // wraps to 0 after 255.
    void fill(std::span<uint8_t> bytes) override {
        for (uint8_t& b : bytes)
            b = next++;
    }
    uint8_t next = 0;
};

TEST_F(TFLoRaWAN_GatewayTest, GeneratedKeysFillOnlyTheEditableKeyCellsOfTheChosenDevices) {
    LoRaWANDeviceList list = three_devices();
    list[0].FNetSessKey = list[0].FAppSessKey = "";
    list[1].FActMethod = Act_Meth_OTAA;
    save(list);
    CountingSource source;
    // The window draws its key bytes from this source. It lives on the test's stack, which lasts
    // as long as the window is used here.
    ctx.random = &source;
    open();

    // ABP device 1: both session keys, one after the other from the source; its read-only AppKey stays empty.
    window->Generate_Keys({1});
    EXPECT_TRUE(MessageBox::shown().empty());
    // Each key takes 16 bytes from the source and shows them as two uppercase hex digits each:
    // bytes 0 to 15 for the network key and 16 to 31 for the application key.
    EXPECT_EQ(text(devices(), 1, dev_col::NetSessKey), "000102030405060708090A0B0C0D0E0F");
    EXPECT_EQ(text(devices(), 1, dev_col::AppSessKey), "101112131415161718191A1B1C1D1E1F");
    EXPECT_EQ(text(devices(), 1, dev_col::AppKey), "");

    // OTAA device 2: only its AppKey; its session keys (read-only) keep their texts.
    window->Generate_Keys({2});
    // Device 2's AppKey takes bytes 32 to 47.
    EXPECT_EQ(text(devices(), 2, dev_col::AppKey), "20E944A6F321D02E10EFCD020546FEFA");
    EXPECT_EQ(text(devices(), 2, dev_col::NetSessKey), Key_A);

    // Keys already there are replaced only when the user agrees.
    MessageBox::queue_answer(false);
    window->Generate_Keys({1, 3});
    EXPECT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(text(devices(), 3, dev_col::NetSessKey), Key_A);
    MessageBox::queue_answer(true);
    window->Generate_Keys({3});
    // Device 3 gets bytes 48 to 63, right after device 2's. This shows that the refused call drew
    // no bytes from the source.
    EXPECT_EQ(text(devices(), 3, dev_col::NetSessKey), "303132333435363738393A3B3C3D3E3F");

    press(window->Btn_OK);
    const LoRaWANDeviceList saved = [this] {
        LoRaWANDeviceList l;
        load_lorawan_gateway(file(), true, l);
        return l;
    }();
    EXPECT_EQ(saved[0].FNetSessKey, "000102030405060708090A0B0C0D0E0F");
    EXPECT_EQ(saved[1].FAppKey, "20E944A6F321D02E10EFCD020546FEFA");
}

// No source is set in ctx, so the keys come from the system source. They can only be checked for
// form and for being different.
TEST_F(TFLoRaWAN_GatewayTest, KeyMenuOnAKeyCellUsesTheSystemSource) {
    LoRaWANDeviceList list = three_devices();
    list[0].FNetSessKey = list[0].FAppSessKey = "";
    save(list);
    open();
    click(devices(), 1, dev_col::NetSessKey);
    // The menu comes up on a right click into a key cell; its entry generates both session keys.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_GE(menu->actions().size(), 2);
        EXPECT_EQ(menu->actions()[0]->text(), "Generate Random Keys");
        EXPECT_TRUE(menu->actions()[0]->isEnabled());
        // The address entry is found by its object name, not by its place in the menu.
        const QAction* assign = menu->findChild<QAction*>("MI_Assign_Addresses");
        ASSERT_NE(assign, nullptr);
        EXPECT_EQ(assign->text(), "Assign Device Addresses");
        EXPECT_FALSE(assign->isEnabled()) << "the device has its address";
        menu->actions()[0]->trigger();
        // Closing the menu ends its loop, so sendEvent below returns and the test goes on.
        menu->close();
    });
    const QRect at = devices()->visualRect(cell(devices(), 1, dev_col::NetSessKey));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at.center(), devices()->viewport()->mapToGlobal(at.center()));
    QApplication::sendEvent(devices()->viewport(), &event);
    const QString first = text(devices(), 1, dev_col::NetSessKey);
    const QString second = text(devices(), 1, dev_col::AppSessKey);
    for (const QString& key : {first, second}) {
        EXPECT_EQ(key.size(), 32);
        // Each key is 32 uppercase hex digits, so 16 random bytes.
        EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(key).hasMatch()) << key.toStdString();
    }
    EXPECT_NE(first, second);
}

TEST_F(TFLoRaWAN_GatewayTest, DuplicateDeviceEuiIsAWarningThatNoLeadsToAndYesSavesAnyway) {
    save(three_devices());
    open();
    // Device 3 takes device 1's EUI, which is typed in the table, so the file still holds the
    // original list.
    type(devices(), 3, dev_col::DeviceEUI, QString::fromStdString(window->DeviceList()[0].FDeviceEUI));
    const std::string before = read_text(file());

    MessageBox::queue_answer(false);
    press(window->Btn_OK);
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    // A duplicate EUI is a question, not an error. No keeps the window open, writes nothing and
    // goes back to the first warned cell.
    EXPECT_EQ(MessageBox::shown()[0].kind, MessageBox::Kind::Question);
    EXPECT_EQ(MessageBox::shown()[0].text,
              "Warning Device 3!! Device EUI 0011223344556670 is also used by Device 1\n\n"
              "Save anyway? Yes saves the table as it is, No goes back to the first warned cell.");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(read_text(file()), before);
    EXPECT_EQ(devices()->currentIndex(), cell(devices(), 3, dev_col::DeviceEUI));
    EXPECT_TRUE(devices()->hasFocus());

    MessageBox::clear();
    MessageBox::queue_answer(true);
    // Yes saves despite the warning, and the file holds exactly what the writer produces for the
    // window's list, duplicate included.
    press(window->Btn_OK);
    EXPECT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(read_text(file()), lorawan_gateway_xml(window->DeviceList()));
    EXPECT_EQ(window->DeviceList()[2].FDeviceEUI, window->DeviceList()[0].FDeviceEUI);
}

TEST_F(TFLoRaWAN_GatewayTest, Bank2FigureShowsWhatTheCompilerWouldWriteAndFollowsTheRules) {
    save(three_devices());
    open();
    // Computes the label the window should show for a given list, with the same project files and
    // language table.
    const auto expected = [this](const LoRaWANDeviceList& list) {
        const ProjectFiles files{ctx.app.File_ParGen, ctx.app.File_S7_Protocol, ctx.app.File_LoRaWAN_Gateway};
        return QString::fromStdString(BankUsage{Bank2_Size(files, list)}.label(ctx.table));
    };
    ConfigurationCompiler compiler;
    // The compiler reads the files in the test folder, so its Bank 2 figure must match the one the
    // window shows for the saved devices.
    compiler.Compile_Configuration(ProjectFiles::In_Folder(dir.path().toStdString()));
    EXPECT_EQ(window->L_Bank2->text(), QString::fromStdString(BankUsage{compiler.Bank2().size()}.label(ctx.table)));
    EXPECT_TRUE(window->L_Bank2->text().startsWith("Bank 2: ")) << window->L_Bank2->text().toStdString();

    // A second uplink rule on device 1, typed cell by cell: the figure grows by one rule.
    click(devices(), 1, dev_col::DeviceName);
    window->PC_LoRaWAN_Device_Rules_List->setCurrentWidget(window->TS_LoRaWAN_Uplink_Rules_List);
    for (const auto& [col, value] : {std::pair{up_col::Port, "7"}, std::pair{up_col::StartByte, "0"},
                                     std::pair{up_col::NumberBytes, "1"}, std::pair{up_col::PositionByte, "40"}})
        type(uplink(), 2, col, value);
    // The list as it should stand after the typing: one more uplink rule on device 1, with no
    // mnemonic, one bit and position 40.
    LoRaWANDeviceList grown = three_devices();
    grown[0].UpLinkRules.push_back(rule("7", ""));
    grown[0].UpLinkRules.back().FNumBits = "1";
    grown[0].UpLinkRules.back().FPosBit = "40";
    // The figure is polled, so it may follow the edits after a delay rather than at once.
    EXPECT_TRUE(test::wait_until([&] { return window->L_Bank2->text() == expected(grown); }))
        << window->L_Bank2->text().toStdString();
}

// Joins count copies of element; a count of zero or less gives an empty string.
std::string many(const std::string& element, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += element;
    return out;
}

TEST_F(TFLoRaWAN_GatewayTest, FilesTheTablesCannotHoldAreReportedAndKeptUnlessOkIsPressed) {
    // A complete device with an open uplink list. rules_end closes it, and up is one rule to
    // repeat inside it.
    const std::string device = "<LoRaWAN_Device Enable=\"Y\" DeviceEUI=\"0011223344556677\" JoinEUI=\"\" "
                               "DeviceName=\"A\" ActivationMethod=\"\" NetworkSessionKey=\"\" "
                               "ApplicationSessionKey=\"\" ApplicationKey=\"\" DeviceAddress=\"\" Mnemonic=\"\">"
                               "<LoRaWAN_Rules><LoRaWAN_UpLink_Rules>";
    const std::string rules_end = "</LoRaWAN_UpLink_Rules><LoRaWAN_DownLink_Rules/></LoRaWAN_Rules></LoRaWAN_Device>";
    const std::string up = "<Rule Enable=\"Y\" Port=\"1\" StartBit=\"0\" NumberBits=\"1\" PositionBit=\"0\" "
                           "Mnemonic=\"\"/>";
    const auto gateway = [](const std::string& devices) {
        return "<LoRaWAN_Gateway><LoRaWAN_Devices_List>" + devices + "</LoRaWAN_Devices_List></LoRaWAN_Gateway>";
    };
    const struct {
        const char* name;
        std::string xml;
        MessageBox::Kind kind;
        const char* says;
    } cases[] = {
        {"device without Mnemonic",
         gateway(device + rules_end + "<LoRaWAN_Device Enable=\"Y\" DeviceEUI=\"1\" JoinEUI=\"\" DeviceName=\"B\"/>"),
         MessageBox::Kind::Error, "LoRaWAN_Gateway.xml"},
        {"not XML", "<LoRaWAN_Gateway><LoRaWAN_Devices_List>", MessageBox::Kind::Error, "LoRaWAN_Gateway.xml"},
        {"1001 devices", gateway(many(device + rules_end, 1001)), MessageBox::Kind::Warning,
         "1 LoRaWAN devices after the first 1000 were not loaded"},
        {"1026 uplink rules", gateway(device + many(up, 1026) + rules_end), MessageBox::Kind::Warning,
         "2 LoRaWAN rules after the first 1024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBox::clear();
        write_text(file(), c.xml);
        open();
        ASSERT_EQ(MessageBox::shown().size(), 1u);
        EXPECT_EQ(MessageBox::shown()[0].kind, c.kind);
        EXPECT_TRUE(MessageBox::shown()[0].text.contains(c.says)) << MessageBox::shown()[0].text.toStdString();
        if (c.kind == MessageBox::Kind::Error) {
            // An error also carries a fixed text from the language table, which the check reads
            // from ctx.table.
            EXPECT_TRUE(MessageBox::shown()[0].text.contains(QString::fromStdString(ctx.table.text(5522))));
        }
        // Cancel must leave even a file that was cut short on loading exactly as it was.
        press(window->Btn_Cancel);
        EXPECT_EQ(read_text(file()), c.xml);
    }
    // What was read before the fault is shown: device 1 of the first case.
    write_text(file(), cases[0].xml);
    open();
    EXPECT_EQ(text(devices(), 1, dev_col::DeviceName), "A");
    // Row 2 shows the name of the device that lacks its Mnemonic, so the fields read before the
    // fault are kept too.
    EXPECT_EQ(text(devices(), 2, dev_col::DeviceName), "B");
}

TEST_F(TFLoRaWAN_GatewayTest, RowButtonsAskPerTableAndPasteOnlyWhatWasCopiedInTheSameTable) {
    save(three_devices());
    open();
    const struct {
        RuleTableView* view;
        int col;
        const char* question;
    } tables[] = {
        {devices(), dev_col::DeviceName, "Are you sure to delete the Row number 1 in Devices List Grid?"},
        {uplink(), up_col::Mnemonic, "Are you sure to delete the Row number 1 in Uplink Grid?"},
        {downlink(), down_col::Mnemonic, "Are you sure to delete the Row number 1 in Downlink Grid?"},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.question);
        MessageBox::clear();
        // Brings the page holding the table forward, so that the click can reach it.
        window->PC_LoRaWAN_Device_Rules_List->setCurrentWidget(t.view->parentWidget());
        click(t.view, 1, t.col);
        const QString before = text(t.view, 1, t.col);
        // No answer is queued, and the row is still there afterwards. The question names the grid
        // it came from.
        press(window->Btn_DelRow);
        ASSERT_EQ(MessageBox::shown().size(), 1u);
        EXPECT_EQ(MessageBox::shown()[0].kind, MessageBox::Kind::Question);
        EXPECT_EQ(MessageBox::shown()[0].text, t.question);
        EXPECT_EQ(text(t.view, 1, t.col), before);
    }

    MessageBox::clear();
    window->PC_LoRaWAN_Device_Rules_List->setCurrentWidget(window->TS_LoRaWAN_Uplink_Rules_List);
    click(uplink(), 1, up_col::Port);
    press(window->Btn_CopyRow);
    window->PC_LoRaWAN_Device_Rules_List->setCurrentWidget(window->TS_LoRaWAN_Downlink_Rules_List);
    click(downlink(), 2, down_col::Port);
    // A row copied in the uplink table cannot be pasted into the downlink table: the copy is kept
    // per table.
    press(window->Btn_PasteRow);
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].text, "Error!!! Copy a valid row before Paste it");

    // A device pasted over another keeps the target's rules.
    click(devices(), 1, dev_col::DeviceName);
    press(window->Btn_CopyRow);
    click(devices(), 3, dev_col::DeviceName);
    // Yes answers the question before the paste overwrites the filled row 3.
    MessageBox::queue_answer(true);
    press(window->Btn_PasteRow);
    EXPECT_EQ(window->DeviceList()[2].FDeviceName, "A");
    // The target keeps device C's rules, while the device fields come from A.
    EXPECT_EQ(window->DeviceList()[2].UpLinkRules.at(0).FMnemonic, "up C");
    EXPECT_EQ(text(uplink(), 1, up_col::Mnemonic), "up C");
}

TEST_F(TFLoRaWAN_GatewayTest, ColumnTitlesAndHeaderHintsFollowTheLanguageWithoutDuplicates) {
    ctx.table.set(5420, "Geraete-EUI");
    ctx.table.set(5431, "Device is used");
    ctx.table.set(5463, "Rule description");
    // A single blank is the filler that means no hint for that column.
    ctx.table.set(5432, " ");
    window->Set_Lang();
    // Set_Lang runs twice to show that a second call replaces the titles and hints instead of
    // adding to them.
    window->Set_Lang();
    const auto header = [](RuleTableView* view, int col, int role) {
        return view->rule_model()->headerData(col, Qt::Horizontal, role).toString();
    };
    EXPECT_EQ(header(devices(), dev_col::DeviceEUI, Qt::DisplayRole), "Geraete-EUI");
    // No entry was set for this column, so its title stays as it was.
    EXPECT_EQ(header(devices(), dev_col::RX2Datarate, Qt::DisplayRole), "RX2 Datarate");
    EXPECT_EQ(header(devices(), dev_col::Enable, Qt::ToolTipRole), "Device is used");
    EXPECT_EQ(header(uplink(), up_col::Mnemonic, Qt::ToolTipRole), "Rule description");
    // Entries holding only the blank filler show no hint.
    EXPECT_EQ(header(devices(), dev_col::DeviceEUI, Qt::ToolTipRole), "");
    EXPECT_EQ(header(devices(), 0, Qt::ToolTipRole), "");
    // Every column but column 0 has one hint, after two calls as after one.
    EXPECT_EQ(devices()->rule_model()->header_hints().size(), dev_col::Count - 1);
    EXPECT_EQ(downlink()->rule_model()->header_hints().size(), down_col::Count - 1);
}


// Keys go where a keyboard sends them: to the control that has the focus.
void type_keys(const QString& text) {
    // Each character goes as its Latin-1 code. A character outside Latin-1 becomes 0 and is not
    // typed.
    for (const QChar ch : text)
        QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
}
void press_key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    QCoreApplication::processEvents();
}

TEST_F(TFLoRaWAN_GatewayTest, TypingAfterARowButtonGoesIntoTheRowItActedOn) {
    save(three_devices());
    open();
    click(devices(), 2, dev_col::DeviceEUI);
    press(window->Btn_InsRow);
    // After Insert, the table keeps the focus, row 2 is selected and the current cell is still in
    // the EUI column, so the next keys start editing there.
    EXPECT_TRUE(devices()->hasFocus());
    EXPECT_TRUE(devices()->selectionModel()->isRowSelected(1, {}));
    EXPECT_EQ(devices()->currentIndex(), cell(devices(), 2, dev_col::DeviceEUI));
    type_keys("70B3D57ED0001234");
    press_key(Qt::Key_Return);
    EXPECT_EQ(text(devices(), 2, dev_col::DeviceEUI), "70B3D57ED0001234");
    // Device B moved to row 3 and still has its own EUI.
    EXPECT_EQ(text(devices(), 3, dev_col::DeviceEUI), "0011223344556671"); // device B untouched

    // The same through the keys shown in the buttons' hints.
    EXPECT_TRUE(window->Btn_InsRow->toolTip().endsWith("(Ctrl+Ins)")) << window->Btn_InsRow->toolTip().toStdString();
    click(devices(), 1, dev_col::DeviceName);
    MessageBox::queue_answer(true);
    // Ctrl+Delete asks like the button does. With Yes, device A goes and the inserted row becomes
    // row 1.
    press_key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(MessageBox::shown().back().text, "Are you sure to delete the Row number 1 in Devices List Grid?");
    EXPECT_EQ(text(devices(), 1, dev_col::DeviceEUI), "70B3D57ED0001234");
    EXPECT_TRUE(devices()->hasFocus());
    // Ctrl+Insert adds an empty row above the current one, pushing the typed EUI down to row 2.
    press_key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(text(devices(), 1, dev_col::DeviceEUI), "");
    EXPECT_EQ(text(devices(), 2, dev_col::DeviceEUI), "70B3D57ED0001234");
}

TEST_F(TFLoRaWAN_GatewayTest, UndoPutsBackDevicesWithTheirRulesAndRuleEditsOfTheirDevice) {
    save(three_devices());
    open();
    click(devices(), 2, dev_col::DeviceName);
    MessageBox::queue_answer(true);
    press(window->Btn_DelRow); // device B and its rules gone
    ASSERT_EQ(text(devices(), 2, dev_col::DeviceName), "C");
    window->PC_LoRaWAN_Device_Rules_List->setCurrentWidget(window->TS_LoRaWAN_Downlink_Rules_List);
    type(downlink(), 1, down_col::Mnemonic, "down C edited");
    click(devices(), 1, dev_col::DeviceName); // device A's rules are shown now

    // The first undo takes back the rule edit and selects device C again, which is row 2 after B's
    // delete, so the edit can be seen in its table.
    press_key(Qt::Key_Z, Qt::ControlModifier); // the rule edit, on device C again
    EXPECT_EQ(devices()->currentIndex().row(), 1);
    EXPECT_EQ(text(downlink(), 1, down_col::Mnemonic), "down C");
    EXPECT_EQ(window->DeviceList()[1].DownLinkRules.at(0).FMnemonic, "down C");
    // The second undo brings B back at row 2 with its rules. C's rule has its old text, since that
    // edit was already undone.
    press_key(Qt::Key_Z, Qt::ControlModifier); // the delete
    EXPECT_EQ(text(devices(), 2, dev_col::DeviceName), "B");
    EXPECT_EQ(window->DeviceList()[1].UpLinkRules.at(0).FMnemonic, "up B");
    EXPECT_EQ(window->DeviceList()[2].DownLinkRules.at(0).FMnemonic, "down C");
    EXPECT_EQ(text(uplink(), 1, up_col::Mnemonic), "up B");

    // The two redos apply the delete and the rule edit again, in their original order.
    press_key(Qt::Key_Y, Qt::ControlModifier);
    press_key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(window->DeviceList()[1].FDeviceName, "C");
    EXPECT_EQ(window->DeviceList()[1].DownLinkRules.at(0).FMnemonic, "down C edited");

    // Cancel still drops everything, and the next opening starts a new history.
    MessageBox::queue_answer(true); // leave without saving
    press(window->Btn_Cancel);
    open();
    EXPECT_EQ(text(devices(), 2, dev_col::DeviceName), "B");
    // The reopened window starts a new history, so there is nothing left to undo.
    press_key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text(devices(), 2, dev_col::DeviceName), "B");
}

TEST_F(TFLoRaWAN_GatewayTest, BlockOfCellsPastesFromTheClipboardAndCopiesBackOut) {
    LoRaWANDeviceList list;
    list[0] = abp_device("0011223344556677", "A");
    save(list);
    open();
    // Name, method, network session key and application session key of three devices, as a spreadsheet
    // copies them; the OTAA row's session keys are read-only, so they are skipped.
    const QString block = QString("Gate 1\t%1\t%2\t%3\n"
                                  "Gate 2\t%1\t0x%2\t%3\n"
                                  "Gate 3\t%4\t%2\t%3\n")
                              .arg(Act_Meth_ABP, Key_A, Key_B, Act_Meth_OTAA);
    QApplication::clipboard()->setText(block);
    click(devices(), 1, dev_col::DeviceName);
    // The paste starts at the current cell, device 1's name, and fills right and down from there.
    press_key(Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(text(devices(), 1, dev_col::DeviceName), "Gate 1");
    EXPECT_EQ(text(devices(), 2, dev_col::NetSessKey), Key_A); // "0x" dropped
    EXPECT_EQ(text(devices(), 3, dev_col::ActMethod), Act_Meth_OTAA);
    EXPECT_EQ(text(devices(), 3, dev_col::NetSessKey), "");
    // Only the first refused cell is reported, with its row, column title and value.
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].text.toStdString(),
              std::string("Not every cell was pasted. First cell refused: row 3, column Network Session Key, value \"") +
                  Key_A + "\"");

    // The 3 x 4 block copies back out as it went in, the refused cells as the table holds them.
    QApplication::clipboard()->clear();
    // Selects the same 3 x 4 block the paste filled.
    devices()->selectionModel()->select(
        QItemSelection(cell(devices(), 1, dev_col::DeviceName), cell(devices(), 3, dev_col::AppSessKey)),
        QItemSelectionModel::ClearAndSelect);
    press_key(Qt::Key_C, Qt::ControlModifier);
    // The refused cells of row 3 copy out as empty, since the table holds no text there.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QString("Gate 1\t%1\t%2\t%3\nGate 2\t%1\t%2\t%3\nGate 3\t%4\t\t\n")
                  .arg(Act_Meth_ABP, Key_A, Key_B, Act_Meth_OTAA));

    // One undo takes the whole block back.
    press_key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text(devices(), 1, dev_col::DeviceName), "A");
    EXPECT_EQ(text(devices(), 3, dev_col::DeviceName), "");
    EXPECT_EQ(window->DeviceList()[0].FDeviceName, "A");
}

TEST_F(TFLoRaWAN_GatewayTest, TabMovesInTheDeviceTableCtrlTabLeavesIt) {
    save(three_devices());
    open();
    click(devices(), 2, dev_col::DeviceName);
    // Tab moves to the next column, from the name to the method, without leaving the table.
    press_key(Qt::Key_Tab);
    EXPECT_TRUE(devices()->hasFocus());
    EXPECT_EQ(devices()->currentIndex(), devices()->model()->index(1, dev_col::ActMethod));
    // Ctrl+Tab moves the focus out of the table, and Shift+Tab from there comes back into it.
    press_key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(devices()->has_focus_within());
    press_key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(devices()->hasFocus());
    press_key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(devices()->has_focus_within());
}

TEST_F(TFLoRaWAN_GatewayTest, IdentityColumnsStayInViewWhileTheDeviceTableScrollsSideways) {
    save(three_devices());
    open();
    RuleTableView* view = devices();
    QTableView* frozen = view->frozen_view();
    ASSERT_NE(frozen, nullptr);
    // Far right: the mnemonic is in view, and so are N, Enable, the EUIs and the name, over the scrolled part.
    click(view, 2, dev_col::Mnemonic);
    // Scrolls fully right, so that the identity columns would be out of view without the frozen
    // view.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    ASSERT_GT(view->horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(frozen->isVisible());
    int width = 0;
    // Columns 0 through DeviceName show in the frozen view, and its width is the sum of their
    // widths in the main view.
    for (int c = 0; c <= dev_col::DeviceName; ++c) {
        EXPECT_FALSE(frozen->isColumnHidden(c));
        width += view->columnWidth(c);
    }
    EXPECT_TRUE(frozen->isColumnHidden(dev_col::ActMethod));
    EXPECT_EQ(frozen->width(), width);

    // A click where the name shows selects the name, and typing edits it in place.
    const QRect name = view->visualRect(cell(view, 3, dev_col::DeviceName));
    // The name's rectangle ends within the frozen width, so a click there lands on the frozen
    // view.
    EXPECT_LT(name.right(), width + 1);
    // Clicking the frozen viewport selects the main view's cell and does not scroll the main view
    // back.
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, name.center());
    EXPECT_EQ(view->currentIndex(), cell(view, 3, dev_col::DeviceName));
    EXPECT_GT(view->horizontalScrollBar()->value(), 0);
    type_keys("Gate");
    QWidget* editor = view->delegate()->open_editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    // The editor opens in the frozen viewport, where the name can be seen.
    EXPECT_EQ(editor->parentWidget(), frozen->viewport());
    press_key(Qt::Key_Return);
    EXPECT_EQ(text(view, 3, dev_col::DeviceName), "Gate");

    // Moving left past the frozen part brings the hidden column out from under it.
    view->set_current_cell(3, dev_col::ActMethod);
    // Making the method current scrolls it clear of the frozen part, so it starts at or after the
    // frozen width.
    EXPECT_GE(view->visualRect(cell(view, 3, dev_col::ActMethod)).left(), width);
}

TEST_F(TFLoRaWAN_GatewayTest, WarningsStandAfterAFaultAndEndNodeModeSaysItKeepsOneDevice) {
    LoRaWANDeviceList list = three_devices();
    // Device A ends with 1 + Max_Rules + 1 uplink rules, two more than Max_Rules; the warning
    // below counts 2 past the first 1024.
    for (int i = 0; i < TDeviceLoRa::Max_Rules + 1; ++i)
        list[0].UpLinkRules.push_back(rule("11", "more"));
    save(list);
    std::string xml = read_text(file());
    // Device 3 loses its required Mnemonic: the reading stops there.
    const size_t third = xml.find("DeviceName=\"C\"");
    xml.erase(xml.find(" Mnemonic=", third), std::string(" Mnemonic=\"C\"").size());
    write_text(file(), xml);
    open();
    // The error for the missing Mnemonic comes first, and the warning about the rules cut off from
    // device A still follows it.
    ASSERT_EQ(MessageBox::shown().size(), 2u);
    EXPECT_EQ(MessageBox::shown()[0].kind, MessageBox::Kind::Error);
    EXPECT_EQ(MessageBox::shown()[1].kind, MessageBox::Kind::Warning);
    EXPECT_EQ(MessageBox::shown()[1].text,
              "2 LoRaWAN rules after the first 1024 of their list were not loaded and will not be saved");
    // done() closes the window without the question that leaving asks after a change.
    window->done(QDialog::Rejected);

    MessageBox::clear();
    save(three_devices());
    write_par_gen("End Node", "EU868");
    open();
    // In End Node mode, opening a file with three devices warns that only the first is used and
    // kept.
    EXPECT_EQ(shown(), std::vector<QString>{"The file holds 3 LoRaWAN devices: in End Node mode only the first is "
                                            "used, and OK keeps only the first"});
}

TEST_F(TFLoRaWAN_GatewayTest, LeavingAfterAChangeAsksFirstWhicheverWayTheUserLeaves) {
    const struct {
        const char* way;
        std::function<void(TFLoRaWAN_Gateway&)> leave;
    } ways[] = {
        {"Cancel", [](TFLoRaWAN_Gateway& w) { QTest::mouseClick(w.Btn_Cancel, Qt::LeftButton); }},
        {"Escape", [](TFLoRaWAN_Gateway&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"title bar", [](TFLoRaWAN_Gateway& w) { w.close(); }},
    };
    save(three_devices());
    const std::string before = read_text(file());
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        MessageBox::clear();
        open();
        click(devices(), 2, dev_col::DeviceName);
        // Only a click in a device row, with no change, so leaving asks nothing.
        way.leave(*window);
        EXPECT_TRUE(MessageBox::shown().empty());
        EXPECT_FALSE(window->isVisible());

        open();
        type(uplink(), 1, up_col::Mnemonic, "changed");
        // No keeps the window open with the edit still in the table; Yes then closes it and writes
        // nothing.
        MessageBox::queue_answer(false);
        way.leave(*window);
        EXPECT_EQ(shown(), std::vector<QString>{"Do you want to exit without saving changes?"});
        ASSERT_TRUE(window->isVisible());
        EXPECT_EQ(text(uplink(), 1, up_col::Mnemonic), "changed");
        MessageBox::queue_answer(true);
        way.leave(*window);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(read_text(file()), before);
    }
}

TEST_F(TFLoRaWAN_GatewayTest, AnEditPutBackIsNoChangeButRulesAfterAGapAreOne) {
    // Device B's uplink rules have a gap: its table goes into the list whole, so leaving unchanged asks nothing.
    LoRaWANDeviceList list = three_devices();
    // An empty rule ends B's list and is followed by a rule after the gap. The file keeps both.
    list[1].UpLinkRules.push_back(rule("", ""));
    list[1].UpLinkRules.push_back(rule("12", "after the gap"));
    save(list);
    const std::string before = read_text(file());
    MessageBox::clear();
    open();
    type(uplink(), 1, up_col::Mnemonic, "changed");
    // Typing the text back makes the table equal to the file again, so leaving asks nothing.
    type(uplink(), 1, up_col::Mnemonic, "up A");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(MessageBox::shown().empty());
    EXPECT_FALSE(window->isVisible());

    open();
    click(devices(), 2, dev_col::DeviceName);
    // Entering and leaving B's uplink table takes all of its rows, the gap and the rule after it
    // included, so this is not a change either.
    click(uplink(), 1, up_col::Port);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(MessageBox::shown().empty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(read_text(file()), before);
}

TEST_F(TFLoRaWAN_GatewayTest, OkAsksBeforeDroppingRowsFromTheRowWhereSavingStops) {
    save(three_devices());
    const std::string before = read_text(file());
    open();
    // A single blank counts as no Device EUI, so the devices end at device 2.
    type(devices(), 2, dev_col::DeviceEUI, " ");
    click(devices(), 1, dev_col::DeviceName);
    // On device 1, rule 2 is left empty and rule 3 gets only a Start Test, so the rules end at
    // rule 2.
    type(uplink(), 3, up_col::StartTest, "4");
    MessageBox::queue_answer(false);
    press(window->Btn_OK);
    // The device question comes first, and No stops there: the window stays open on device 2 and
    // nothing is written.
    EXPECT_EQ(shown(), std::vector<QString>{"Device 2 holds data that will not be saved: the devices end at device 2, "
                                            "which has no Device EUI."});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(read_text(file()), before);
    EXPECT_EQ(devices()->currentIndex().row() + 1, 2);
    EXPECT_TRUE(devices()->has_focus_within());

    MessageBox::clear();
    // Two Yes answers, one for the device question and one for the rule question that OK asks
    // after it.
    MessageBox::queue_answer(true);
    MessageBox::queue_answer(true);
    press(window->Btn_OK);
    ASSERT_EQ(MessageBox::shown().size(), 2u);
    EXPECT_EQ(MessageBox::shown()[1].text, "Device 1, UpLink rule 3 holds data that will not be saved: the rules end "
                                           "at rule 2, which has neither Port nor Start Test.");
    EXPECT_FALSE(window->isVisible());
    LoRaWANDeviceList saved;
    // Only device 1 is saved, since devices 2 and 3 are past the end, and it keeps its one rule
    // before the gap.
    EXPECT_EQ(load_lorawan_gateway(file(), true, saved).devices_read, 1);
    EXPECT_EQ(saved[0].UpLinkRules.size(), 1u);
}

// A rule typed only in part (no Port, no Start Test) is never dropped silently: leaving its table asks, and
// "Keep editing" brings the user back to it with everything still there.
TEST_F(TFLoRaWAN_GatewayTest, AHalfTypedRuleIsKeptOrDroppedOnlyByTheUsersAnswer) {
    const struct {
        const char* name;
        bool uplink;
        int col;
        std::string question;
    } cases[] = {
        {"uplink start byte", true, up_col::StartByte,
         "Device 1, UpLink rule 1 holds data that will not be saved: the rules end at rule 1, which has neither Port "
         "nor Start Test."},
        {"downlink mnemonic", false, down_col::Mnemonic,
         "Device 1, DownLink rule 1 holds data that will not be saved: the rules end at rule 1, which has no Port."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoRaWANDeviceList list;
        list[0] = abp_device("0011223344556677", "A");
        list[1] = abp_device("0011223344556678", "B");
        save(list);
        MessageBox::clear();
        open();
        RuleTableView* rules = c.uplink ? uplink() : downlink();
        click(devices(), 1, dev_col::DeviceName);
        window->PC_LoRaWAN_Device_Rules_List->setCurrentWidget(rules->parentWidget());
        // "5" goes into a cell that is not the Port, so rule 1 holds data but still ends the list.
        type(rules, 1, c.col, "5");

        // Another device: the user is asked, keeps editing and is back at the rule, which still holds the text.
        QTest::mouseClick(devices()->viewport(), Qt::LeftButton, {},
                          devices()->visualRect(cell(devices(), 2, dev_col::DeviceName)).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(shown(), std::vector<QString>{QString::fromStdString(c.question)});
        // The user can choose "Keep editing" or "Drop the rows"; with no answer queued, the user
        // stays on the rule.
        EXPECT_EQ(MessageBox::shown()[0].answers, (QStringList{"Keep editing", "Drop the rows"}));
        EXPECT_EQ(devices()->currentIndex().row() + 1, 1);
        EXPECT_TRUE(rules->has_focus_within());
        EXPECT_EQ(rules->currentIndex().row() + 1, 1);
        EXPECT_EQ(text(rules, 1, c.col), "5");

        // The rule stays with its device while another one is shown; OK asks again.
        MessageBox::clear();
        MessageBox::queue_answer(false);
        // With No, OK asks the same question again and does not close, since the rule is still
        // with device 1.
        press(window->Btn_OK);
        EXPECT_EQ(shown(), std::vector<QString>{QString::fromStdString(c.question)});
        EXPECT_TRUE(window->isVisible());

        // Dropped: gone from the table and the device, and the file is saved without it.
        MessageBox::clear();
        // Yes drops the rule when its table is left by clicking device 2. Going back to device 1
        // shows it is gone from both the table and DeviceList().
        MessageBox::queue_answer(true);
        click(devices(), 2, dev_col::DeviceName);
        click(devices(), 1, dev_col::DeviceName);
        EXPECT_EQ(text(rules, 1, c.col), "");
        EXPECT_TRUE(window->DeviceList()[0].UpLinkRules.empty());
        EXPECT_TRUE(window->DeviceList()[0].DownLinkRules.empty());
        press(window->Btn_OK);
        // Only the drop question was shown, so OK found nothing more to ask about and saved.
        EXPECT_EQ(MessageBox::shown().size(), 1u);
        EXPECT_FALSE(window->isVisible());
    }
}

// Rules the file brings after a gap belong to a device whose table was never shown: OK still asks.
TEST_F(TFLoRaWAN_GatewayTest, OkAsksAboutRulesOfADeviceNeverShown) {
    LoRaWANDeviceList list = three_devices();
    list[1].UpLinkRules.push_back(rule("", ""));
    list[1].UpLinkRules.push_back(rule("12", "after the gap"));
    save(list);
    open();
    // B's rule after the gap is in the list even though B's table was never shown, so OK asks
    // about it.
    press(window->Btn_OK);
    EXPECT_EQ(shown(), std::vector<QString>{"Device 2, UpLink rule 2 holds data that will not be saved: the rules end "
                                            "at rule 2, which has neither Port nor Start Test."});
    EXPECT_TRUE(window->isVisible());
    // No answer is queued, and the window is left on device 2's uplink table at rule 2, where the
    // rules end. Rule 3 is still there.
    EXPECT_EQ(devices()->currentIndex().row() + 1, 2);
    EXPECT_EQ(text(uplink(), 3, up_col::Mnemonic), "after the gap");
    EXPECT_TRUE(uplink()->has_focus_within());
    EXPECT_EQ(uplink()->currentIndex().row() + 1, 2);
}

} // namespace
} // namespace tessera::gui
