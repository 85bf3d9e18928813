#include "update/TFBoot.h"

#include <QVBoxLayout>

#include "shell/AppValues.h"
#include "shell/GuiContext.h"

namespace tessera::gui {

TFBoot::TFBoot(GuiContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("TFBoot");
    title = make_title_panel(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->addWidget(title.P_Title);
    column->addStretch(1);
    setMinimumSize(560, 360);
}

void TFBoot::Set_Lang() {
    setWindowTitle(ctx_.text(Form_Type == 1 ? 1602 : 1600));
    title.L_SW_Desc->setText(ctx_.text(Form_Type == 1 ? 1603 : 1601));
}

void TFBoot::showEvent(QShowEvent* event) {
    title.L_SW_Code->setText(QString::fromUtf8(AppValues::SW_Code));
    Set_Lang();
    QDialog::showEvent(event);
}

} // namespace tessera::gui
