#include "settings/TFParGen.h"

#include <QVBoxLayout>

#include "shell/AppValues.h"
#include "shell/GuiContext.h"

namespace tessera::gui {

TFParGen::TFParGen(GuiContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("TFParGen");
    title = make_title_panel(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->addWidget(title.P_Title);
    column->addStretch(1);
    setMinimumSize(640, 400);
    title.L_SW_Code->setText(QString::fromUtf8(AppValues::SW_Code));
    Set_Lang();
}

void TFParGen::Set_Lang() {
    setWindowTitle(ctx_.text(400));
    title.L_SW_Desc->setText(ctx_.text(401));
}

} // namespace tessera::gui
