// What a user feels while editing the largest project: each action driven by real key and mouse events on the
// real windows, timed from the event to the end of the repaint it causes (the X server included), one sample
// per event. Each table action has its floor: a bare QTableView over a QStandardItemModel with the same rows and
// columns, laid out as the LoRaWAN window, doing the same. Every benchmark reports median_ms and p99_ms.
//
// Run it on an X server with the xcb platform, so that painting costs what it costs on a user's screen:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/frame_budget_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <utility>
#include <vector>

#include "core/common/AtomicFile.h"
#include "core/lorawan/LoRaWAN_Tables.h"
#include "gui/common/FindBar.h"
#include "gui/common/GuiContext.h"
#include "gui/common/MessageBox.h"
#include "gui/common/RuleTableView.h"
#include "gui/lorawan/TFLoRaWAN_Gateway.h"
#include "gui/s7/TFS7_Protocol_Set_Access.h"
#include "tests/support/LargestProject.h"

namespace {

using namespace tessera;
using gui::RuleTableModel;
using gui::RuleTableView;
using gui::TFLoRaWAN_Gateway;
using gui::TFS7_Protocol_Set_Access;

constexpr int Full_Rules = 1024;
constexpr int Paste_Rows = 1000;
constexpr int Paste_Columns = 5;

// The project folder, written once for the whole run.
struct Project {
    QTemporaryDir dir;
    std::filesystem::path folder;
    Project() : folder(std::filesystem::path(dir.path().toStdString()) / "Largest") {
        std::filesystem::create_directories(folder / "bin");
        write_file_atomically(folder / "ParGen.xml", test_projects::par_gen());
        write_file_atomically(folder / "S7_Protocol.xml", test_projects::s7_protocol());
        // 1000 devices with 7 uplink and 7 downlink rules each, except device 1, which fills both rule tables.
        write_file_atomically(folder / "LoRaWAN_Gateway.xml",
                              test_projects::lorawan_gateway(0, LoRaWANDeviceList::Size, Full_Rules));
    }
};

const Project& project() {
    static const Project p;
    return p;
}

gui::GuiContext& context() {
    static gui::GuiContext ctx = [] {
        gui::GuiContext c;
        c.table.Build_Default_Strings();
        c.app.Dir_Project = project().folder;
        c.app.Set_Files();
        return c;
    }();
    return ctx;
}

// ---- Timing ----

// TESSERA_FRAME_PAUSE_MS sets the pause after an edit, before the next sample; unset, it is the window's own wait
// for the bank-2 figure. 0 runs the samples back to back, which keeps a machine that stalls a process waking
// from a pause (see BM_MachineAfterPause) out of the figures.
int pause_override() {
    bool set = false;
    const int ms = qEnvironmentVariableIntValue("TESSERA_FRAME_PAUSE_MS", &set);
    return set ? std::max(ms, 0) : -1;
}

// Until the events an action caused are handled, its repaint among them, and the X server has taken the
// picture: a round trip to it after the flush.
void settle() {
    QCoreApplication::processEvents();
    QGuiApplication::sync();
    QCoreApplication::processEvents();
}

void wait_shown(QWidget& window) {
    // Waiting, not polling: on two cores a polling loop takes the X server's time.
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle();
}

void show_active(QWidget& window) {
    window.show();
    wait_shown(window);
    window.activateWindow();
    benchmark::DoNotOptimize(QTest::qWaitForWindowActive(&window, 2000));
    settle();
}

double percentile(std::vector<double> samples, double p) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const size_t rank = size_t(std::ceil(p * double(samples.size())));
    return samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
}

// The GUI thread's processor time (ms) and how often the kernel took the core from it, so far.
struct ThreadUse {
    double cpu_ms = 0;
    long preempted = 0;

    static ThreadUse now() {
        rusage use{};
        getrusage(RUSAGE_THREAD, &use);
        const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
        return {ms(use.ru_utime) + ms(use.ru_stime), use.ru_nivcsw};
    }
};

// Counts the widgets painted while it is switched on, to tell that an action was drawn at all, and with
// TESSERA_FRAME_PAINTS=1 names them on stderr.
class PaintCounter : public QObject {
public:
    bool on = false;
    long paints = 0;
    const bool list = qEnvironmentVariableIsSet("TESSERA_FRAME_PAINTS");

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (on && event->type() == QEvent::Paint) {
            ++paints;
            if (list)
                std::fprintf(stderr, "paint %s %s %s\n", object->metaObject()->className(),
                             qPrintable(object->objectName()),
                             object->parent() ? object->parent()->metaObject()->className() : "");
        }
        return QObject::eventFilter(object, event);
    }
};

// The timed part of a sample on its own, so that a profiler can collect just it
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*timed_action*').
[[gnu::noinline]] void timed_action(const std::function<void(int)>& act, int i) {
    act(i);
    settle();
}

// One sample per iteration: `prepare` untimed, then `act` until the end of its repaint. Besides the wall time,
// each sample's processor time and preemptions tell a slow sample of the program from one of a busy machine:
// TESSERA_FRAME_LIST=1 lists them all on stderr.
void sample(benchmark::State& state, const std::function<void(int)>& prepare, const std::function<void(int)>& act) {
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    std::vector<double> ms;
    std::vector<double> cpu_ms;
    int preempted = 0;
    const bool list = qEnvironmentVariableIsSet("TESSERA_FRAME_LIST");
    if (list)
        std::fprintf(stderr, "samples (wall ms/cpu ms/preemptions):");
    int i = 0;
    for (auto _ : state) {
        prepare(i);
        settle();
        counter.on = true;
        const ThreadUse use_start = ThreadUse::now();
        const auto start = std::chrono::steady_clock::now();
        timed_action(act, i);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const ThreadUse use_end = ThreadUse::now();
        counter.on = false;
        state.SetIterationTime(took.count());
        ms.push_back(took.count() * 1000);
        cpu_ms.push_back(use_end.cpu_ms - use_start.cpu_ms);
        preempted += use_end.preempted > use_start.preempted;
        if (list)
            std::fprintf(stderr, " %.1f/%.1f/%ld", ms.back(), cpu_ms.back(), use_end.preempted - use_start.preempted);
        ++i;
    }
    if (list)
        std::fprintf(stderr, "\n");
    qApp->removeEventFilter(&counter);
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["cpu_median_ms"] = percentile(cpu_ms, 0.5);
    state.counters["cpu_p99_ms"] = percentile(cpu_ms, 0.99);
    state.counters["preempted"] = ms.empty() ? 0 : double(preempted) / double(ms.size());
    state.counters["over_frame"] =
        ms.empty() ? 0
                   : double(std::count_if(ms.begin(), ms.end(), [](double m) { return m > 16; })) / double(ms.size());
    state.counters["paints"] = ms.empty() ? 0 : double(counter.paints) / double(ms.size());
}

void press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(widget, key, modifiers);
}

void type(QWidget* widget, char c) {
    QTest::keyClick(widget, c);
}

// Enter into the editor the typed character opened.
void commit(QAbstractItemView* view) {
    QWidget* editor = view->indexWidget(view->currentIndex());
    press(editor ? editor : view, Qt::Key_Return);
}

// The TAB-separated block a user copies from a spreadsheet: device address, class, diagnostic time-out, RX2
// data rate and mnemonic of 1000 devices.
QString paste_block() {
    QString text;
    for (int r = 0; r < Paste_Rows; ++r)
        text += QStringLiteral("26%1\tC\t%2\tSF9BW125\tPasted device %3\n")
                    .arg(QString::number(r, 16).toUpper().rightJustified(6, QLatin1Char('0')))
                    .arg(1000 + r)
                    .arg(r + 1);
    return text;
}

// The last pasted cell, in a model of either side: whether the block landed (or, after an undo, went).
bool block_pasted(const QAbstractItemModel& model) {
    return model.index(Paste_Rows - 1, dev_col::Mnemonic).data(Qt::EditRole).toString() ==
           QStringLiteral("Pasted device %1").arg(Paste_Rows);
}

void expect(benchmark::State& state, bool holds, const char* fault) {
    if (!holds)
        state.SkipWithError(fault);
}

// ---- The real windows ----

// The LoRaWAN window opened on the largest project, device 1 (the full rule tables) selected.
struct LoRaWANWindow {
    TFLoRaWAN_Gateway window{context()};
    RuleTableView* devices = window.ASG_LoRaWAN_Device_List;
    RuleTableView* uplink = window.ACG_LoRaWAN_Uplink;
    QTimer* bank2_timer = nullptr;

    LoRaWANWindow() {
        for (QTimer* timer : window.findChildren<QTimer*>())
            if (timer->isSingleShot() && timer->interval() > 0)
                bank2_timer = timer;
        if (bank2_timer && pause_override() >= 0)
            bank2_timer->setInterval(pause_override());
        show_active(window);
        devices->set_current_cell(1, dev_col::DeviceName);
        devices->setFocus();
        quiet();
    }
    ~LoRaWANWindow() {
        // Edits were made: no question on closing.
        gui::MessageBox::queue_answer(true);
        window.reject();
        gui::MessageBox::clear();
    }

    // The bank-2 figure waits for a pause in the edits; it is measured on its own, not inside the next action.
    void quiet() {
        while (bank2_timer && bank2_timer->isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        settle();
    }
};

// ---- The floor ----

// A bare table over a QStandardItemModel; Ctrl+V pastes a TAB-separated block from the current cell and
// Ctrl+Z puts back what the last paste replaced, as simply as a table can.
class FloorTable : public QTableView {
public:
    QStandardItemModel items;

    FloorTable(const RuleGrid& grid, QWidget* parent)
        : QTableView(parent), items(grid.row_count(), grid.column_count()) {
        for (int r = 1; r <= grid.row_count(); ++r)
            for (int c = 0; c < grid.column_count(); ++c)
                items.setItem(r - 1, c, new QStandardItem(QString::fromStdString(grid.text(r, c))));
        for (int c = 0; c < grid.column_count(); ++c)
            items.setHorizontalHeaderItem(c, new QStandardItem(QString::fromStdString(grid.text(0, c))));
        setModel(&items);
        verticalHeader()->hide();
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        setAlternatingRowColors(true);
        setEditTriggers(AnyKeyPressed | DoubleClicked | EditKeyPressed);
    }

    // Row r of `grid` into row r, every column, as a refill does.
    void fill(const RuleGrid& grid) {
        for (int r = 1; r <= grid.row_count(); ++r)
            for (int c = 0; c < grid.column_count(); ++c)
                items.setData(items.index(r - 1, c), QString::fromStdString(grid.text(r, c)));
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Paste)) {
            paste();
            return;
        }
        if (event->matches(QKeySequence::Undo)) {
            for (const auto& [index, text] : undo_)
                items.setData(index, text);
            undo_.clear();
            return;
        }
        QTableView::keyPressEvent(event);
    }

private:
    void paste() {
        const QModelIndex start = currentIndex();
        const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        undo_.clear();
        for (int i = 0; i < lines.size() && start.row() + i < items.rowCount(); ++i) {
            const QStringList cells = lines[i].split(QLatin1Char('\t'));
            for (int j = 0; j < cells.size() && start.column() + j < items.columnCount(); ++j) {
                const QModelIndex index = items.index(start.row() + i, start.column() + j);
                undo_.emplace_back(index, index.data().toString());
                items.setData(index, cells[j]);
            }
        }
        selectionModel()->select(
            QItemSelection(start, items.index(std::min(start.row() + int(lines.size()), items.rowCount()) - 1,
                                              start.column() + Paste_Columns - 1)),
            QItemSelectionModel::ClearAndSelect);
    }

    std::vector<std::pair<QPersistentModelIndex, QString>> undo_;
};

// The LoRaWAN window's layout with bare tables holding what the real one holds: the device table above, the
// rule tables on two pages below, refilled from the rows of the selected device, and a find field under the
// device table.
struct FloorWindow {
    QWidget window;
    std::vector<RuleGrid> uplinks; // per device row shown: 1 (full) and 2, and the last
    std::vector<RuleGrid> downlinks;
    FloorTable* devices;
    FloorTable* uplink;
    FloorTable* downlink;
    QLineEdit* find;
    // After an edit the real window waits for a pause before it works out the bank-2 figure, and its next sample
    // starts after that pause; the floor pauses as long, so that both start with what a pause leaves in the
    // caches, as a user's next keystroke does.
    QTimer pause;

    explicit FloorWindow(LoRaWANWindow& real) {
        // What the real window shows for devices 1, 2 and 1000.
        for (const int row : {1, 2, LoRaWANDeviceList::Size}) {
            real.devices->set_current_cell(row, dev_col::DeviceName);
            uplinks.push_back(real.uplink->grid());
            downlinks.push_back(real.window.ACG_LoRaWAN_Downlink->grid());
        }
        real.devices->set_current_cell(1, dev_col::DeviceName);
        real.quiet();

        auto* splitter = new QSplitter(Qt::Vertical, &window);
        auto* top = new QWidget(splitter);
        devices = new FloorTable(real.devices->grid(), top);
        find = new QLineEdit(top);
        auto* top_column = new QVBoxLayout(top);
        top_column->addWidget(devices, 1);
        top_column->addWidget(find);
        auto* pages = new QTabWidget(splitter);
        uplink = new FloorTable(uplinks[0], pages);
        downlink = new FloorTable(downlinks[0], pages);
        pages->addTab(uplink, QStringLiteral("Uplink"));
        pages->addTab(downlink, QStringLiteral("Downlink"));
        splitter->setStretchFactor(0, 5);
        splitter->setStretchFactor(1, 4);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(splitter);
        const std::pair<FloorTable*, QTableView*> sides[] = {
            {devices, real.devices}, {uplink, real.uplink}, {downlink, real.window.ACG_LoRaWAN_Downlink}};
        for (const auto& [table, like] : sides) {
            table->verticalHeader()->setDefaultSectionSize(like->verticalHeader()->defaultSectionSize());
            for (int c = 0; c < table->items.columnCount(); ++c)
                table->setColumnWidth(c, like->columnWidth(c));
        }
        QObject::connect(devices->selectionModel(), &QItemSelectionModel::currentRowChanged, devices,
                         [this](const QModelIndex& now) {
                             const size_t shown = now.row() == 0 ? 0 : now.row() == 1 ? 1 : 2;
                             uplink->fill(uplinks[shown]);
                             downlink->fill(downlinks[shown]);
                         });
        QObject::connect(find, &QLineEdit::returnPressed, find, [this] { find_next(); });
        window.resize(real.window.size());
        real.window.hide();
        show_active(window);
        devices->setCurrentIndex(devices->items.index(0, dev_col::DeviceName));
        devices->setFocus();
        pause.setSingleShot(true);
        pause.setInterval(real.bank2_timer ? real.bank2_timer->interval() : 0);
        // Only the device table is edited; the rule tables' refills are no edit.
        QObject::connect(&devices->items, &QAbstractItemModel::dataChanged, &pause, [this] {
            if (!pause.isActive())
                pause.start();
        });
        settle();
    }

    void quiet() {
        while (pause.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        settle();
    }

    // The first cell after the current one in the searched columns that holds the text, wrapping round.
    void find_next() {
        const int searched[] = {dev_col::DeviceEUI, dev_col::DeviceName, dev_col::Mnemonic};
        const int rows = devices->items.rowCount();
        const QString wanted = find->text();
        for (int step = 1; step <= rows; ++step) {
            const int row = (devices->currentIndex().row() + step) % rows;
            for (const int col : searched) {
                const QModelIndex index = devices->items.index(row, col);
                if (index.data().toString().contains(wanted, Qt::CaseInsensitive)) {
                    devices->setCurrentIndex(index);
                    devices->scrollTo(index);
                    return;
                }
            }
        }
    }
};

// ---- The actions ----

void BM_TypeAndCommit(benchmark::State& state) {
    LoRaWANWindow w;
    sample(
        state, [&](int) { w.quiet(); },
        [&](int i) {
            type(w.devices, i % 2 ? 'x' : 'y');
            settle();
            commit(w.devices);
        });
}

void BM_TypeAndCommit_Floor(benchmark::State& state) {
    LoRaWANWindow real;
    FloorWindow w(real);
    sample(
        state, [&](int) { w.quiet(); },
        [&](int i) {
            type(w.devices, i % 2 ? 'x' : 'y');
            settle();
            commit(w.devices);
        });
}

void BM_ArrowKey(benchmark::State& state) {
    LoRaWANWindow w;
    w.uplink->set_current_cell(Full_Rules / 2, up_col::Port);
    w.uplink->setFocus();
    sample(
        state, [&](int) { w.quiet(); }, [&](int i) { press(w.uplink, i % 2 ? Qt::Key_Up : Qt::Key_Down); });
}

void BM_ArrowKey_Floor(benchmark::State& state) {
    LoRaWANWindow real;
    FloorWindow w(real);
    w.uplink->setCurrentIndex(w.uplink->items.index(Full_Rules / 2 - 1, up_col::Port));
    w.uplink->setFocus();
    sample(
        state, [&](int) { w.quiet(); }, [&](int i) { press(w.uplink, i % 2 ? Qt::Key_Up : Qt::Key_Down); });
}

// Between device 1, whose rules fill both tables, and device 2.
void BM_SwitchDevice(benchmark::State& state) {
    LoRaWANWindow w;
    sample(
        state, [&](int) { w.quiet(); }, [&](int i) { press(w.devices, i % 2 ? Qt::Key_Up : Qt::Key_Down); });
}

void BM_SwitchDevice_Floor(benchmark::State& state) {
    LoRaWANWindow real;
    FloorWindow w(real);
    sample(
        state, [&](int) { w.quiet(); }, [&](int i) { press(w.devices, i % 2 ? Qt::Key_Up : Qt::Key_Down); });
}

void BM_PasteBlock(benchmark::State& state) {
    LoRaWANWindow w;
    QApplication::clipboard()->setText(paste_block());
    sample(
        state,
        [&](int i) {
            if (i > 0)
                press(w.devices, Qt::Key_Z, Qt::ControlModifier);
            w.devices->set_current_cell(1, dev_col::DevAdd);
            w.quiet();
        },
        [&](int) { press(w.devices, Qt::Key_V, Qt::ControlModifier); });
    expect(state, block_pasted(*w.devices->model()), "the block was not pasted");
}

void BM_PasteBlock_Floor(benchmark::State& state) {
    LoRaWANWindow real;
    FloorWindow w(real);
    QApplication::clipboard()->setText(paste_block());
    sample(
        state,
        [&](int i) {
            if (i > 0)
                press(w.devices, Qt::Key_Z, Qt::ControlModifier);
            w.devices->setCurrentIndex(w.devices->items.index(0, dev_col::DevAdd));
            w.quiet();
        },
        [&](int) { press(w.devices, Qt::Key_V, Qt::ControlModifier); });
    expect(state, block_pasted(w.devices->items), "the block was not pasted");
}

void BM_UndoPaste(benchmark::State& state) {
    LoRaWANWindow w;
    QApplication::clipboard()->setText(paste_block());
    sample(
        state,
        [&](int) {
            w.devices->set_current_cell(1, dev_col::DevAdd);
            press(w.devices, Qt::Key_V, Qt::ControlModifier);
            w.quiet();
        },
        [&](int) { press(w.devices, Qt::Key_Z, Qt::ControlModifier); });
    expect(state, !block_pasted(*w.devices->model()), "the paste was not undone");
}

void BM_UndoPaste_Floor(benchmark::State& state) {
    LoRaWANWindow real;
    FloorWindow w(real);
    QApplication::clipboard()->setText(paste_block());
    sample(
        state,
        [&](int) {
            w.devices->setCurrentIndex(w.devices->items.index(0, dev_col::DevAdd));
            press(w.devices, Qt::Key_V, Qt::ControlModifier);
            w.quiet();
        },
        [&](int) { press(w.devices, Qt::Key_Z, Qt::ControlModifier); });
    expect(state, !block_pasted(w.devices->items), "the paste was not undone");
}

// From device 1 to the only match, the name of the last device.
void BM_FindNext(benchmark::State& state) {
    LoRaWANWindow w;
    sample(
        state,
        [&](int) {
            w.devices->set_current_cell(1, dev_col::DeviceName);
            w.window.P_Find->open();
            w.window.P_Find->E_Find->setText(QStringLiteral("Sensor 999"));
            w.quiet();
        },
        [&](int) { press(w.window.P_Find->E_Find, Qt::Key_Return); });
    if (w.devices->currentIndex().row() != LoRaWANDeviceList::Size - 1)
        state.SkipWithError("Find Next missed the last device");
}

void BM_FindNext_Floor(benchmark::State& state) {
    LoRaWANWindow real;
    FloorWindow w(real);
    w.find->setText(QStringLiteral("Sensor 999"));
    sample(
        state,
        [&](int) {
            w.devices->setCurrentIndex(w.devices->items.index(0, dev_col::DeviceName));
            w.find->setFocus();
            w.quiet();
        },
        [&](int) { press(w.find, Qt::Key_Return); });
    if (w.devices->currentIndex().row() != LoRaWANDeviceList::Size - 1)
        state.SkipWithError("Find Next missed the last device");
}

// The Enable box of the selected device.
void BM_CheckBoxClick(benchmark::State& state) {
    LoRaWANWindow w;
    const QModelIndex box = w.devices->rule_model()->index(0, dev_col::Enable);
    QWidget* target = w.devices->frozen_view() ? w.devices->frozen_view()->viewport() : w.devices->viewport();
    sample(
        state, [&](int) { w.quiet(); },
        [&](int) { QTest::mouseClick(target, Qt::LeftButton, {}, w.devices->visualRect(box).center()); });
}

// The figure follows a pause in the edits; the pause is taken out, so that the time is the recomputation over
// the three files and the devices as edited, and the label's repaint.
void BM_Bank2Gauge(benchmark::State& state) {
    LoRaWANWindow w;
    if (!w.bank2_timer) {
        state.SkipWithError("no bank-2 timer");
        return;
    }
    w.bank2_timer->setInterval(0);
    RuleTableModel* model = w.devices->rule_model();
    const QString before = w.window.L_Bank2->text();
    sample(
        state,
        [&](int i) {
            // A device in or out of the figure.
            model->setData(model->index(2, dev_col::Enable), i % 2 ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
            w.bank2_timer->stop();
        },
        [&](int) {
            w.bank2_timer->start();
            while (w.bank2_timer->isActive())
                QCoreApplication::processEvents();
        });
    if (w.window.L_Bank2->text().isEmpty() || before.isEmpty())
        state.SkipWithError("no bank-2 figure");
}

void BM_OpenLoRaWANWindow(benchmark::State& state) {
    LoRaWANWindow w;
    sample(
        state, [&](int) { w.window.reject(); },
        [&](int) {
            w.window.show();
            wait_shown(w.window);
        });
}

void BM_OpenS7Window(benchmark::State& state) {
    TFS7_Protocol_Set_Access window(context());
    sample(
        state, [&](int) { window.reject(); },
        [&](int) {
            window.show();
            wait_shown(window);
        });
    window.reject();
}

// The machine's own floor: a fixed piece of work without Qt (reading 8 MB and some arithmetic, about a millisecond)
// after the same pause as the window's samples. Where its p99 is far above its median, the machine stalls a
// process waking from a pause, and every sample after a pause, the floors' included, carries that too.
void BM_MachineAfterPause(benchmark::State& state) {
    int pause = 0;
    {
        const LoRaWANWindow w;
        pause = w.bank2_timer ? w.bank2_timer->interval() : 0;
    }
    static std::vector<std::uint64_t> memory(size_t(8) << 17, 1);
    sample(
        state, [&](int) { std::this_thread::sleep_for(std::chrono::milliseconds(pause)); },
        [&](int) {
            std::uint64_t sum = 0;
            for (size_t k = 0; k < memory.size(); k += 8)
                sum += memory[k];
            for (std::uint64_t k = 0; k < 4'000'000; ++k)
                sum += k * k;
            benchmark::DoNotOptimize(sum);
        });
}

// TESSERA_FRAME_SAMPLES overrides the number of samples, for a profiler's short run.
int samples(int count) {
    const int asked = qEnvironmentVariableIntValue("TESSERA_FRAME_SAMPLES");
    return asked > 0 ? asked : count;
}

#define FRAME_BENCHMARK(name, count)                                                                                   \
    BENCHMARK(name)->Iterations(samples(count))->UseManualTime()->Unit(benchmark::kMillisecond)

// Enough samples that the 99th percentile is not simply the slowest one.
FRAME_BENCHMARK(BM_TypeAndCommit, 200);
FRAME_BENCHMARK(BM_TypeAndCommit_Floor, 200);
FRAME_BENCHMARK(BM_ArrowKey, 400);
FRAME_BENCHMARK(BM_ArrowKey_Floor, 400);
FRAME_BENCHMARK(BM_SwitchDevice, 200);
FRAME_BENCHMARK(BM_SwitchDevice_Floor, 200);
FRAME_BENCHMARK(BM_PasteBlock, 100);
FRAME_BENCHMARK(BM_PasteBlock_Floor, 100);
FRAME_BENCHMARK(BM_UndoPaste, 100);
FRAME_BENCHMARK(BM_UndoPaste_Floor, 100);
FRAME_BENCHMARK(BM_FindNext, 200);
FRAME_BENCHMARK(BM_FindNext_Floor, 200);
FRAME_BENCHMARK(BM_CheckBoxClick, 200);
FRAME_BENCHMARK(BM_Bank2Gauge, 100);
FRAME_BENCHMARK(BM_OpenLoRaWANWindow, 100);
FRAME_BENCHMARK(BM_OpenS7Window, 100);
FRAME_BENCHMARK(BM_MachineAfterPause, 200);

} // namespace

int main(int argc, char** argv) {
    // Painted as on a user's screen: the X server, not an offscreen buffer.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    tessera::gui::MessageBox::set_scripted(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
