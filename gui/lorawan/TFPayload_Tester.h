#pragma once

#include "core/lorawan/DeviceLoRa.h"
#include "core/memory/MemoryMap.h"
#include "core/memory/PayloadTester.h"
#include "gui/common/WindowParts.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTableWidget;

namespace tessera::gui {

struct GuiContext;
class MemoryMapView;

// "Payload Tester": a frame from a network server's log tried on the rules of one device. Uplink: each rule in
// order, whether it applies and why not, and the bytes it writes; those bytes stay in the tester's memory and
// are shown on the map. Downlink: the frame each rule would send from that memory, or from bytes typed in.
class TFPayload_Tester : public QDialog {
    Q_OBJECT
public:
    explicit TFPayload_Tester(GuiContext& ctx, QWidget* parent = nullptr);
    void Set_Lang();
    // The device (a copy: the tester never changes the tables), its row, and the map of the tables it belongs to.
    void set_device(const TDeviceLoRa& device, int device_row, MemoryMap map);

    TitlePanel title;
    QLabel* L_Port;
    QLineEdit* E_Port;
    QLabel* L_Payload;
    QLineEdit* E_Payload;
    QPushButton* Btn_Test_Uplink;
    QLabel* L_Memory;
    QLineEdit* E_Memory;
    QLabel* L_From;
    QLineEdit* E_From;
    QPushButton* Btn_Test_Downlink;
    QTableWidget* TW_Results;
    QScrollArea* SB_Map;
    MemoryMapView* Memory_Map;
    QPushButton* Btn_OK;

    void Btn_Test_UplinkClick();
    void Btn_Test_DownlinkClick();

private:
    void show_rows(const std::vector<std::array<QString, 3>>& rows);
    void show_memory();

    GuiContext& ctx_;
    TDeviceLoRa device_;
    int device_row_ = 0;
    LoRaWANMemory memory_{};
    std::vector<std::optional<uint8_t>> known_; // bytes the tests have set
};

} // namespace tessera::gui
