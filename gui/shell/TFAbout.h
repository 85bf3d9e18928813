#pragma once

#include <QDialog>

#include "gui/common/WindowParts.h"

namespace tessera::gui {

// Names the program, the converter, its codes and version; fixed English texts, never re-labelled.
class TFAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFAbout(QWidget* parent = nullptr);

    void Label4Click();

    ClickableLabel* Image2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label10;
    QLabel* Label6;
    QLabel* Label9;
    QLabel* Label8;
    QLabel* Label12;
    ClickableLabel* Label4;
    QPushButton* LbButton1;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace tessera::gui
