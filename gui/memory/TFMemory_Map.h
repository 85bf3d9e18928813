#pragma once

#include "core/memory/MemoryMap.h"
#include "gui/common/WindowParts.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QScrollArea;

namespace tessera::gui {

struct GuiContext;
class MemoryMapView;

// The "Memory Map" window: the converter's three memories as the rules use them, with a legend, the owners of
// the byte under the mouse and "Export picture…". A click on a rule's byte is handed to whoever opened the
// window (owner_activated), which opens or selects that rule.
class TFMemory_Map : public QDialog {
    Q_OBJECT
public:
    explicit TFMemory_Map(GuiContext& ctx, QWidget* parent = nullptr);
    void Set_Lang();
    void set_map(MemoryMap map);

    TitlePanel title;
    QLabel* L_Help;
    QScrollArea* SB_Map;
    MemoryMapView* Memory_Map;
    QLabel* L_Byte;
    QPushButton* Btn_Export;
    QPushButton* Btn_OK;

    void Btn_ExportClick();

signals:
    void owner_activated(const tessera::MemoryOwner& owner);

private:
    GuiContext& ctx_;
};

} // namespace tessera::gui
