// The main window's memory map: the project's files as they stand, a click opening the rule's window there.
#include "gui/shell/TFTesseraFirmWare.h"

#include "core/lorawan/LoRaWAN_Tables.h"
#include "core/memory/MemoryMap.h"
#include "gui/common/GuiContext.h"
#include "gui/common/MessageBox.h"
#include "gui/lorawan/TFLoRaWAN_Gateway.h"
#include "gui/memory/TFMemory_Map.h"
#include "gui/s7/TFS7_Protocol_Set_Access.h"

#include <exception>

namespace tessera::gui {

// The map is loaded before the window is made or shown, so a project that cannot be read gives
// only an error and leaves any earlier map as it was.
void TFTesseraFirmWare::Show_Memory_Map() {
    MemoryMap map;
    try {
        map = load_memory_map(ctx_.app.Dir_Project);
    } catch (const std::exception& e) {
        MessageBox::error(this, QString::fromUtf8(e.what()));
        return;
    }
    // The map window is made once and kept, and the connection is made only then, so a later
    // opening does not link the same click to open_memory_owner twice.
    if (FMemory_Map == nullptr) {
        FMemory_Map = new TFMemory_Map(ctx_, this);
        connect(FMemory_Map, &TFMemory_Map::owner_activated, this, &TFTesseraFirmWare::open_memory_owner);
    }
    FMemory_Map->set_map(std::move(map));
    FMemory_Map->exec();
}

void TFTesseraFirmWare::open_memory_owner(const MemoryOwner& owner) {
    // The gateway and S7 windows may still be null if start-up put off their creation until after
    // the first paint, so they are created here before use.
    create_windows();
    switch (owner.table) {
    case OwnerTable::Uplink:
        FLoRaWAN_Gateway->open_at({owner.device, LoRaWANPlace::Uplink, owner.rule, up_col::PositionByte});
        FLoRaWAN_Gateway->exec();
        break;
    case OwnerTable::Downlink:
        FLoRaWAN_Gateway->open_at({owner.device, LoRaWANPlace::Downlink, owner.rule, down_col::PositionByte});
        FLoRaWAN_Gateway->exec();
        break;
    // Both S7 tables share one window, and the table picks its read or write side.
    case OwnerTable::S7_Read:
    case OwnerTable::S7_Write:
        FS7_Protocol_Set_Access->open_at(owner.table == OwnerTable::S7_Write ? TFS7_Protocol_Set_Access::Write
                                                                             : TFS7_Protocol_Set_Access::Read,
                                         owner.rule);
        FS7_Protocol_Set_Access->exec();
        break;
    }
    // The window may have saved changes: the map shows the files as they are now.
    try {
        FMemory_Map->set_map(load_memory_map(ctx_.app.Dir_Project));
    } catch (const std::exception& e) {
        // The error box is parented to the map window rather than the main window.
        MessageBox::error(FMemory_Map, QString::fromUtf8(e.what()));
    }
}

} // namespace tessera::gui
