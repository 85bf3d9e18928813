#pragma once

#include <QDialog>
#include <QLineEdit>

#include "gui/common/WindowParts.h"

namespace tessera::gui {

struct GuiContext;

// Creates a configuration folder (with its bin folder) and makes it the active one.
class TFNew_Project : public QDialog {
    Q_OBJECT
public:
    explicit TFNew_Project(GuiContext& ctx, QWidget* parent = nullptr);

    void Set_Lang();
    // Checks the typed name; closes with OK only when the configuration was created.
    void Btn_OKClick();

    TitlePanel title;
    QLabel* Label1;
    QLineEdit* E_New_Proj;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    GuiContext& ctx_;
};

} // namespace tessera::gui
