#pragma once

#include <QDialog>

#include "common/WindowParts.h"

namespace tessera::gui {

struct GuiContext;

// S7comm access window (its rule tables arrive with their own change).
class TFS7_Protocol_Set_Access : public QDialog {
    Q_OBJECT
public:
    explicit TFS7_Protocol_Set_Access(GuiContext& ctx, QWidget* parent = nullptr);

    void Set_Lang();

    TitlePanel title;

private:
    GuiContext& ctx_;
};

} // namespace tessera::gui
