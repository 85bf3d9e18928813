// The S7comm window's memory map: the tables as they stand, a click selecting the rule.
#include "gui/s7/TFS7_Protocol_Set_Access.h"

#include "core/memory/MemoryMap.h"
#include "core/s7/S7Rules.h"
#include "core/shell/AppValues.h"
#include "gui/common/GuiContext.h"
#include "gui/common/RuleTableView.h"
#include "gui/memory/TFMemory_Map.h"

#include <QTabWidget>

namespace tessera::gui {

void TFS7_Protocol_Set_Access::show_rule(Table table, int row) {
    RuleTableView* view = table == Write ? ACG_S7_Write : ACG_S7_Read;
    PC_S7_Protocol->setCurrentWidget(table == Write ? TS_S7_Write : TS_S7_Read);
    view->set_current_cell(row, (table == Write ? s7_write_layout() : s7_read_layout()).position);
    view->setFocus(Qt::OtherFocusReason);
}

void TFS7_Protocol_Set_Access::Btn_Memory_MapClick() {
    ACG_S7_Read->commit_open_editor();
    ACG_S7_Write->commit_open_editor();
    TFMemory_Map map(ctx_, this);
    map.set_map(memory_map_with(ctx_.app.Dir_Project, nullptr, true, &tables_));
    std::optional<std::pair<Table, int>> chosen;
    connect(&map, &TFMemory_Map::owner_activated, &map, [&](const MemoryOwner& owner) {
        if (owner.table != OwnerTable::S7_Read && owner.table != OwnerTable::S7_Write)
            return;
        chosen = std::make_pair(owner.table == OwnerTable::S7_Write ? Write : Read, owner.rule);
        map.accept();
    });
    map.exec();
    if (chosen)
        show_rule(chosen->first, chosen->second);
}

} // namespace tessera::gui
