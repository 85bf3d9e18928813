// The Memory Map window on the largest project (1000 devices with about 15 000 rules, 512 + 512 S7comm rules):
// building the map and opening the window until it is shown and painted, and one paint of the whole map.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QWindow>

#include <filesystem>

#include "core/memory/MemoryMap.h"
#include "gui/common/GuiContext.h"
#include "gui/common/MessageBox.h"
#include "gui/memory/MemoryMapView.h"
#include "gui/memory/TFMemory_Map.h"
#include "tests/support/LargestProject.h"

namespace {

using tessera::gui::GuiContext;
using tessera::gui::TFMemory_Map;

// The fixture sets the default strings and the project file paths from the temporary folder before
// it writes the largest project there. QTemporaryDir deletes the folder and every file in it when
// the fixture is destroyed.
struct LargestProject {
    QTemporaryDir dir;
    GuiContext ctx;
    LargestProject() {
        ctx.table.Build_Default_Strings();
        ctx.app.Dir_Project = dir.path().toStdString();
        ctx.app.Set_Files();
        test_projects::write_largest(ctx.app.Dir_Project);
    }
};

// The loop spins the event loop without sleeping until the window has a native handle and it is
// exposed. One more pass then delivers the paint that follows the expose.
void show_and_paint(QWidget& window) {
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QApplication::processEvents();
    QApplication::processEvents();
}

void BM_OpenMemoryMapWindow(benchmark::State& state) {
    LargestProject project;
    TFMemory_Map window(project.ctx);
    for (auto _ : state) {
        // Each iteration times building the map from the project folder as well as showing the
        // window. The untimed reject hides the dialog, so the next iteration opens it afresh.
        window.set_map(tessera::load_memory_map(project.ctx.app.Dir_Project));
        show_and_paint(window);
        state.PauseTiming();
        window.reject();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenMemoryMapWindow)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The map is built and shown once, outside the loop, so each iteration times only rendering the
// whole map widget into an image of the widget's size.
void BM_PaintWholeMap(benchmark::State& state) {
    LargestProject project;
    TFMemory_Map window(project.ctx);
    window.set_map(tessera::load_memory_map(project.ctx.app.Dir_Project));
    show_and_paint(window);
    QImage image(window.Memory_Map->size(), QImage::Format_RGB32);
    for (auto _ : state)
        window.Memory_Map->render(&image);
}
BENCHMARK(BM_PaintWholeMap)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is the default unless QT_QPA_PLATFORM is already set. QApplication
    // must exist before any widget is built.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    tessera::gui::MessageBox::set_scripted(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
