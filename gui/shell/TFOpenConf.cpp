/*
 * Shows the configuration folders found under the projects directory as a single-selection list
 * and keeps Name_Conf equal to the highlighted entry, which the caller reads after OK. Each time
 * the program opens the dialog, showEvent refills SL and the list through
 * Load_Existing_Configuration, so the list matches the folder at that moment. SL and the list rows
 * share indices, which is how a highlighted row becomes a name.
 */
#include "gui/shell/TFOpenConf.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include "core/shell/Configurations.h"
#include "gui/common/Accessibility.h"
#include "gui/common/GuiContext.h"

namespace tessera::gui {

TFOpenConf::TFOpenConf(GuiContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("TFOpenConf");
    title = make_title_panel(this);
    Label1 = make_label(this, "Label1");
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setMinimumSize(360, 220);
    Btn_OK = make_button(this, "Btn_OK");
    Btn_Cancel = make_button(this, "Btn_Cancel");
    // Enter accepts, like a double click on an item.
    Btn_OK->setDefault(true);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 8);
    body->setSpacing(6);
    body->addWidget(Label1);
    body->addWidget(ListBox1);

    lay_out_dialog(this, title.P_Title, body, make_button_panel(this, {Btn_OK, Btn_Cancel}), 16);

    set_fixed_dialog_frame(this);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Follows the selection whether it moved by click or by keyboard, so OK opens what is highlighted.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < static_cast<int>(SL.size()))
            Name_Conf = SL[static_cast<std::size_t>(row)];
    });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    Set_Lang();
}

void TFOpenConf::Set_Lang() {
    setWindowTitle(ctx_.text(200));
    title.L_SW_Desc->setText(ctx_.text(201));
    Label1->setText(ctx_.text(202));
    Btn_OK->setText(ctx_.text(203));
    Btn_OK->setToolTip(ctx_.text(206));
    Btn_Cancel->setText(ctx_.text(204));
    Btn_Cancel->setToolTip(ctx_.text(207));
    ListBox1->setToolTip(ctx_.text(205));
    name_controls(this);
}

void TFOpenConf::Load_Existing_Configuration() {
    SL = list_configurations(ctx_.app.Dir_Projects);
    // Signals are held back while the list is rebuilt, so currentRowChanged reacts only to the
    // pre-selection below.
    ListBox1->blockSignals(true);
    ListBox1->clear();
    for (const std::string& name : SL)
        ListBox1->addItem(QString::fromStdString(name));
    ListBox1->blockSignals(false);

    // Example: SL {"A","B","C"} with "B" active gives index 1. With no match the first entry is
    // taken, and an empty folder list leaves Name_Conf empty.
    int index = Search_Open_Conf(SL, active_configuration_name(ctx_.app));
    if (index < 0 && !SL.empty())
        index = 0;
    if (index >= 0) {
        ListBox1->setCurrentRow(index);
        // Set directly as well, so Name_Conf does not rely on the row-change signal having fired.
        Name_Conf = SL[static_cast<std::size_t>(index)];
    } else {
        Name_Conf.clear();
    }
}

void TFOpenConf::showEvent(QShowEvent* event) {
    // Only when the program opens the window, not when the window system shows it again after minimising.
    if (!event->spontaneous()) {
        Load_Existing_Configuration();
        ListBox1->setFocus();
    }
    QDialog::showEvent(event);
}

} // namespace tessera::gui
