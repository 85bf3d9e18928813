#pragma once

#include <QDialog>
#include <QListWidget>

#include <string>
#include <vector>

#include "gui/common/WindowParts.h"

namespace tessera::gui {

struct GuiContext;

// Lists the configurations in PROJECTS and lets the user pick one; the main window opens the pick on OK.
class TFOpenConf : public QDialog {
    Q_OBJECT
public:
    explicit TFOpenConf(GuiContext& ctx, QWidget* parent = nullptr);

    void Set_Lang();
    // Rebuilds SL and the list from PROJECTS, then pre-selects the active configuration (or the first one).
    void Load_Existing_Configuration();

    std::vector<std::string> SL;
    std::string Name_Conf;

    TitlePanel title;
    QLabel* Label1;
    QListWidget* ListBox1;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    GuiContext& ctx_;
};

} // namespace tessera::gui
