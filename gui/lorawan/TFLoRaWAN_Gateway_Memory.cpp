// The LoRaWAN window's way into the converter's memory: the memory map of the tables as they stand, and the
// payload tester of the selected device.
#include "gui/lorawan/TFLoRaWAN_Gateway.h"

#include "core/common/Text.h"
#include "core/lorawan/LoRaWAN_Tables.h"
#include "core/memory/MemoryMap.h"
#include "core/shell/AppValues.h"
#include "gui/common/GuiContext.h"
#include "gui/common/MessageBox.h"
#include "gui/common/RuleTableView.h"
#include "gui/lorawan/TFPayload_Tester.h"
#include "gui/memory/TFMemory_Map.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>

namespace tessera::gui {

// The two buttons sit in one widget set as the rule tabs' top-right corner widget, so they stay in
// place whichever page is shown; the only margin is 2 pixels below.
void TFLoRaWAN_Gateway::make_memory_buttons() {
    auto* corner = new QWidget(PC_LoRaWAN_Device_Rules_List);
    auto* row = new QHBoxLayout(corner);
    row->setContentsMargins(0, 0, 0, 2);
    Btn_Test_Payload = make_button(corner, "Btn_Test_Payload");
    Btn_Memory_Map = make_button(corner, "Btn_Memory_Map");
    row->addWidget(Btn_Test_Payload);
    row->addWidget(Btn_Memory_Map);
    PC_LoRaWAN_Device_Rules_List->setCornerWidget(corner, Qt::TopRightCorner);
    connect(Btn_Memory_Map, &QPushButton::clicked, this, &TFLoRaWAN_Gateway::Btn_Memory_MapClick);
    connect(Btn_Test_Payload, &QPushButton::clicked, this, &TFLoRaWAN_Gateway::Btn_Test_PayloadClick);
}

// Every table is taken into DeviceList_ first, so the map is built from the edits as they stand
// rather than from the files on disk.
void TFLoRaWAN_Gateway::Btn_Memory_MapClick() {
    for (const int grid : {Grid_Devices, Grid_Uplink, Grid_Downlink})
        take_into_list(grid);
    TFMemory_Map map(ctx_, this);
    map.set_map(memory_map_with(ctx_.app.Dir_Project, &DeviceList_, ModeMaster_, nullptr));
    std::optional<LoRaWANPlace> chosen;
    // Only owners in an uplink or downlink table lead anywhere: the click fills `chosen` with that
    // rule's PositionByte cell and closes the map, while other owners leave the map open. `chosen`
    // is filled during exec and read once it returns.
    connect(&map, &TFMemory_Map::owner_activated, &map, [&](const MemoryOwner& owner) {
        if (owner.table != OwnerTable::Uplink && owner.table != OwnerTable::Downlink)
            return;
        chosen = LoRaWANPlace{
            owner.device, owner.table == OwnerTable::Uplink ? LoRaWANPlace::Uplink : LoRaWANPlace::Downlink, owner.rule,
            owner.table == OwnerTable::Uplink ? up_col::PositionByte : down_col::PositionByte};
        map.accept();
    });
    map.exec();
    // go_to runs only after the map has closed, so the selected cell and the focus land in this
    // window's rule table.
    if (chosen)
        go_to(*chosen);
}

// The tables go into the list first, so the tester and its memory map see the unsaved edits.
void TFLoRaWAN_Gateway::Btn_Test_PayloadClick() {
    for (const int grid : {Grid_Devices, Grid_Uplink, Grid_Downlink})
        take_into_list(grid);
    const TDeviceLoRa* device = rules_device();
    // Without a device, or with a device whose EUI is blank, nothing is tested and text 5564 is
    // shown.
    if (!device || trim_view(device->FDeviceEUI).empty()) {
        MessageBox::error(this, ctx_.text(5564));
        return;
    }
    // The tester is made once and kept as a child of this window, so later tests reuse it.
    if (!payload_tester_)
        payload_tester_ = new TFPayload_Tester(ctx_, this);
    // In end-node mode the device position passed is always 1; in gateway mode it is the selected
    // device row.
    payload_tester_->set_device(*device, ModeMaster_ ? device_row() : 1,
                                memory_map_with(ctx_.app.Dir_Project, &DeviceList_, ModeMaster_, nullptr));
    payload_tester_->exec();
}

} // namespace tessera::gui
