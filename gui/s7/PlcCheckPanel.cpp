/*
 * Runs a PLC check on a worker thread and lists its results, filtered to one of the two rule
 * tables. start moves the targets into a std::thread that calls run_plc_check with the atomic
 * cancel_ flag and a progress callback. Progress and the final results both travel back to the GUI
 * thread as queued calls that carry the generation number taken at start. A call runs only while
 * that number still matches, and clear() and each start increase it. on_done joins the thread and
 * stores all results; PlcCheckModel::set_results then copies the ones for the shown table into its
 * own list.
 */
#include "gui/s7/PlcCheckPanel.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QPointer>
#include <QVBoxLayout>

#include "core/lang/StringTable.h"
#include "gui/common/GuiContext.h"

namespace tessera::gui {

namespace {
constexpr int Msg_Check_Progress = 5258;
constexpr int Msg_Results_Hint = 5260;
constexpr int Msg_Summary = 5289;
constexpr int Title_Row = 5116; // "N", as the rule tables' first column
constexpr int Title_Address = 5261;
constexpr int Cancel_Caption = 5103;
} // namespace

PlcCheckModel::PlcCheckModel(const GuiContext& ctx, QObject* parent) : QAbstractTableModel(parent), ctx_(ctx) {}

// Keeps a copy of each result whose target is in the requested table. For example, three results
// with two write targets give two rows when write_table is true. The reset makes attached views
// reload everything.
void PlcCheckModel::set_results(const std::vector<PlcCheckResult>& results, bool write_table) {
    beginResetModel();
    shown_.clear();
    for (const PlcCheckResult& r : results)
        if (r.target.write == write_table)
            shown_.push_back(r);
    endResetModel();
}

int PlcCheckModel::rowCount(const QModelIndex& parent) const {
    // The model is a flat table: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int PlcCheckModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
}

QVariant PlcCheckModel::data(const QModelIndex& index, int role) const {
    // result() indexes without a check, so rows out of range are refused here.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const PlcCheckResult& r = result(index.row());
    const bool ok = r.outcome == PlcOutcome::Ok;
    // Only a real failure is drawn in red. Ok and NotChecked keep the view's default colour.
    if (role == Qt::ForegroundRole && index.column() == Outcome && !ok && r.outcome != PlcOutcome::NotChecked)
        return QBrush(QColor(0xB0, 0x00, 0x20));
    if (role == Qt::TextAlignmentRole && index.column() == Row)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // Tooltips repeat the display text, which helps read cells cut short, since the view does not
    // wrap words.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case Row:
        return r.target.row;
    case Address:
        return QString::fromStdString(r.target.address);
    case Outcome:
        return ctx_.text(plc_outcome_text(r.outcome));
    case Value:
        // A value exists only for an Ok result: the hex bytes, then the decoded value for the
        // target's data type in parentheses.
        return ok ? QString::fromStdString(s7_hex_text(r.bytes) + " (" + s7_value_text(r.target.data_type, r.bytes) +
                                           ')')
                  : QString();
    case Message:
        return QString::fromStdString(r.message_text(ctx_.table));
    default:
        return {};
    }
}

QVariant PlcCheckModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The entries follow the Column enum order: Row, Address, Outcome, Value, Message.
    static constexpr int titles[Columns] = {Title_Row, Title_Address, 5262, 5263, 5264};
    return section >= 0 && section < Columns ? ctx_.text(titles[section]) : QVariant();
}

void PlcCheckModel::relabel() {
    // Headers, outcome names and messages all come from the string table, so every cell is
    // re-read. An empty model has no valid index range, which is why dataChanged is skipped then.
    emit headerDataChanged(Qt::Horizontal, 0, Columns - 1);
    if (!shown_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, Columns - 1));
}

PlcCheckPanel::PlcCheckPanel(const GuiContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName("P_Check");
    L_Check_Summary = new QLabel(this);
    L_Check_Summary->setObjectName("L_Check_Summary");
    L_Check_Summary->setWordWrap(true);
    P_Check_Progress = new QProgressBar(this);
    P_Check_Progress->setObjectName("P_Check_Progress");
    Btn_Check_Cancel = new QPushButton(this);
    Btn_Check_Cancel->setObjectName("Btn_Check_Cancel");
    model = new PlcCheckModel(ctx_, this);
    ACG_Check_Results = new QTableView(this);
    ACG_Check_Results->setObjectName("ACG_Check_Results");
    ACG_Check_Results->setModel(model);
    ACG_Check_Results->setSelectionBehavior(QAbstractItemView::SelectRows);
    ACG_Check_Results->setSelectionMode(QAbstractItemView::SingleSelection);
    ACG_Check_Results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ACG_Check_Results->verticalHeader()->hide();
    // As dense as the rule tables beside it, so a result and its rule line up more often than not.
    ACG_Check_Results->verticalHeader()->setDefaultSectionSize(ACG_Check_Results->fontMetrics().height() + 6);
    ACG_Check_Results->horizontalHeader()->setStretchLastSection(true);
    ACG_Check_Results->setWordWrap(false);

    auto* progress = new QHBoxLayout;
    progress->setContentsMargins(0, 0, 0, 0);
    progress->addWidget(P_Check_Progress, 1);
    progress->addWidget(Btn_Check_Cancel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 0, 0, 0);
    column->addLayout(progress);
    column->addWidget(L_Check_Summary);
    column->addWidget(ACG_Check_Results, 1);

    // Cancel only raises the flag that the worker polls. The bar and the button stay until on_done
    // hides them.
    connect(Btn_Check_Cancel, &QPushButton::clicked, this, [this] { cancel_ = true; });
    // A double-click, or Enter for those without a mouse.
    connect(ACG_Check_Results, &QTableView::activated, this, [this](const QModelIndex& index) {
        // The row is looked up in the model, which holds only the shown table's results, so it
        // matches what was clicked.
        if (index.isValid())
            emit go_to_rule(model->result(index.row()).target.write, model->result(index.row()).target.row);
    });
    // Progress controls stay hidden until start shows them.
    P_Check_Progress->hide();
    Btn_Check_Cancel->hide();
    Set_Lang();
}

PlcCheckPanel::~PlcCheckPanel() {
    // Joins the worker, which captures this and reads cancel_, so the thread never outlives the
    // panel.
    stop();
}

void PlcCheckPanel::Set_Lang() {
    Btn_Check_Cancel->setText(ctx_.text(Cancel_Caption));
    ACG_Check_Results->setToolTip(ctx_.text(Msg_Results_Hint));
    ACG_Check_Results->setAccessibleName(ctx_.text(Msg_Results_Hint));
    P_Check_Progress->setAccessibleName(ctx_.text(5256));
    Btn_Check_Cancel->setAccessibleName(Btn_Check_Cancel->text());
    model->relabel();
    // A running check's progress text is rewritten in the new language; otherwise the summary is.
    if (P_Check_Progress->isVisible())
        show_progress(P_Check_Progress->value(), P_Check_Progress->maximum());
    else
        update_summary();
}

void PlcCheckPanel::start(std::vector<S7Target> targets, bool write_table_shown) {
    // A second start while the thread is joinable is ignored.
    if (running())
        return;
    write_shown_ = write_table_shown;
    cancel_ = false;
    results_.clear();
    // Empties the list at once, so results of an earlier check are not shown beside the new
    // progress.
    model->set_results(results_, write_shown_);
    L_Check_Summary->clear();
    P_Check_Progress->show();
    Btn_Check_Cancel->show();
    show();
    show_progress(0, static_cast<int>(targets.size()));
    // The number this check's posts must still match when they arrive.
    const int generation = ++generation_;
    // Queued calls that use the panel as context run on the GUI thread, and Qt drops them if the
    // panel no longer exists.
    QPointer<PlcCheckPanel> self(this);
    worker_ = std::thread([this, self, generation, targets = std::move(targets)] {
        PlcCheckOptions options;
        // Points into the panel. This stays valid because stop() and the destructor join the
        // thread before the flag could go away.
        options.cancel = &cancel_;
        options.progress = [self, generation](size_t done, size_t total) {
            QMetaObject::invokeMethod(
                self,
                [self, generation, done, total] {
                    if (self->generation_ == generation)
                        self->show_progress(static_cast<int>(done), static_cast<int>(total));
                },
                Qt::QueuedConnection);
        };
        // Blocks this worker thread until every target is checked or cancel_ is seen.
        std::vector<PlcCheckResult> results = run_plc_check(targets, options);
        QMetaObject::invokeMethod(
            self,
            [self, generation, results = std::move(results)]() mutable {
                if (self->generation_ == generation)
                    self->on_done(std::move(results));
            },
            Qt::QueuedConnection);
    });
}

void PlcCheckPanel::stop() {
    // Waits on the GUI thread until run_plc_check returns. The results the worker posted are still
    // delivered afterwards unless clear() has changed generation_.
    cancel_ = true;
    if (worker_.joinable())
        worker_.join();
}

void PlcCheckPanel::clear() {
    stop();
    // Makes any post still queued from the stopped worker stale, so it is dropped.
    ++generation_;
    results_.clear();
    model->set_results(results_, write_shown_);
    P_Check_Progress->hide();
    Btn_Check_Cancel->hide();
    L_Check_Summary->clear();
}

void PlcCheckPanel::show_progress(int done, int total) {
    // A maximum of 0 would make the bar an indefinite busy indicator. With no targets, the bar
    // shows 0 of 1 instead.
    P_Check_Progress->setMaximum(std::max(total, 1));
    P_Check_Progress->setValue(done);
    const QString text = ctx_.format(Msg_Check_Progress, {std::to_string(done), std::to_string(total)});
    P_Check_Progress->setFormat(text);
    P_Check_Progress->setToolTip(text);
}

void PlcCheckPanel::on_done(std::vector<PlcCheckResult> results) {
    // The worker posts its results just before it ends. Joining here makes running() false before
    // finished is emitted.
    if (worker_.joinable())
        worker_.join();
    results_ = std::move(results);
    P_Check_Progress->hide();
    Btn_Check_Cancel->hide();
    model->set_results(results_, write_shown_);
    ACG_Check_Results->resizeColumnsToContents();
    update_summary();
    emit finished();
}

void PlcCheckPanel::show_table(bool write_table) {
    write_shown_ = write_table;
    // While a check runs, the choice is only recorded; on_done applies it.
    if (!running())
        model->set_results(results_, write_shown_);
}

void PlcCheckPanel::update_summary() {
    size_t checked = 0;
    size_t ok = 0;
    for (const PlcCheckResult& r : results_) {
        // NotChecked results are left out of "checked", and failures are checked minus ok. For
        // example, five results with one NotChecked and three Ok give 4, 3 and 1. Ok counts as
        // checked, so the subtraction cannot go below zero.
        checked += r.outcome == PlcOutcome::NotChecked ? 0 : 1;
        ok += r.outcome == PlcOutcome::Ok ? 1 : 0;
    }
    L_Check_Summary->setText(
        results_.empty() && isHidden()
            ? QString()
            : ctx_.format(Msg_Summary, {std::to_string(checked), std::to_string(ok), std::to_string(checked - ok)}));
}

} // namespace tessera::gui
