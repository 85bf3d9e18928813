#include "lorawan/TFLoRaWAN_Gateway.h"

#include <QVBoxLayout>

#include "shell/AppValues.h"
#include "shell/GuiContext.h"

namespace tessera::gui {

TFLoRaWAN_Gateway::TFLoRaWAN_Gateway(GuiContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("TFLoRaWAN_Gateway");
    title = make_title_panel(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->addWidget(title.P_Title);
    column->addStretch(1);
    setMinimumSize(640, 400);
    title.L_SW_Code->setText(QString::fromUtf8(AppValues::SW_Code));
    Set_Lang();
}

void TFLoRaWAN_Gateway::Set_Lang() {
    setWindowTitle(ctx_.text(5400));
    title.L_SW_Desc->setText(ctx_.text(5401));
}

} // namespace tessera::gui
