#pragma once

#include <QAbstractTableModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "core/s7/PlcCheck.h"

namespace tessera::gui {

struct GuiContext;

// The results of the last PLC check for one of the two rule tables: row, address, outcome, value, message.
class PlcCheckModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Row, Address, Outcome, Value, Message, Columns };
    explicit PlcCheckModel(const GuiContext& ctx, QObject* parent = nullptr);

    void set_results(const std::vector<PlcCheckResult>& results, bool write_table);
    const PlcCheckResult& result(int row) const { return shown_[static_cast<size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Titles and outcome names follow the language.
    void relabel();

private:
    const GuiContext& ctx_;
    std::vector<PlcCheckResult> shown_;
};

// Beside the S7comm rule tables: "Check with PLCs…" reads every enabled rule's item on a thread of its own, with a
// progress bar and Cancel, then lists what each PLC answered for the table on the shown page.
class PlcCheckPanel : public QWidget {
    Q_OBJECT
public:
    explicit PlcCheckPanel(const GuiContext& ctx, QWidget* parent = nullptr);
    ~PlcCheckPanel() override;

    // Checks `targets` (the rules as they stand); the panel shows itself. Ignored while a check runs.
    void start(std::vector<S7Target> targets, bool write_table_shown);
    // Stops a running check and waits for its thread (a fraction of a second).
    void stop();
    bool running() const { return worker_.joinable(); }
    // Stops a running check and forgets the results.
    void clear();
    // Which table's results the list shows.
    void show_table(bool write_table);
    void Set_Lang();

    const std::vector<PlcCheckResult>& results() const { return results_; }

    QLabel* L_Check_Summary;
    QProgressBar* P_Check_Progress;
    QPushButton* Btn_Check_Cancel;
    QTableView* ACG_Check_Results;
    PlcCheckModel* model;

signals:
    // A result was double-clicked (or Enter pressed on it): its rule's table and row.
    void go_to_rule(bool write_table, int row);
    void finished();

private:
    void on_done(std::vector<PlcCheckResult> results);
    void show_progress(int done, int total);
    void update_summary();

    const GuiContext& ctx_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::vector<PlcCheckResult> results_;
    bool write_shown_ = false;
    // Counts the checks started and cleared: what a stopped check still posts is recognised as old and dropped.
    int generation_ = 0;
};

} // namespace tessera::gui
