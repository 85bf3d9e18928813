#pragma once

#include <QDialog>

#include "common/WindowParts.h"

namespace tessera::gui {

struct GuiContext;

// Update window (its fields and the hand-over to the updater arrive with their own change). Unlike the other
// windows it takes its software code and texts each time it is shown.
class TFBoot : public QDialog {
    Q_OBJECT
public:
    explicit TFBoot(GuiContext& ctx, QWidget* parent = nullptr);

    void Set_Lang();

    // 1: update over Ethernet, the only kind this model uses; 0: serial.
    int Form_Type = 1;
    TitlePanel title;

protected:
    void showEvent(QShowEvent* event) override;

private:
    GuiContext& ctx_;
};

} // namespace tessera::gui
