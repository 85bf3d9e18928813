#pragma once

#include <QDialog>

#include "common/WindowParts.h"

namespace tessera::gui {

struct GuiContext;

// LoRaWAN gateway window (its device and rule tables arrive with their own change).
class TFLoRaWAN_Gateway : public QDialog {
    Q_OBJECT
public:
    explicit TFLoRaWAN_Gateway(GuiContext& ctx, QWidget* parent = nullptr);

    void Set_Lang();

    TitlePanel title;

private:
    GuiContext& ctx_;
};

} // namespace tessera::gui
