// The commissioning report of the largest project as the desktop program saves it: the HTML page laid out by
// Qt's text document on A4 pages and written by its PDF writer, with the memory map drawn from its SVG.
#include "core/compiler/Compiler.h"
#include "core/lang/StringTable.h"
#include "gui/shell/ReportFile.h"
#include "tests/support/LargestProject.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace tessera;

namespace {

const fs::path& project_dir() {
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / "tessera_report_pdf_bench_project";
        const ProjectFiles files = test_projects::write_largest(d);
        ConfigurationCompiler compiler;
        compiler.Compile_Configuration(files);
        compiler.Write_Bank_Files(d / "bin");
        return d;
    }();
    return dir;
}

void BM_ReportPdf(benchmark::State& state) {
    StringTable strings;
    strings.Build_Default_Strings();
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = gui::report_pdf(project_dir(), strings, false).size();
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReportPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
