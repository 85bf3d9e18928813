#pragma once

#include <optional>
#include <utility>

#include <QDialog>
#include <QPushButton>
#include <QTabWidget>

#include "core/common/RuleGrid.h"
#include "core/s7/S7Rules.h"
#include "gui/common/RuleTableView.h"
#include "gui/common/WindowParts.h"

namespace tessera::gui {

struct GuiContext;
class FindBar;
class PlcCheckPanel;

// S7comm access window: the read and write rule tables of the active configuration on two pages, read from
// S7_Protocol.xml at every opening and written back by OK after the core check.
class TFS7_Protocol_Set_Access : public QDialog {
    Q_OBJECT
public:
    explicit TFS7_Protocol_Set_Access(GuiContext& ctx, QWidget* parent = nullptr);
    ~TFS7_Protocol_Set_Access() override;

    void Set_Lang();
    bool Controllo_dati();
    // OK's step after the check: the overlapping rules in one question, Yes to save anyway. On No the first
    // warned cell is selected and false returned.
    bool Confirm_Warnings();

    enum Table { Read = 0, Write = 1 };
    bool Do_Copy_In_Read() const { return copy_flags_.copied(Read); }
    bool Do_Copy_In_Write() const { return copy_flags_.copied(Write); }
    // The table of the page that is shown: the one the row buttons act on.
    RuleTableView* current_table() const;
    S7Tables& tables() { return tables_; }
    // The next showing selects the Position cell of this row once the file is loaded (the memory map's click
    // from the main window).
    void open_at(Table table, int row) { open_at_ = {table, row}; }
    // Shows `row` of `table` on its page with its Position cell current.
    void show_rule(Table table, int row);

    TitlePanel title;
    QTabWidget* PC_S7_Protocol;
    QWidget* TS_S7_Read;
    QWidget* TS_S7_Write;
    RuleTableView* ACG_S7_Read;
    RuleTableView* ACG_S7_Write;
    QPushButton* Btn_InsRow;
    QPushButton* Btn_DelRow;
    QPushButton* Btn_CopyRow;
    QPushButton* Btn_PasteRow;
    QPushButton* Btn_Import;
    QPushButton* Btn_Export;
    // The memory map of the tables as they are.
    QPushButton* Btn_Memory_Map;
    QPushButton* Btn_Check;
    PlcCheckPanel* P_Check;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
    FindBar* P_Find;

public slots:
    // Asks question 1336 first when anything was changed since the window opened.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    // Asked by OK: rules holding data from the first rule without PLC address on would be lost. True when the
    // user drops them; on "Keep editing" the rule where the list ends becomes current.
    bool Save_Despite_Lost_Rows();
    bool has_changes();
    void Btn_OKClick();
    void Btn_InsRowClick();
    void Btn_DelRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();
    void Btn_ImportClick();
    void Btn_ExportClick();
    void Btn_Memory_MapClick();
    void Btn_CheckClick();
    void go_to_rule(bool write_table, int row);
    void size_columns(RuleTableView* view);

    GuiContext& ctx_;
    S7Tables tables_;
    S7Tables opened_;
    CopyFlags copy_flags_{2};
    // The file exists as something OK must not replace: OK shows this instead.
    QString unusable_file_;
    std::optional<std::pair<Table, int>> open_at_;
};

} // namespace tessera::gui
