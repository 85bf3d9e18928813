/*
 * Dialog that asks for the name of a new configuration. OK passes the name to
 * create_configuration. A nonzero result is the number of a text, which is shown as an error while
 * the dialog stays open. On success the new configuration is opened and the dialog is accepted.
 */
#include "gui/shell/TFNew_Project.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include "core/shell/Configurations.h"
#include "gui/common/Accessibility.h"
#include "gui/common/GuiContext.h"
#include "gui/common/MessageBox.h"

namespace tessera::gui {

TFNew_Project::TFNew_Project(GuiContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("TFNew_Project");
    title = make_title_panel(this);
    Label1 = make_label(this, "Label1");
    E_New_Proj = new QLineEdit(this);
    E_New_Proj->setObjectName("E_New_Proj");
    E_New_Proj->setMinimumWidth(360);
    Btn_OK = make_button(this, "Btn_OK");
    Btn_Cancel = make_button(this, "Btn_Cancel");
    // Enter in the name field acts as OK.
    Btn_OK->setDefault(true);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 8);
    body->setSpacing(6);
    body->addWidget(Label1);
    body->addWidget(E_New_Proj);

    lay_out_dialog(this, title.P_Title, body, make_button_panel(this, {Btn_OK, Btn_Cancel}), 16);

    set_fixed_dialog_frame(this);
    connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

// Called by the constructor and usable again to relabel all texts from the current string table;
// the controls are named after their texts are set.
void TFNew_Project::Set_Lang() {
    setWindowTitle(ctx_.text(100));
    title.L_SW_Desc->setText(ctx_.text(101));
    Label1->setText(ctx_.text(102));
    Btn_OK->setText(ctx_.text(103));
    Btn_OK->setToolTip(ctx_.text(109));
    Btn_Cancel->setText(ctx_.text(104));
    Btn_Cancel->setToolTip(ctx_.text(110));
    E_New_Proj->setToolTip(ctx_.text(108));
    name_controls(this);
}

void TFNew_Project::showEvent(QShowEvent* event) {
    // Only when the program opens the window, not when the window system shows it again after minimising.
    if (!event->spontaneous()) {
        // Each opening by the program starts with an empty field, so a name from the last use does
        // not remain.
        E_New_Proj->clear();
        E_New_Proj->setFocus();
    }
    QDialog::showEvent(event);
}

void TFNew_Project::Btn_OKClick() {
    // The text is passed as typed, with no trimming; judging an empty or duplicate name is left to
    // create_configuration.
    const std::string name = E_New_Proj->text().toStdString();
    const int message = create_configuration(ctx_.app, name);
    if (message != 0) {
        // The dialog is not closed, so the user can correct the name and press OK again.
        MessageBox::error(this, ctx_.text(message));
        return;
    }
    // The new configuration becomes the active one, with its file paths.
    open_configuration(ctx_.app, name);
    // Accepted only after the configuration is open, so the caller sees the new one active.
    accept();
}

} // namespace tessera::gui
