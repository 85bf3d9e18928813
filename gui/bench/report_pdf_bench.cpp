// The commissioning report of projects of three sizes as the desktop program saves it: the HTML page laid out by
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

// 0 devices stands for the largest project.
fs::path project_dir(int devices) {
    const fs::path d = fs::temp_directory_path() / ("tessera_report_pdf_bench_project_" + std::to_string(devices));
    fs::remove_all(d);
    const ProjectFiles files = devices == 0 ? test_projects::write_largest(d) : test_projects::write_sized(d, devices);
    ConfigurationCompiler compiler;
    compiler.Compile_Configuration(files);
    compiler.Write_Bank_Files(d / "bin");
    return d;
}

void BM_ReportPdf(benchmark::State& state) {
    StringTable strings;
    strings.Build_Default_Strings();
    const fs::path dir = project_dir(static_cast<int>(state.range(0)));
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = gui::report_pdf(dir, strings, false).size();
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
    fs::remove_all(dir);
}
BENCHMARK(BM_ReportPdf)->Arg(40)->Arg(320)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
