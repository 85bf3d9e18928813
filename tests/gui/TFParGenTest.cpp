// The communication settings window driven through its controls: loading, the layout rules, the dot-key
// chains, the Cancel question and what OK writes.
#include <QTemporaryDir>
#include <QTest>
#include <QScrollBar>
#include <QScreen>

#include <map>

#include <gtest/gtest.h>

#include <memory>

#include "GuiTestSupport.h"
#include "gui/common/MessageBox.h"
#include "gui/settings/TFParGen.h"
#include "gui/common/GuiContext.h"

namespace tessera::gui {
namespace {

// Fixture that runs each test against one TFParGen built by test::EditingWindowTest, whose window,
// ctx, dir and shown() the tests below rely on, plus a few small helpers for driving the window.
class TFParGenTest : public test::EditingWindowTest<TFParGen> {
protected:
    // Reads ctx.app.File_ParGen on every call, so after a test points that path elsewhere every
    // later file() follows it.
    std::filesystem::path file() const { return ctx.app.File_ParGen; }
    void open() {
        window->show();
        // Geometry, visibility and focus checks are only meaningful once the window is exposed, so
        // each test waits here before looking at the window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // A real mouse click goes through the button's event handling, as a user's click would.
    void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Collects the entries in index order so a whole list can be compared with a single
    // QStringList.
    static QStringList items(const QComboBox* box) {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }
};

// With no file present the window opens on its defaults, and OK writes exactly what par_gen_xml
// makes of a default-constructed record.
TEST_F(TFParGenTest, DefaultsWithoutAFileAndOkWritesTheWholeFile) {
    open();
    EXPECT_EQ(window->CP_Ethernet_Connection->caption(), "1. Ethernet Connection");
    EXPECT_EQ(window->CP_LoRaWAN->caption(), "2. LoRaWAN");
    EXPECT_EQ(window->CP_S7_Protocol->caption(), "3. S7comm");
    EXPECT_EQ(window->CB_LoRaWAN_RF_Band->currentText(), "EU868");
    EXPECT_EQ(window->CB_LoRaWAN_Network_Type->currentText(), "Private");
    EXPECT_EQ(window->E_LoRaWAN_Diag_Pos->text(), "0");
    EXPECT_EQ(window->CB_LoRaWAN_RX2_Datarate->currentText(), "SF12BW125");
    // The sub-band drop-down belongs to US915 only, so it stays hidden in the default EU868 band.
    EXPECT_FALSE(window->CB_LoRaWAN_FreqSubBand->isVisible());
    EXPECT_FALSE(window->CB_EthConn_En_DHCP_WiFi->isEnabled());
    EXPECT_EQ(window->E_EthConn_Device_Name->maxLength(), 31);
    EXPECT_EQ(window->E_S7_Protocol_IP[0]->toolTip(), "Insert First byte of IP Address");

    press(window->Btn_OK);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_TRUE(shown().empty());
    // Comparing the whole text shows that OK writes every field, not only the ones the user
    // changed.
    EXPECT_EQ(test::read_text(file()), par_gen_xml(ParGenRecord{}));
}

TEST_F(TFParGenTest, RfBandSwitchRebuildsTheListsAndShowsTheSubBand) {
    // Only the sub-band is in the file, so the band stays EU868 and the loaded 3 waits hidden
    // until US915 is picked.
    test::write_text(file(), "<Par_Gen><LoRaWAN_Frequency_Sub_Band>3</LoRaWAN_Frequency_Sub_Band></Par_Gen>");
    open();
    window->CB_LoRaWAN_RF_Band->setCurrentText("US915");
    EXPECT_TRUE(window->CB_LoRaWAN_FreqSubBand->isVisible());
    EXPECT_EQ(window->CB_LoRaWAN_FreqSubBand->currentText(), "3");
    // US915 swaps the RX2 list for six BW500 entries and selects the first of them.
    EXPECT_EQ(items(window->CB_LoRaWAN_RX2_Datarate),
              QStringList({"SF12BW500", "SF11BW500", "SF10BW500", "SF9BW500", "SF8BW500", "SF7BW500"}));
    EXPECT_EQ(window->CB_LoRaWAN_RX2_Datarate->currentText(), "SF12BW500");
    // A band switch made from code still marks the window as changed.
    EXPECT_TRUE(window->Is_Change);

    window->CB_LoRaWAN_RF_Band->setCurrentText("EU868");
    EXPECT_FALSE(window->CB_LoRaWAN_FreqSubBand->isVisible());
    // Going back rebuilds the seven EU868 entries and selects SF12BW125 again instead of keeping
    // the old index.
    EXPECT_EQ(window->CB_LoRaWAN_RX2_Datarate->count(), 7);
    EXPECT_EQ(window->CB_LoRaWAN_RX2_Datarate->currentText(), "SF12BW125");

    window->CB_LoRaWAN_RF_Band->setCurrentText("US915");
    press(window->Btn_OK);
    const ParGenRecord saved = load_par_gen(file());
    EXPECT_EQ(saved.LoRaWAN_RF_Band, "US915");
    EXPECT_EQ(saved.LoRaWAN_RX2_Datarate, "SF12BW500");
    // The data-rate drop-down is never touched in this test, yet after the band switches this is
    // the entry that gets saved.
    EXPECT_EQ(saved.LoRaWAN_DataRate, "0  -\tLoRa: SF10/125kHz 980 [bit/s]");
    EXPECT_EQ(saved.LoRaWAN_Frequency_Sub_Band, "3");
}

// Each case starts from a fresh window with no file, edits it, then presses OK; an empty message
// means the save must succeed.
TEST_F(TFParGenTest, OkChecksTheShownValues) {
    struct Case {
        const char* name;
        std::function<void(TFParGen&)> edit;
        QString message; // empty: saved
        std::function<void(const ParGenRecord&)> saved;
        std::function<QWidget*(TFParGen&)> focus; // where a failure puts the user
    };
    const Case cases[] = {
        {"DNS fields ignored while DNS is off",
         [](TFParGen& w) {
             // Both values would fail the range check, but with DNS off they are written
             // unchecked.
             w.E_EthConn_Pri_DNS_IP[0]->setText("300");
             w.E_EthConn_Sec_DNS_IP[3]->setText("abc");
         },
         "",
         [](const ParGenRecord& r) {
             EXPECT_EQ(r.Eth_Conn_Primary_DNS[0], "300");
             EXPECT_EQ(r.Eth_Conn_Secondary_DNS[3], "abc");
         },
         nullptr},
        {"DNS fields checked while DNS is on",
         [](TFParGen& w) {
             // DNS starts off, as the first case shows, so one click turns it on.
             w.CB_EthConn_Enable_DNS->click();
             w.E_EthConn_Sec_DNS_IP[3]->setText("abc");
         },
         "Error Secondary DNS!! DNS 4 must be between 0 and 255", nullptr,
         [](TFParGen& w) -> QWidget* { return w.E_EthConn_Sec_DNS_IP[3]; }},
        {"disabled S7comm field still checked",
         [](TFParGen& w) {
             // Cable DHCP greys out the S7comm address fields, yet they are still checked on OK,
             // and focus then lands on the checkbox, since a disabled field cannot take it.
             w.CB_EthConn_En_DHCP_Cable->click();
             EXPECT_FALSE(w.E_S7_Protocol_IP[0]->isEnabled());
             EXPECT_FALSE(w.E_S7_Protocol_GAT[3]->isEnabled());
             // 256 is one above the 0 to 255 range.
             w.E_S7_Protocol_IP[0]->setText("256");
         },
         "Error S7comm!! IP Address 1 must be between 0 and 255", nullptr,
         [](TFParGen& w) -> QWidget* { return w.CB_EthConn_En_DHCP_Cable; }},
        {"diagnostic position", [](TFParGen& w) { w.E_LoRaWAN_Diag_Pos->setText("1537"); },
         "Error LoRaWAN!! Diagnostic Position must be between 0 and 1536", nullptr,
         [](TFParGen& w) -> QWidget* { return w.E_LoRaWAN_Diag_Pos; }},
        {"reset time-out saved unchanged while off", [](TFParGen& w) { w.E_S7_Protocol_Reset_TimeOut->setText("9"); },
         "", [](const ParGenRecord& r) { EXPECT_EQ(r.S7_Protocol_Reset_TimeOut, "9"); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file lets a failing case prove that nothing was written, and lets every
        // case start from the defaults.
        std::filesystem::remove(file());
        // Clears the message log so shown() holds only this case's messages.
        MessageBox::clear();
        // A new window per case keeps one case's edits out of the next.
        window = std::make_unique<TFParGen>(ctx);
        open();
        c.edit(*window);
        press(window->Btn_OK);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(shown().empty());
            EXPECT_EQ(window->result(), QDialog::Accepted);
            c.saved(load_par_gen(file()));
        } else {
            EXPECT_EQ(shown(), std::vector<QString>{c.message});
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(window->focusWidget(), c.focus(*window));
            // On a line edit the whole text must be selected so the user can type straight over
            // it; for the checkbox case the cast gives null and this check is skipped.
            if (auto* edit = qobject_cast<QLineEdit*>(window->focusWidget())) {
                EXPECT_EQ(edit->selectedText(), edit->text());
            }
            EXPECT_FALSE(std::filesystem::exists(file()));
        }
    }
}

// The file turns cable DHCP on and sets the fourth S7comm IP byte to 77; the greyed field must
// still hold and save that value.
TEST_F(TFParGenTest, DhcpForTheCableGreysOutTheS7commFieldsAndKeepsThem) {
    test::write_text(file(), "<Par_Gen><Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable>"
                             "<S7_Protocol_IP4>77</S7_Protocol_IP4></Par_Gen>");
    open();
    EXPECT_TRUE(window->CB_EthConn_En_DHCP_Cable->isChecked());
    // Loops over the three four-field arrays through pointers to them.
    for (auto* fields : {&window->E_S7_Protocol_IP, &window->E_S7_Protocol_SM, &window->E_S7_Protocol_GAT})
        for (QLineEdit* e : *fields)
            EXPECT_FALSE(e->isEnabled()) << e->objectName().toStdString();
    // Only the address fields depend on DHCP; the time-out stays editable.
    EXPECT_TRUE(window->E_S7_Protocol_TimeOut->isEnabled());
    window->CB_EthConn_En_DHCP_Cable->click();
    EXPECT_TRUE(window->E_S7_Protocol_GAT[3]->isEnabled());
    window->CB_EthConn_En_DHCP_Cable->click();
    press(window->Btn_OK);
    EXPECT_EQ(load_par_gen(file()).S7_Protocol_IP[3], "77");
}

TEST_F(TFParGenTest, CancelAsksOnlyAfterAChange) {
    open();
    press(window->Btn_Cancel);
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_TRUE(shown().empty());

    // Reopens the same window object, which the first Cancel only closed.
    open();
    EXPECT_FALSE(window->Is_Change);
    QTest::keyClick(window->E_EthConn_Device_Name, 'x');
    // The queued No answers the next question, so the window stays open with the typed text.
    MessageBox::queue_answer(false);
    press(window->Btn_Cancel);
    EXPECT_EQ(shown(), std::vector<QString>{"Do you want to exit without saving changes?"});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->E_EthConn_Device_Name->text(), "x");
    // Yes leaves without writing anything, which is why the file still does not exist.
    MessageBox::queue_answer(true);
    press(window->Btn_Cancel);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(std::filesystem::exists(file()));

    // The title bar's close leaves without the question.
    MessageBox::clear();
    open();
    window->CB_S7_Protocol_En_GAT->click();
    // close() is used here instead of Cancel; it rejects the dialog and asks no question, even
    // after a change.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_TRUE(shown().empty());
}

TEST_F(TFParGenTest, DotMovesAlongTheAddressChains) {
    open();
    // Focus moves can only be observed once the window is active, hence the wait.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    struct Case {
        QLineEdit* from;
        QLineEdit* to;
    };
    // A dot steps to the next field in a group, from the last field of a group to the first of the
    // next, and stays put in the last field of a chain.
    const Case cases[] = {
        {window->E_EthConn_Pri_DNS_IP[0], window->E_EthConn_Pri_DNS_IP[1]},
        {window->E_EthConn_Pri_DNS_IP[3], window->E_EthConn_Sec_DNS_IP[0]},
        {window->E_EthConn_Sec_DNS_IP[3], window->E_EthConn_Sec_DNS_IP[3]},
        {window->E_S7_Protocol_IP[3], window->E_S7_Protocol_SM[0]},
        {window->E_S7_Protocol_SM[3], window->E_S7_Protocol_GAT[0]},
        {window->E_S7_Protocol_GAT[3], window->E_S7_Protocol_GAT[3]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from->objectName().toStdString());
        c.from->setFocus();
        const QString before = c.from->text();
        QTest::keyClick(c.from, '.');
        EXPECT_EQ(QApplication::focusWidget(), c.to);
        // The dot only moves focus and is never typed into the field.
        EXPECT_EQ(c.from->text(), before);
    }
    // Other keys go in; checking is OK's business.
    window->E_S7_Protocol_IP[0]->setFocus();
    QTest::keyClicks(window->E_S7_Protocol_IP[0], "x");
    // Letters are accepted while typing and land after the loaded 192; rejecting them is left to
    // OK.
    EXPECT_EQ(window->E_S7_Protocol_IP[0]->text(), "192x");
}

TEST_F(TFParGenTest, FileErrorsAreReportedAndTheWindowStaysUsable) {
    open();
    window->E_EthConn_Device_Name->setText("kept");
    // The edit makes Cancel ask first; the queued Yes on the second press closes the window with
    // "kept" still in the field.
    press(window->Btn_Cancel);
    MessageBox::clear();
    MessageBox::queue_answer(true);
    press(window->Btn_Cancel);
    MessageBox::clear();

    test::write_text(file(), "<Par_Gen><unclosed></Par_Gen>");
    open();
    // A broken file gives exactly one error message.
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].kind, MessageBox::Kind::Error);
    // The fields keep what they held before the failed load, and the window counts as changed.
    EXPECT_EQ(window->E_EthConn_Device_Name->text(), "kept");
    EXPECT_TRUE(window->Is_Change);

    // Saving into a path that cannot be a folder: reported, the window stays open.
    std::filesystem::remove(file());
    // A plain file named blocker makes the parent of the new path a file, so writing ParGen.xml
    // fails.
    test::write_text(dir.filePath("blocker").toStdString(), "");
    ctx.app.File_ParGen = std::filesystem::path(dir.filePath("blocker").toStdString()) / "ParGen.xml";
    MessageBox::clear();
    press(window->Btn_OK);
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    // The error text must name the file it could not write.
    EXPECT_NE(MessageBox::shown()[0].text.indexOf("ParGen.xml"), -1);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(TFParGenTest, OpensAtTheHeightOfItsContentInEveryBand) {
    // The last row of the panels, and the sub-band row where it is shown, lie inside the visible area, or can be
    // scrolled there when the screen is too low for all of them.
    const auto inside = [this](QWidget* w) {
        // Lets pending layout run so the scroll range and positions below are current.
        QApplication::processEvents();
        QScrollBar* bar = window->SB_Panels->verticalScrollBar();
        const int bottom = w->mapTo(window->SB_Panels->widget(), QPoint(0, w->height())).y();
        // Scrolls only downward, just far enough for w's bottom to meet the viewport's bottom; for
        // example bottom 700 and viewport 500 put the bar at 200 or more.
        bar->setValue(std::max(bar->value(), bottom - window->SB_Panels->viewport()->height()));
        const QRect area = window->SB_Panels->viewport()->rect();
        const QRect shown(w->mapTo(window->SB_Panels->viewport(), QPoint(0, 0)), w->size());
        return area.contains(shown);
    };
    // Either nothing to scroll, or the window as high as the screen leaves it.
    const auto fits_or_fills = [this] {
        // The window fills the screen when its frame reaches to within 40 pixels of the available
        // height.
        const int room = window->screen()->availableGeometry().height() - 40;
        return window->SB_Panels->verticalScrollBar()->maximum() == 0 || window->frameGeometry().height() >= room;
    };
    std::map<std::string, int> heights;
    // Round one records each band's height, and the two later openings must give the same height,
    // so reopening neither grows nor shrinks the window.
    for (int round = 0; round < 3; ++round) {
        for (const char* band : {"EU868", "US915", "KR920", "AS923"}) {
            SCOPED_TRACE(std::string(band) + " opening " + std::to_string(round + 1));
            test::write_text(file(), std::string("<Par_Gen><LoRaWAN_RF_Band>") + band + "</LoRaWAN_RF_Band></Par_Gen>");
            open();
            if (round == 0)
                heights[band] = window->height();
            EXPECT_EQ(window->height(), heights[band]);
            EXPECT_LE(window->frameGeometry().height(), window->screen()->availableGeometry().height());
            EXPECT_TRUE(fits_or_fills());
            EXPECT_TRUE(inside(window->E_S7_Protocol_Reset_TimeOut));
            if (std::string(band) == "US915") {
                EXPECT_TRUE(inside(window->CB_LoRaWAN_FreqSubBand));
            }
            // Closes the window so the next iteration opens it again from the file.
            window->reject();
        }
    }
    // US915 has the extra sub-band row, so it is never lower than EU868.
    EXPECT_GE(heights["US915"], heights["EU868"]);

    // Choosing US915 in the open window makes room for its sub-band row.
    test::write_text(file(), "<Par_Gen/>");
    open();
    window->CB_LoRaWAN_RF_Band->setCurrentText("US915");
    // Picking US915 in the open window resizes to the same height as opening in US915.
    EXPECT_EQ(window->height(), heights["US915"]);
    EXPECT_TRUE(inside(window->CB_LoRaWAN_FreqSubBand));
    window->reject();

    // A language with long texts widens the window instead of cutting them off.
    ctx.table.set(1406, "Starting address of the diagnostic area in the internal data memory");
    window->Set_Lang();
    open();
    EXPECT_TRUE(fits_or_fills());
    EXPECT_TRUE(inside(window->L_LoRaWAN_Diag_Pos));
    EXPECT_TRUE(inside(window->E_LoRaWAN_Diag_Pos));
    // At least its size hint wide means the label's text is not cut off.
    EXPECT_GE(window->L_LoRaWAN_Diag_Pos->width(), window->L_LoRaWAN_Diag_Pos->sizeHint().width());
}

TEST_F(TFParGenTest, WheelOverAnUnfocusedDropDownScrollsThePanel) {
    open();
    // Low enough for the panels to scroll, the user in the device name field.
    window->resize(window->width(), 360);
    QApplication::processEvents();
    QScrollBar* bar = window->SB_Panels->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // The drop-down at the top of the visible part, with more to scroll below it.
    bar->setValue(window->CB_LoRaWAN_Network_Type->mapTo(window->SB_Panels->widget(), QPoint(0, 0)).y() - 4);
    window->E_EthConn_Device_Name->setFocus();
    const int scrolled = bar->value();
    // There must be room left to scroll, or the scroll check below would prove nothing.
    ASSERT_LT(scrolled, bar->maximum());

    // One notch downward over an unfocused drop-down must leave its choice alone, scroll the panel
    // and mark nothing as changed.
    test::wheel(window->CB_LoRaWAN_Network_Type, -120);
    EXPECT_EQ(window->CB_LoRaWAN_Network_Type->currentText(), "Private");
    EXPECT_GT(bar->value(), scrolled);
    EXPECT_FALSE(window->Is_Change);

    // A drop-down the user has put the focus in follows the wheel.
    window->CB_LoRaWAN_Network_Type->setFocus();
    test::wheel(window->CB_LoRaWAN_Network_Type, -120);
    // Once the drop-down has focus, the same notch moves it from Private to the next entry,
    // Public.
    EXPECT_EQ(window->CB_LoRaWAN_Network_Type->currentText(), "Public");
}

TEST_F(TFParGenTest, CtrlReturnIsOk) {
    open();
    // The tooltip has to name the shortcut it offers.
    EXPECT_TRUE(window->Btn_OK->toolTip().endsWith("(Ctrl+Return)")) << window->Btn_OK->toolTip().toStdString();
    window->E_S7_Protocol_TimeOut->setFocus();
    window->E_S7_Protocol_TimeOut->setText("250");
    // Ctrl+Return pressed inside a line edit accepts the window and saves the typed 250.
    QTest::keyClick(window->E_S7_Protocol_TimeOut, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(load_par_gen(file()).S7_Protocol_TimeOut, "250");
}

TEST_F(TFParGenTest, RestoringAfterMinimisingKeepsTheEdits) {
    open();
    QTest::keyClicks(window->E_EthConn_Device_Name, "Pump");
    // Minimising and restoring must not reload the fields or clear the change flag.
    window->showMinimized();
    QCoreApplication::processEvents();
    window->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->E_EthConn_Device_Name->text(), "Pump");
    EXPECT_TRUE(window->Is_Change);
}

} // namespace
} // namespace tessera::gui
