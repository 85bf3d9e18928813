// The memory map from the main window and from the LoRaWAN window, and the payload tester, driven through
// their widgets: hovering a byte names its owners, a click lands on the owning rule, the pictures export.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <string>

#include "GuiTestSupport.h"
#include "core/lorawan/LoRaWAN_Tables.h"
#include "core/s7/S7Rules.h"
#include "gui/common/FileDialog.h"
#include "gui/common/MessageBox.h"
#include "gui/common/RuleTableView.h"
#include "gui/lorawan/TFLoRaWAN_Gateway.h"
#include "gui/lorawan/TFPayload_Tester.h"
#include "gui/memory/MemoryMapView.h"
#include "gui/memory/TFMemory_Map.h"
#include "gui/s7/TFS7_Protocol_Set_Access.h"

namespace tessera::gui {
namespace {

namespace fs = std::filesystem;

// Device 1: uplink rules 1 (bytes 0-3, test 01) and 2 (bytes 4-5, test 02), a disabled third, a downlink rule
// reading bytes 20-21 on port 10; device 2: one uplink rule on bytes 4-5. S7comm: read rows 1 (String, bytes
// 10-15) and 2 (a Bit in byte 15), write row 1 (bytes 0-3).
const fs::path Fixture = fs::path(TESSERA_TEST_DATA_DIR) / "memory" / "project";

// Copies the three project files, overwriting any left by an earlier copy into the same folder.
void copy_fixture(const fs::path& to) {
    fs::create_directories(to);
    for (const char* name : {"ParGen.xml", "LoRaWAN_Gateway.xml", "S7_Protocol.xml"})
        fs::copy_file(Fixture / name, to / name, fs::copy_options::overwrite_existing);
}

template <class W> W* modal() {
    // Null when no modal widget is active or it is of another type; callers assert against that.
    return qobject_cast<W*>(QApplication::activeModalWidget());
}

class MemoryMapWindowTest : public test::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // Each test starts with project P, built from the fixture files, remembered as the last
        // one opened.
        copy_fixture(ws() / "PROJECTS" / "P");
        test::write_text(settings_file(),
                         "<Conf_Settings><lastproj><projectname>P</projectname></lastproj></Conf_Settings>");
        // File dialogs take their answers from queue_answer instead of the user.
        FileDialog::set_scripted(true);
    }
};

TEST_F(MemoryMapWindowTest, HoveringNamesTheOwnersAndAClickOpensTheRuleInItsWindow) {
    TFTesseraFirmWare& main = start();
    bool checked = false;
    // Everything below runs inside the map's modal loop; each nested when_modal is queued just
    // before the click or key that opens the next dialog.
    test::when_modal([&] {
        TFMemory_Map* map = modal<TFMemory_Map>();
        ASSERT_NE(map, nullptr);
        MemoryMapView* view = map->Memory_Map;
        // Scrolled first, so the byte's centre lies in the visible part of the view and the mouse
        // events reach it.
        map->SB_Map->ensureVisible(view->byte_centre(MemoryKind::LoRaWAN, 4).x(),
                                   view->byte_centre(MemoryKind::LoRaWAN, 4).y());
        QTest::mouseMove(view, view->byte_centre(MemoryKind::LoRaWAN, 4));
        // Byte 4 is shared by device 1's rule 2 (bytes 4-5) and device 2's rule 1 (bytes 4-5), so
        // both owners follow the overlap line.
        EXPECT_EQ(map->L_Byte->text().toStdString(), "Byte 4\nOverlap: written by more than one device or row\n"
                                                     "Device 1 (70B3D57ED0000001), UpLink Rule 2 - Battery\n"
                                                     "Device 2 (70B3D57ED0000002), UpLink Rule 1 - Speed");

        // Byte 21: device 1's downlink rule. Its window opens at that rule.
        test::when_modal([&] {
            auto* lorawan = modal<TFLoRaWAN_Gateway>();
            ASSERT_NE(lorawan, nullptr);
            EXPECT_EQ(lorawan->ASG_LoRaWAN_Device_List->currentIndex().row(), 0);
            EXPECT_EQ(lorawan->PC_LoRaWAN_Device_Rules_List->currentWidget(), lorawan->TS_LoRaWAN_Downlink_Rules_List);
            const QModelIndex current = lorawan->ACG_LoRaWAN_Downlink->currentIndex();
            EXPECT_EQ(current.row(), 0);
            EXPECT_EQ(current.column(), down_col::PositionByte);
        });
        // The LoRaWAN window is rejected by when_modal after its checks, which returns control to
        // the map.
        QTest::mouseClick(view, Qt::LeftButton, {}, view->byte_centre(MemoryKind::LoRaWAN, 21));

        // The S7comm input area's byte 12: read row 1, in the S7comm window.
        test::when_modal([&] {
            auto* s7 = modal<TFS7_Protocol_Set_Access>();
            ASSERT_NE(s7, nullptr);
            EXPECT_EQ(s7->PC_S7_Protocol->currentWidget(), s7->TS_S7_Read);
            EXPECT_EQ(s7->ACG_S7_Read->currentIndex().row(), 0);
            EXPECT_EQ(s7->ACG_S7_Read->currentIndex().column(), s7_read_layout().position);
            checked = true;
        });
        map->SB_Map->ensureVisible(view->byte_centre(MemoryKind::S7_Input, 12).x(),
                                   view->byte_centre(MemoryKind::S7_Input, 12).y());
        // 12 lies within read row 1's bytes 10 to 15, so row 0 of the read table is expected
        // current.
        QTest::mouseClick(view, Qt::LeftButton, {}, view->byte_centre(MemoryKind::S7_Input, 12));
        // A free byte opens nothing.
        QTest::mouseClick(view, Qt::LeftButton, {}, view->byte_centre(MemoryKind::S7_Input, 100));
        // Nothing opened, so the map itself is still the active modal.
        EXPECT_EQ(QApplication::activeModalWidget(), map);
    });
    // Enters the map's modal loop; when_modal rejects the map once the queued action ends, which
    // lets this click return.
    QTest::mouseClick(main.Btn_Memory_Map, Qt::LeftButton);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(MessageBox::shown().empty());
}

// Texts and controls keep off the window's edges.
void expect_inside_margins(QWidget* dialog, std::initializer_list<QWidget*> controls) {
    for (QWidget* c : controls) {
        // The control's rectangle in dialog coordinates; only the left and right edges are held to
        // the 8-pixel margin.
        const QRect r(c->mapTo(dialog, QPoint(0, 0)), c->size());
        EXPECT_GE(r.left(), 8) << c->objectName().toStdString();
        EXPECT_LE(r.right(), dialog->width() - 8) << c->objectName().toStdString();
    }
}

// Keys go where the dialog's focus is, as they would with the dialog in front.
void press(QWidget* dialog, Qt::Key key, int times = 1) {
    for (int i = 0; i < times; ++i) {
        // Focus is read again for each press, since a key such as Tab moves it.
        QWidget* focus = dialog->focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
    }
}

TEST_F(MemoryMapWindowTest, KeysWalkTheBytesAndEnterOpensTheRule) {
    TFTesseraFirmWare& main = start();
    bool checked = false;
    test::when_modal([&] {
        TFMemory_Map* map = modal<TFMemory_Map>();
        ASSERT_NE(map, nullptr);
        expect_inside_margins(map, {map->L_Help, map->L_Byte});
        ASSERT_TRUE(QTest::qWaitForWindowActive(map));
        QTest::mouseMove(map->L_Help); // the mouse, left by earlier tests, away from the bytes
        MemoryMapView* view = map->Memory_Map;
        // At most five Tabs, so a changed tab order fails the assert below instead of looping.
        for (int i = 0; i < 5 && map->focusWidget() != view; ++i)
            press(map, Qt::Key_Tab);
        ASSERT_EQ(map->focusWidget(), view);
        // Two Page Ups before Home, so the walk starts from byte 0 of the first area, the LoRaWAN
        // one.
        press(map, Qt::Key_PageUp, 2);
        press(map, Qt::Key_Home);
        EXPECT_TRUE(map->L_Byte->text().startsWith("Byte 0\n")) << map->L_Byte->text().toStdString();
        // Four steps right from byte 0 reach byte 4, the overlapping byte.
        press(map, Qt::Key_Right, 4);
        EXPECT_TRUE(map->L_Byte->text().startsWith("Byte 4\nOverlap")) << map->L_Byte->text().toStdString();

        // Byte 21: device 1's downlink rule.
        test::when_modal([&] {
            auto* lorawan = modal<TFLoRaWAN_Gateway>();
            ASSERT_NE(lorawan, nullptr);
            EXPECT_EQ(lorawan->PC_LoRaWAN_Device_Rules_List->currentWidget(), lorawan->TS_LoRaWAN_Downlink_Rules_List);
            EXPECT_EQ(lorawan->ACG_LoRaWAN_Downlink->currentIndex().row(), 0);
        });
        // 17 more steps take the cursor from byte 4 to byte 21, the downlink rule's byte.
        press(map, Qt::Key_Right, 17);
        press(map, Qt::Key_Return);
        // Once the LoRaWAN window is rejected, the map is the active modal again.
        EXPECT_EQ(QApplication::activeModalWidget(), map);

        // Page Down goes to the S7comm input area; its byte 12 is read row 1's.
        test::when_modal([&] {
            auto* s7 = modal<TFS7_Protocol_Set_Access>();
            ASSERT_NE(s7, nullptr);
            EXPECT_EQ(s7->PC_S7_Protocol->currentWidget(), s7->TS_S7_Read);
            EXPECT_EQ(s7->ACG_S7_Read->currentIndex().row(), 0);
            checked = true;
        });
        // Page Down starts the S7comm input area at its byte 0, so 12 steps right reach byte 12.
        press(map, Qt::Key_PageDown);
        press(map, Qt::Key_Right, 12);
        EXPECT_TRUE(map->L_Byte->text().startsWith("Byte 12\n")) << map->L_Byte->text().toStdString();
        press(map, Qt::Key_Return);
        // Escape closes the map; when_modal would reject it only if it stayed open.
        press(map, Qt::Key_Escape);
    });
    QTest::mouseClick(main.Btn_Memory_Map, Qt::LeftButton);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(MessageBox::shown().empty());
}

TEST_F(MemoryMapWindowTest, ExportsThePictureAsSvgOrPng) {
    TFTesseraFirmWare& main = start();
    const fs::path svg = ws() / "map.svg";
    const fs::path png = ws() / "map"; // the chosen filter adds ".png"
    test::when_modal([&] {
        TFMemory_Map* map = modal<TFMemory_Map>();
        ASSERT_NE(map, nullptr);
        // The second argument picks the filter: 1 with an .svg path, 0 with a bare path that the
        // filter extends to map.png.
        FileDialog::queue_answer(to_qstring(svg), 1);
        QTest::mouseClick(map->Btn_Export, Qt::LeftButton);
        FileDialog::queue_answer(to_qstring(png), 0);
        QTest::mouseClick(map->Btn_Export, Qt::LeftButton);
    });
    QTest::mouseClick(main.Btn_Memory_Map, Qt::LeftButton);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(svg.c_str()));
    // Exactly three groups with class memory in the SVG root.
    EXPECT_EQ(doc.select_nodes("/svg/g[@class='memory']").size(), 3u);
    // The PNG file is recognised by its eight leading signature bytes.
    EXPECT_EQ(test::read_text(ws() / "map.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_TRUE(MessageBox::shown().empty());
}

class PayloadTesterTest : public test::EditingWindowTest<TFLoRaWAN_Gateway> {
protected:
    // The window over the fixture, device 2 selected.
    void show_at_device_2() {
        copy_fixture(dir.path().toStdString());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Row 1 of the device list is selected before the tester is opened from the window.
        window->ASG_LoRaWAN_Device_List->set_current_cell(1, dev_col::DeviceEUI);
    }
    static QString cell(QTableWidget* t, int row, int col) {
        const QTableWidgetItem* item = t->item(row, col);
        // A cell without an item reads as an empty string, so missing cells compare equal to "".
        return item ? item->text() : QString();
    }
};

TEST_F(PayloadTesterTest, UplinkRulesFilteredByTheirTestAndDownlinkFramesFromTheTestedMemory) {
    ASSERT_NO_FATAL_FAILURE(show_at_device_2());
    bool checked = false;
    test::when_modal([&] {
        auto* tester = modal<TFPayload_Tester>();
        ASSERT_NE(tester, nullptr);
        QTest::keyClicks(tester->E_Port, "2");
        // Port 2 with first byte 01: rule 1's test matches and its bytes 0A 0B 0C 0D land at
        // memory byte 0 on, while rule 2's test expects 02 and fails.
        QTest::keyClicks(tester->E_Payload, "01 0a 0b 0c 0d");
        QTest::mouseClick(tester->Btn_Test_Uplink, Qt::LeftButton);
        QTableWidget* t = tester->TW_Results;
        ASSERT_EQ(t->rowCount(), 3);
        EXPECT_EQ(cell(t, 0, 1), "applied");
        EXPECT_EQ(cell(t, 0, 2), "0: 0A0B0C0D");
        EXPECT_EQ(cell(t, 1, 1), "not applied: bytes 0 to 0 are 01, the test expects 02");
        EXPECT_EQ(cell(t, 1, 2), "");
        EXPECT_EQ(cell(t, 2, 1), "not applied: the rule is disabled");
        EXPECT_TRUE(tester->Memory_Map->byte_tip(MemoryKind::LoRaWAN, 1).startsWith("Byte 1 = 0B\n"));

        // The downlink rule sends bytes 20-21 after one byte of its own: first from the memory as the test
        // left it, then with bytes typed at position 20.
        QTest::mouseClick(tester->Btn_Test_Downlink, Qt::LeftButton);
        // A single row for the single downlink rule; the frame is its own zero byte followed by
        // bytes 20-21, still zero.
        ASSERT_EQ(t->rowCount(), 1);
        EXPECT_EQ(cell(t, 0, 1), "sent on port 10");
        EXPECT_EQ(cell(t, 0, 2), "000000");
        QTest::keyClicks(tester->E_From, "20");
        QTest::keyClicks(tester->E_Memory, "AB CD");
        // Return writes AB CD at memory byte 20 and reruns the downlink test, so the frame becomes
        // 00ABCD.
        QTest::keyClick(tester->E_Memory, Qt::Key_Return);
        EXPECT_EQ(cell(t, 0, 2), "00ABCD");

        tester->E_Payload->clear();
        // Three hex digits, an odd count, so the payload is refused with exactly one message box.
        QTest::keyClicks(tester->E_Payload, "01 0");
        QTest::mouseClick(tester->Btn_Test_Uplink, Qt::LeftButton);
        ASSERT_EQ(MessageBox::shown().size(), 1u);
        EXPECT_EQ(MessageBox::shown()[0].text, "The payload must be hexadecimal digits, two per byte");
        checked = true;
    });
    QTest::mouseClick(window->Btn_Test_Payload, Qt::LeftButton);
    EXPECT_TRUE(checked);
}

// Typed without the mouse, field after field as they stand; memory bytes past the end are named as such.
TEST_F(PayloadTesterTest, FieldsInTheirRowsOrderAndBytesPastTheMemoryEnd) {
    ASSERT_NO_FATAL_FAILURE(show_at_device_2());
    bool checked = false;
    test::when_modal([&] {
        auto* tester = modal<TFPayload_Tester>();
        ASSERT_NE(tester, nullptr);
        expect_inside_margins(tester, {tester->L_Port, tester->L_From, tester->Btn_Test_Uplink, tester->TW_Results});
        // The port field holds focus when the tester opens.
        ASSERT_EQ(tester->focusWidget(), tester->E_Port);
        QTest::keyClicks(tester->focusWidget(), "2");
        press(tester, Qt::Key_Tab);
        QTest::keyClicks(tester->focusWidget(), "01 0a 0b 0c 0d");
        press(tester, Qt::Key_Tab);
        EXPECT_EQ(tester->focusWidget(), tester->Btn_Test_Uplink);
        press(tester, Qt::Key_Tab);
        ASSERT_EQ(tester->focusWidget(), tester->E_From);
        // 1535 is the last index of the 1536-byte memory, so two bytes written from there run one
        // past the end.
        QTest::keyClicks(tester->focusWidget(), "1535");
        press(tester, Qt::Key_Tab);
        ASSERT_EQ(tester->focusWidget(), tester->E_Memory);
        QTest::keyClicks(tester->focusWidget(), "AB CD");
        press(tester, Qt::Key_Return);
        ASSERT_EQ(MessageBox::shown().size(), 1u);
        EXPECT_EQ(MessageBox::shown()[0].text,
                  "2 bytes from Position 1535 run past the end of the memory (1536 bytes)");
        checked = true;
    });
    QTest::mouseClick(window->Btn_Test_Payload, Qt::LeftButton);
    EXPECT_TRUE(checked);
}

TEST_F(PayloadTesterTest, MapOfTheUnsavedTablesSelectsTheRuleClicked) {
    copy_fixture(dir.path().toStdString());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    test::when_modal([&] {
        TFMemory_Map* map = modal<TFMemory_Map>();
        ASSERT_NE(map, nullptr);
        MemoryMapView* view = map->Memory_Map;
        // Byte 2 lies in device 1's uplink rule 1 (bytes 0-3), so the click should select row 0 of
        // the device list and of the uplink table.
        QTest::mouseClick(view, Qt::LeftButton, {}, view->byte_centre(MemoryKind::LoRaWAN, 2));
    });
    // The map is opened from the LoRaWAN window, over its tables as they stand, not as saved.
    QTest::mouseClick(window->Btn_Memory_Map, Qt::LeftButton);
    EXPECT_EQ(window->ASG_LoRaWAN_Device_List->currentIndex().row(), 0);
    EXPECT_EQ(window->PC_LoRaWAN_Device_Rules_List->currentWidget(), window->TS_LoRaWAN_Uplink_Rules_List);
    EXPECT_EQ(window->ACG_LoRaWAN_Uplink->currentIndex().row(), 0);
}

} // namespace
} // namespace tessera::gui
