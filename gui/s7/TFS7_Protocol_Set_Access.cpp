/*
 * Edits the S7comm read and write rules on two tab pages of RuleTableView over tables_.read and
 * tables_.write, with row buttons, CSV import and export, a find bar, a memory map button, and a
 * PlcCheckPanel in a splitter beside the tabs. Each showing that the program starts reloads the
 * tables from the project file in FormShow and snapshots them into opened_. has_changes compares
 * against that snapshot when the user cancels. OK runs three steps in order (rows that would be
 * cut off, the data check, then warnings), then saves and accepts. Whichever step stops it makes
 * the offending cell current on its page. Most handlers commit an open cell editor first, so the
 * grids hold what was typed.
 */
#include "gui/s7/TFS7_Protocol_Set_Access.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QUndoStack>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include "gui/common/CsvTransfer.h"
#include "gui/common/ErrorReport.h"
#include "gui/common/MessageBox.h"
#include "gui/common/RowWarnings.h"
#include "core/common/Error.h"
#include "core/s7/S7Check.h"
#include "core/s7/S7Csv.h"
#include "core/s7/S7Warnings.h"
#include "core/lang/StringTable.h"
#include "core/shell/AppValues.h"
#include "gui/common/Accessibility.h"
#include "gui/common/FindBar.h"
#include "gui/common/GuiContext.h"
#include "gui/s7/PlcCheckPanel.h"

namespace tessera::gui {

namespace {

constexpr int Msg_Delete_Row = 5231; // "Are you sure to delete the Row number "
constexpr int Msg_S7_File_Unusable = 5290;
constexpr int Msg_Find_Rule_Hint = 5244;
constexpr int Msg_Read_Rows_Cut = 5236;
constexpr int Msg_Write_Rows_Cut = 5237;
constexpr int Msg_Keep_Editing = 5238;
constexpr int Msg_Drop_Rows = 5239;
constexpr int Msg_Exit_Without_Saving = 1336;
constexpr int Msg_Check_With_Plcs = 5256;
constexpr int Msg_Check_With_Plcs_Hint = 5257;

// Every optional behaviour of the rule tables is wired on both S7comm tables.
constexpr RuleTableView::Behaviours S7_Behaviours{true, true, true, true};

// A zero-margin layout lets the table fill the whole tab page.
QWidget* make_page(QWidget* parent, const char* name, RuleTableView* table) {
    auto* page = new QWidget(parent);
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table);
    return page;
}

} // namespace

TFS7_Protocol_Set_Access::TFS7_Protocol_Set_Access(GuiContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("TFS7_Protocol_Set_Access");
    title = make_title_panel(this);

    // Made without a parent; make_page's layout reparents each view into its tab page.
    ACG_S7_Read = new RuleTableView(tables_.read, ctx_, S7_Behaviours);
    ACG_S7_Read->setObjectName("ACG_S7_Read");
    ACG_S7_Write = new RuleTableView(tables_.write, ctx_, S7_Behaviours);
    ACG_S7_Write->setObjectName("ACG_S7_Write");
    PC_S7_Protocol = new QTabWidget(this);
    PC_S7_Protocol->setObjectName("PC_S7_Protocol");
    TS_S7_Read = make_page(PC_S7_Protocol, "TS_S7_Read", ACG_S7_Read);
    TS_S7_Write = make_page(PC_S7_Protocol, "TS_S7_Write", ACG_S7_Write);
    // Tab titles are left empty here and filled by Set_Lang.
    PC_S7_Protocol->addTab(TS_S7_Read, QString());
    PC_S7_Protocol->addTab(TS_S7_Write, QString());

    Btn_InsRow = make_button(this, "Btn_InsRow");
    Btn_DelRow = make_button(this, "Btn_DelRow");
    Btn_CopyRow = make_button(this, "Btn_CopyRow");
    Btn_PasteRow = make_button(this, "Btn_PasteRow");
    Btn_Import = make_button(this, "Btn_Import");
    Btn_Export = make_button(this, "Btn_Export");
    Btn_Memory_Map = make_button(this, "Btn_Memory_Map");
    Btn_Check = make_button(this, "Btn_Check");
    Btn_OK = make_button(this, "Btn_OK");
    Btn_Cancel = make_button(this, "Btn_Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 8, 12, 0);
    buttons->setSpacing(6);
    for (QPushButton* b : {Btn_InsRow, Btn_DelRow, Btn_CopyRow, Btn_PasteRow}) {
        b->setMinimumWidth(100);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    for (QPushButton* b : {Btn_OK, Btn_Cancel}) {
        b->setMinimumWidth(100);
        buttons->addWidget(b);
    }
    // Import and Export go in a second row under the row buttons: one row is too narrow for all of them in
    // the longer languages.
    auto* transfer = new QHBoxLayout;
    transfer->setContentsMargins(12, 6, 12, 0);
    transfer->setSpacing(6);
    for (QPushButton* b : {Btn_Import, Btn_Export, Btn_Memory_Map, Btn_Check}) {
        b->setMinimumWidth(100);
        transfer->addWidget(b);
    }
    transfer->addStretch(1);
    // Hidden until a check starts; PlcCheckPanel::start shows it.
    P_Check = new PlcCheckPanel(ctx_, this);
    P_Check->hide();

    // The lambda picks the table on the current tab each time it is called, and the search spans
    // from the PLC address column to that grid's last column.
    P_Find = new FindBar(
        [this]() -> FindBar::Scope {
            RuleTableView* view = current_table();
            return {view, {S7_PLC_Address, view->grid().last_column()}};
        },
        this);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 10, 12, 0);
    body->setSpacing(2);
    // The check's results stand beside the rules, so a result and its rule can be read together.
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName("SP_S7_Check");
    // Neither side can be dragged down to nothing.
    split->setChildrenCollapsible(false);
    split->addWidget(PC_S7_Protocol);
    split->addWidget(P_Check);
    // Extra width is shared three to two between the rules and the check results.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    body->addWidget(split);
    body->addWidget(P_Find);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    column->addWidget(title.P_Title);
    column->addLayout(body, 1);
    column->addLayout(buttons);
    column->addLayout(transfer);
    // An ordinary dialog that also has a maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setMinimumSize(760, 420);
    resize(1180, 660);

    connect(Btn_InsRow, &QPushButton::clicked, this, &TFS7_Protocol_Set_Access::Btn_InsRowClick);
    connect(Btn_DelRow, &QPushButton::clicked, this, &TFS7_Protocol_Set_Access::Btn_DelRowClick);
    connect(Btn_CopyRow, &QPushButton::clicked, this, &TFS7_Protocol_Set_Access::Btn_CopyRowClick);
    connect(Btn_PasteRow, &QPushButton::clicked, this, &TFS7_Protocol_Set_Access::Btn_PasteRowClick);
    connect(Btn_Import, &QPushButton::clicked, this, &TFS7_Protocol_Set_Access::Btn_ImportClick);
    connect(Btn_Export, &QPushButton::clicked, this, &TFS7_Protocol_Set_Access::Btn_ExportClick);
    connect(Btn_Memory_Map, &QPushButton::clicked, this, &TFS7_Protocol_Set_Access::Btn_Memory_MapClick);
    connect(Btn_OK, &QPushButton::clicked, this, &TFS7_Protocol_Set_Access::Btn_OKClick);
    connect(Btn_Check, &QPushButton::clicked, this, &TFS7_Protocol_Set_Access::Btn_CheckClick);
    connect(P_Check, &PlcCheckPanel::go_to_rule, this, &TFS7_Protocol_Set_Access::go_to_rule);
    // Btn_CheckClick disables the button; it comes back only when the check reports that it has
    // finished.
    connect(P_Check, &PlcCheckPanel::finished, this, [this] { Btn_Check->setEnabled(true); });
    connect(PC_S7_Protocol, &QTabWidget::currentChanged, this,
            [this] { P_Check->show_table(current_table() == ACG_S7_Write); });
    for (RuleTableView* view : {ACG_S7_Read, ACG_S7_Write}) {
        view->set_row_buttons({Btn_InsRow, Btn_DelRow, Btn_CopyRow, Btn_PasteRow});
        view->set_number_columns({S7_PLC_Port, S7_Rack, S7_Slot, S7_String_Len, S7_DB_Number, S7_PLC_Add, S7_PollTime});
    }
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    add_ok_shortcut(this, Btn_OK);
    P_Find->add_shortcuts(this);

    title.L_SW_Code->setText(QString::fromUtf8(AppValues::SW_Code));
    Set_Lang();
    // Column widths are computed when each view is first shown, not here.
    for (RuleTableView* view : {ACG_S7_Read, ACG_S7_Write})
        view->when_first_shown([this, view] { size_columns(view); });
}

TFS7_Protocol_Set_Access::~TFS7_Protocol_Set_Access() {
    // Joins the check's thread before the panel and the widgets it posts to are destroyed.
    P_Check->stop();
    // The tables' views go first: the grids they show are members, gone before QDialog deletes children.
    delete PC_S7_Protocol;
}

void TFS7_Protocol_Set_Access::Set_Lang() {
    setWindowTitle(ctx_.text(5100));
    title.L_SW_Desc->setText(ctx_.text(5101));
    Btn_OK->setText(ctx_.text(5102));
    Btn_OK->setToolTip(ok_hint(ctx_.text(5108)));
    Btn_Cancel->setText(ctx_.text(5103));
    Btn_Cancel->setToolTip(ctx_.text(5109));
    Btn_DelRow->setText(ctx_.text(5104));
    Btn_DelRow->setToolTip(RuleTableView::hint_with_keys(ctx_.text(5110), RuleTableView::delete_row_keys()));
    Btn_InsRow->setText(ctx_.text(5105));
    Btn_InsRow->setToolTip(RuleTableView::hint_with_keys(ctx_.text(5111), RuleTableView::insert_row_keys()));
    Btn_CopyRow->setText(ctx_.text(5106));
    Btn_CopyRow->setToolTip(RuleTableView::hint_with_keys(ctx_.text(5112), RuleTableView::copy_row_keys()));
    Btn_PasteRow->setText(ctx_.text(5107));
    Btn_PasteRow->setToolTip(RuleTableView::hint_with_keys(ctx_.text(5113), RuleTableView::paste_row_keys()));
    Btn_Import->setText(ctx_.text(5252));
    Btn_Import->setToolTip(ctx_.text(5254));
    Btn_Export->setText(ctx_.text(5253));
    Btn_Export->setToolTip(ctx_.text(5255));
    Btn_Memory_Map->setText(ctx_.text(5291));
    Btn_Memory_Map->setToolTip(ctx_.text(5292));
    Btn_Check->setText(ctx_.text(Msg_Check_With_Plcs));
    Btn_Check->setToolTip(ctx_.text(Msg_Check_With_Plcs_Hint));
    P_Check->Set_Lang();
    // Tabs are found by page, not by position.
    PC_S7_Protocol->setTabText(PC_S7_Protocol->indexOf(TS_S7_Read), ctx_.text(5114));
    PC_S7_Protocol->setTabText(PC_S7_Protocol->indexOf(TS_S7_Write), ctx_.text(5115));
    // Hint_S7_Set_Access_Read and _Write: rebuilt whole, one entry per rule column.
    for (auto [view, layout] :
         {std::pair{ACG_S7_Read, &s7_read_layout()}, std::pair{ACG_S7_Write, &s7_write_layout()}}) {
        QStringList titles;
        QStringList hints;
        // Each layout lists string ids for the header titles and for the hints; their texts are
        // looked up afresh in the current language.
        for (int index : layout->headers)
            titles << ctx_.text(index);
        for (int index : layout->hints)
            hints << ctx_.text(index);
        view->set_header(titles, hints);
    }
    P_Find->set_texts(ctx_.text(1530), ctx_.text(Msg_Find_Rule_Hint), ctx_.text(1531), ctx_.text(1532), ctx_.text(1533),
                      ctx_.text(1534));
    name_controls(this);
}

void TFS7_Protocol_Set_Access::size_columns(RuleTableView* view) {
    const RuleGrid& grid = view->grid();
    const QFontMetrics metrics = view->fontMetrics();
    // For example, an average character width of 7 pixels gives a padding of 22 pixels.
    const int padding = 2 * metrics.averageCharWidth() + 8;
    for (int c = 0; c < grid.column_count(); ++c) {
        // Starts from the width of the title in row 0.
        int width = metrics.horizontalAdvance(RuleTableModel::to_qt(grid.text(0, c))) + padding;
        switch (grid.column_kind(c)) {
        case RuleGrid::ColumnKind::List:
            for (const std::string& item : grid.column_items(c))
                width = std::max(width, metrics.horizontalAdvance(RuleTableModel::to_qt(item)) + padding + 24);
            break;
        case RuleGrid::ColumnKind::Text:
            if (c == S7_PLC_Address)
                width = std::max(width, metrics.horizontalAdvance(QStringLiteral("255.255.255.255")) + padding);
            else if (c == grid.last_column())
                width = std::max(width, 28 * metrics.averageCharWidth());
            break;
        default:
            break;
        }
        // Column 0 ignores its title and always fits four digits.
        if (c == 0)
            width = metrics.horizontalAdvance(QStringLiteral("0000")) + padding;
        view->setColumnWidth(c, width);
    }
}

RuleTableView* TFS7_Protocol_Set_Access::current_table() const {
    // Any page other than the write page counts as the read table.
    return PC_S7_Protocol->currentWidget() == TS_S7_Write ? ACG_S7_Write : ACG_S7_Read;
}

void TFS7_Protocol_Set_Access::showEvent(QShowEvent* event) {
    // Only when the program opens the window: restoring it after minimising must not reload the file.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFS7_Protocol_Set_Access::FormShow() {
    // State from the previous opening (copied rows, check results, undo history, load error) is
    // reset before the file is read again.
    copy_flags_.clear();
    // Results of an earlier opening belong to rules that may have changed since.
    P_Check->clear();
    P_Check->hide();
    Btn_Check->setEnabled(true);
    // The grids are about to be replaced, so older undo steps could no longer apply.
    window_undo_stack(this)->clear();
    unusable_file_.clear();
    // The warnings are known before a fault can stop the reading, and are shown after it too.
    std::vector<S7LoadWarning> warnings;
    try {
        // An unusable file keeps its message in unusable_file_, which makes OK refuse to save. Any
        // other failure is only reported.
        load_s7_protocol(ctx_.app.File_S7_Protocol, tables_, warnings);
    } catch (const UnusableFileError& e) {
        unusable_file_ = ctx_.format(Msg_S7_File_Unusable, {e.what()});
        MessageBox::error(this, unusable_file_);
    } catch (...) {
        // What was loaded before the failure stays and is shown.
        report_current_exception();
    }
    for (RuleTableView* view : {ACG_S7_Read, ACG_S7_Write}) {
        // The models are told that the grids were replaced. Row 0 holds the titles, so (1, 1) is
        // the first rule's first field.
        view->rule_model()->grid_changed();
        view->set_current_cell(1, 1);
        view->clearSelection();
        view->scrollToTop();
    }
    PC_S7_Protocol->setCurrentWidget(TS_S7_Read);
    // The snapshot is taken even after a failed load, so has_changes compares against what is
    // actually shown.
    opened_ = tables_;
    for (const S7LoadWarning& w : warnings)
        MessageBox::warning(this, QString::fromStdString(w.format(ctx_.table)));
    // Shrinks the window to fit the screen with margins, then centres it. For example, 1180×660 on
    // an available 1280×720 stays 1180×660 (720 − 60 = 660).
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        resize(std::min(width(), available.width() - 40), std::min(height(), available.height() - 60));
        move(available.center() - QPoint(width() / 2, height() / 2));
    }
    // A pending rule request is shown once and then cleared, so a later opening does not jump to
    // it again.
    if (open_at_) {
        show_rule(open_at_->first, open_at_->second);
        open_at_.reset();
    }
}

bool TFS7_Protocol_Set_Access::Controllo_dati() {
    // Values still being typed are committed first, or the check would see the old ones.
    ACG_S7_Read->commit_open_editor();
    ACG_S7_Write->commit_open_editor();
    const std::optional<S7Failure> failure = tessera::Controllo_dati(tables_);
    if (!failure)
        return true;
    MessageBox::error(this, QString::fromStdString(failure->format(ctx_.table)));
    // The message names a row and a field: that cell, on its page, becomes current and takes the focus.
    RuleTableView* view = failure->write_table ? ACG_S7_Write : ACG_S7_Read;
    PC_S7_Protocol->setCurrentWidget(failure->write_table ? TS_S7_Write : TS_S7_Read);
    view->set_current_cell(failure->row, failure->column);
    view->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TFS7_Protocol_Set_Access::Save_Despite_Lost_Rows() {
    // The read table is asked about first, then the write table. Any table with no dropped rows is
    // skipped without a question.
    for (auto [view, question] :
         {std::pair{ACG_S7_Read, Msg_Read_Rows_Cut}, std::pair{ACG_S7_Write, Msg_Write_Rows_Cut}}) {
        view->commit_open_editor();
        const RowsCut cut = s7_rows_cut(view->grid());
        if (cut.dropped == 0)
            continue;
        const QString text = ctx_.format(question, {std::to_string(cut.dropped), std::to_string(cut.stop)});
        // A false answer means keep editing: nothing is saved.
        if (!MessageBox::choice(this, text, ctx_.text(Msg_Keep_Editing), ctx_.text(Msg_Drop_Rows))) {
            // The row where the rules end lacks its address: the cell to fill in.
            PC_S7_Protocol->setCurrentWidget(view == ACG_S7_Write ? TS_S7_Write : TS_S7_Read);
            view->set_current_cell(cut.stop, S7_PLC_Address);
            view->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

bool TFS7_Protocol_Set_Access::has_changes() {
    ACG_S7_Read->commit_open_editor();
    ACG_S7_Write->commit_open_editor();
    // Compares both grids with the snapshot taken when the file was loaded.
    return !(tables_.read == opened_.read && tables_.write == opened_.write);
}

void TFS7_Protocol_Set_Access::reject() {
    // Cancel, Escape and the title bar's close all come here.
    if (isVisible() && has_changes() && !MessageBox::question(this, ctx_.text(Msg_Exit_Without_Saving)))
        return;
    // A running check is stopped before the window closes.
    P_Check->stop();
    QDialog::reject();
}

void TFS7_Protocol_Set_Access::Btn_OKClick() {
    // Saving after an unusable file would replace it with whatever was partly loaded, so OK only
    // repeats the error.
    if (!unusable_file_.isEmpty()) {
        MessageBox::error(this, unusable_file_);
        return;
    }
    // What will be saved is settled first: the check speaks of that.
    if (!Save_Despite_Lost_Rows() || !Controllo_dati() || !Confirm_Warnings())
        return;
    try {
        // A failed save is reported and the dialog stays open with its edits.
        save_s7_protocol(tables_, ctx_.app.File_S7_Protocol);
    } catch (...) {
        report_current_exception();
        return;
    }
    // Stops a running check before the dialog closes.
    P_Check->stop();
    accept();
}

bool TFS7_Protocol_Set_Access::Confirm_Warnings() {
    const std::vector<RowWarning> warnings = S7_Warnings(tables_);
    // When the warnings are not accepted, the first one's cell becomes current on its page.
    if (Confirm_Row_Warnings(this, warnings, ctx_.table))
        return true;
    const RowWarning& first = warnings.front();
    RuleTableView* table = first.table == Warn_S7_Write ? ACG_S7_Write : ACG_S7_Read;
    PC_S7_Protocol->setCurrentWidget(first.table == Warn_S7_Write ? TS_S7_Write : TS_S7_Read);
    table->set_current_cell(first.row, first.column);
    table->setFocus(Qt::OtherFocusReason);
    return false;
}

void TFS7_Protocol_Set_Access::Btn_InsRowClick() {
    current_table()->Insert_Row(true);
}

void TFS7_Protocol_Set_Access::Btn_DelRowClick() {
    current_table()->Delete_Row(ctx_.text(Msg_Delete_Row), false);
}

void TFS7_Protocol_Set_Access::Btn_CopyRowClick() {
    // Copy and paste both pass the current table's kind to copy_flags_, which is reset on each
    // opening.
    current_table()->Copy_Row(copy_flags_, current_table() == ACG_S7_Write ? Write : Read);
}

void TFS7_Protocol_Set_Access::Btn_PasteRowClick() {
    current_table()->Paste_Row(copy_flags_.copied(current_table() == ACG_S7_Write ? Write : Read));
}

void TFS7_Protocol_Set_Access::Btn_ImportClick() {
    RuleTableView* view = current_table();
    view->commit_open_editor();
    const bool write = view == ACG_S7_Write;
    std::optional<S7Import> prepared;
    // Runs the import on a copy of the whole tables and keeps it in prepared, so the grid can be
    // replaced after the user confirms. The third argument is unused.
    const auto prepare = [&](const CsvDocument& csv, ImportMode mode, uint32_t) {
        prepared = import_s7_csv(tables_, csv, write, mode);
        return PreparedImport{prepared->preview, prepared->error};
    };
    RuleGrid& table = write ? tables_.write : tables_.read;
    // Titles come from row 0 for columns 1 to the last; column 0 is left out.
    ImportTarget target{PC_S7_Protocol->tabText(PC_S7_Protocol->currentIndex()), {}, false};
    for (int c = 1; c <= table.last_column(); ++c)
        target.titles << QString::fromStdString(table.text(0, c));
    // Nothing is changed when the import is cancelled or refused.
    if (!import_csv_table(this, ctx_, target, prepare))
        return;
    // One undo step takes the whole import back.
    view->edit_rows(1, table.row_count(),
                    [&] { table = std::move(write ? prepared->result.write : prepared->result.read); });
}

void TFS7_Protocol_Set_Access::Btn_ExportClick() {
    RuleTableView* view = current_table();
    view->commit_open_editor();
    const bool write = view == ACG_S7_Write;
    // The CSV text is built from the current page's table with the delimiter that export_csv_table
    // supplies.
    export_csv_table(this, ctx_, [&](char delimiter) { return export_s7_csv(tables_, write, delimiter); });
}

void TFS7_Protocol_Set_Access::Btn_CheckClick() {
    // Guards against a second click before the button is disabled.
    if (P_Check->running())
        return;
    // The rules as they stand, saved or not.
    ACG_S7_Read->commit_open_editor();
    ACG_S7_Write->commit_open_editor();
    // Re-enabled by the panel's finished signal.
    Btn_Check->setEnabled(false);
    // Both tables' targets go to the check; the list first shows the table on the current tab.
    P_Check->start(s7_targets(tables_), current_table() == ACG_S7_Write);
}

void TFS7_Protocol_Set_Access::go_to_rule(bool write_table, int row) {
    RuleTableView* view = write_table ? ACG_S7_Write : ACG_S7_Read;
    PC_S7_Protocol->setCurrentWidget(write_table ? TS_S7_Write : TS_S7_Read);
    // Lands on the rule's PLC address cell, the same column a cut-off row is sent to.
    view->set_current_cell(row, S7_PLC_Address);
    view->setFocus(Qt::OtherFocusReason);
}

} // namespace tessera::gui
