#pragma once

#include <QDialog>

#include "common/WindowParts.h"

namespace tessera::gui {

struct GuiContext;

// Communication settings window (its fields arrive with their own change).
class TFParGen : public QDialog {
    Q_OBJECT
public:
    explicit TFParGen(GuiContext& ctx, QWidget* parent = nullptr);

    void Set_Lang();

    TitlePanel title;

private:
    GuiContext& ctx_;
};

} // namespace tessera::gui
