// Program start until the main window is shown: the whole start-up (folders, settings, language, every window)
// and the first expose of the main window, offscreen, in a fresh workspace per run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "gui/common/GuiContext.h"
#include "gui/shell/TFTesseraFirmWare.h"

namespace {

void BM_StartUntilMainWindowShown(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir workspace;
        state.ResumeTiming();
        tessera::gui::GuiContext ctx;
        ctx.workspace = std::filesystem::path(workspace.path().toStdString());
        tessera::gui::TFTesseraFirmWare window(ctx);
        window.show();
        const bool exposed = QTest::qWaitForWindowExposed(&window);
        benchmark::DoNotOptimize(exposed);
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUntilMainWindowShown)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
