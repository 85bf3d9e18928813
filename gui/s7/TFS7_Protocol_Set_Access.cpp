#include "s7/TFS7_Protocol_Set_Access.h"

#include <QVBoxLayout>

#include "shell/AppValues.h"
#include "shell/GuiContext.h"

namespace tessera::gui {

TFS7_Protocol_Set_Access::TFS7_Protocol_Set_Access(GuiContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("TFS7_Protocol_Set_Access");
    title = make_title_panel(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->addWidget(title.P_Title);
    column->addStretch(1);
    setMinimumSize(640, 400);
    title.L_SW_Code->setText(QString::fromUtf8(AppValues::SW_Code));
    Set_Lang();
}

void TFS7_Protocol_Set_Access::Set_Lang() {
    setWindowTitle(ctx_.text(5100));
    title.L_SW_Desc->setText(ctx_.text(5101));
}

} // namespace tessera::gui
