// The S7comm access window on full tables (512 read + 512 write rules): opening it until it is shown and
// painted (loading S7_Protocol.xml included), one Insert Row on row 1 with the repaint that follows, and one
// paint of the visible cells of the read table, the cheap way and through the style side by side.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <string>

#include "gui/common/MessageBox.h"
#include "gui/s7/TFS7_Protocol_Set_Access.h"
#include "gui/common/GuiContext.h"

namespace {

using tessera::RuleGrid;
using tessera::S7Tables;
using tessera::gui::GuiContext;
using tessera::gui::TFS7_Protocol_Set_Access;

void fill(RuleGrid& table, bool write) {
    for (int r = 1; r <= tessera::S7_Rows; ++r) {
        std::vector<std::string> cells = {"Y",
                                          "10.0." + std::to_string(r % 10) + ".1",
                                          "102",
                                          "S71200",
                                          "0",
                                          "1",
                                          "Word",
                                          "",
                                          "DB",
                                          std::to_string(r),
                                          "Flags (M) (Merker)",
                                          std::to_string(r * 2),
                                          "0",
                                          "1000",
                                          std::to_string(r),
                                          "0",
                                          "N",
                                          "N",
                                          "Rule number " + std::to_string(r)};
        if (write)
            cells.insert(cells.begin() + 14, {"Y", "N"});
        for (size_t c = 0; c < cells.size(); ++c)
            table.set_text(r, int(c) + 1, cells[c]);
    }
}

struct FullProject {
    QTemporaryDir dir;
    GuiContext ctx;
    FullProject() {
        ctx.table.Build_Default_Strings();
        ctx.app.Dir_Project = dir.path().toStdString();
        ctx.app.Set_Files();
        S7Tables tables;
        fill(tables.read, false);
        fill(tables.write, true);
        tessera::save_s7_protocol(tables, ctx.app.File_S7_Protocol);
    }
};

// Shown means exposed and painted; a tight loop instead of QTest's waits, which sleep in steps.
void show_and_paint(QWidget& window) {
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QApplication::processEvents();
    QApplication::processEvents();
}

void BM_OpenS7WindowOnFullTables(benchmark::State& state) {
    FullProject project;
    TFS7_Protocol_Set_Access window(project.ctx);
    for (auto _ : state) {
        show_and_paint(window);
        state.PauseTiming();
        window.reject();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenS7WindowOnFullTables)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_InsertRowOnRow1(benchmark::State& state) {
    FullProject project;
    TFS7_Protocol_Set_Access window(project.ctx);
    show_and_paint(window);
    for (auto _ : state) {
        window.ACG_S7_Read->set_current_cell(1, 1);
        QTest::mouseClick(window.Btn_InsRow, Qt::LeftButton);
        QApplication::processEvents();
    }
    benchmark::DoNotOptimize(window.tables().read.text(1, 1));
}
BENCHMARK(BM_InsertRowOnRow1)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Argument 1: every cell through the style, as a plain table paints it (the reference picture).
void BM_PaintVisibleCells(benchmark::State& state) {
    FullProject project;
    TFS7_Protocol_Set_Access window(project.ctx);
    show_and_paint(window);
    window.ACG_S7_Read->set_style_painting(state.range(0) != 0);
    QWidget* cells = window.ACG_S7_Read->viewport();
    for (auto _ : state)
        cells->repaint();
}
BENCHMARK(BM_PaintVisibleCells)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    tessera::gui::MessageBox::set_scripted(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
