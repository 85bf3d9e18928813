// Import… and Export… in the S7comm and LoRaWAN windows: the file dialog, the preview with its counts and refused
// rows, nothing changed before Import is pressed, and the exported file.
#include <QApplication>
#include <QLabel>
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
#include "gui/common/RuleTableView.h"
#include "gui/lorawan/TFLoRaWAN_Gateway.h"
#include "gui/s7/TFS7_Protocol_Set_Access.h"

namespace tessera::gui {
namespace {

namespace fs = std::filesystem;
const fs::path Data = fs::path(TESSERA_TEST_DATA_DIR) / "csv";

QString q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

CsvImportDialog* preview() {
    return qobject_cast<CsvImportDialog*>(QApplication::activeModalWidget());
}

QStringList refused_lines(const CsvImportDialog* d) {
    QStringList lines;
    for (int i = 0; i < d->LB_Refused->count(); ++i)
        lines << d->LB_Refused->item(i)->text();
    return lines;
}

void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// A radio button reacts only on its circle and caption, at its left end.
void click(QRadioButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

class S7CsvTest : public test::EditingWindowTest<TFS7_Protocol_Set_Access> {
protected:
    void open() {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    const RuleGrid& read() { return window->tables().read; }
};

TEST_F(S7CsvTest, ImportPreviewsAndChangesNothingUntilConfirmed) {
    S7Tables tables;
    const std::vector<std::string> rule{"Y", "192.168.1.10", "102", "S71200", "0", "1", "Word", "", "DB", "1",
                                        "Inputs (I)", "0", "0", "1000", "100", "0", "N", "N", "first"};
    for (size_t c = 0; c < rule.size(); ++c)
        tables.read.set_text(1, static_cast<int>(c) + 1, rule[c]);
    save_s7_protocol(tables, ctx.app.File_S7_Protocol);
    open();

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
        EXPECT_EQ(read().text(2, S7_PLC_Address), "") << "nothing changes before Import";
        click(d->RB_Append);
        click(d->Btn_Cancel);
        checked = true;
    });
    click(window->Btn_Import);
    ASSERT_TRUE(checked);
    EXPECT_EQ(read().text(2, S7_PLC_Address), "");

    FileDialog::queue_answer(q(Data / "s7_read_tags.csv"));
    test::when_modal([&] { click(preview()->Btn_Import); });
    click(window->Btn_Import);
    EXPECT_EQ(read().text(1, 19), "first");
    EXPECT_EQ(read().text(2, 19), "Level; tank 1");
    EXPECT_EQ(read().text(3, S7_PLC_Address), "10.0.0.1");
    EXPECT_EQ(window->ACG_S7_Read->rule_model()->index(1, 19).data().toString(), "Level; tank 1");
    click(window->Btn_OK);
    S7Tables saved;
    load_s7_protocol(ctx.app.File_S7_Protocol, saved);
    EXPECT_EQ(s7_used_rows(saved.read), 3);
}

TEST_F(S7CsvTest, ExportWritesTheShownTableWithTheChosenDelimiter) {
    S7Tables tables;
    tables.write.set_text(1, S7_PLC_Address, "10.0.0.7");
    tables.write.set_text(1, 21, "a;b, \"c\"");
    save_s7_protocol(tables, ctx.app.File_S7_Protocol);
    open();
    QTabBar* tabs = window->PC_S7_Protocol->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(window->current_table(), window->ACG_S7_Write);

    FileDialog::queue_answer(q(fs::path(dir.path().toStdString()) / "tags"), 1);
    click(window->Btn_Export);
    const fs::path written = fs::path(dir.path().toStdString()) / "tags.csv";
    ASSERT_TRUE(fs::exists(written)) << "a name without extension gets the file type's";
    EXPECT_EQ(test::read_text(written), export_s7_csv(window->tables(), true, ','));
    EXPECT_NE(test::read_text(written).find("10.0.0.7,"), std::string::npos);

    click(window->Btn_Export); // cancelled in the file dialog: nothing happens
    EXPECT_TRUE(MessageBox::shown().empty());
}

class LoRaWANCsvTest : public test::EditingWindowTest<TFLoRaWAN_Gateway> {};

TEST_F(LoRaWANCsvTest, RulesImportIntoTheTableLastEntered) {
    LoRaWANDeviceList list;
    for (int i = 0; i < 2; ++i) {
        TDeviceLoRa& d = list[i];
        d.FDeviceEUI = "0004A30B001C053" + std::to_string(i);
        d.FJoinEUI = "0004A30B00000000";
        d.FActMethod = Act_Meth_OTAA;
        d.FAppKey = "2B7E151628AED2A6ABF7158809CF4F3C";
        d.FDevAdd = "26011F01";
        d.FDiagTimeOut = "0";
    }
    save_lorawan_gateway(ctx.app.File_LoRaWAN_Gateway, list);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    RuleTableView* uplink = window->ACG_LoRaWAN_Uplink;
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
    EXPECT_EQ(uplink->rule_model()->index(2, 2).data(Qt::EditRole).toString(), "");
    click(window->Btn_OK);
    LoRaWANDeviceList saved;
    load_lorawan_gateway(ctx.app.File_LoRaWAN_Gateway, true, saved);
    EXPECT_EQ(saved[0].UpLinkRules.size(), 2u);
    EXPECT_EQ(saved[0].UpLinkRules[0].FValueTest, "0a0b");
}

} // namespace
} // namespace tessera::gui
