// The commissioning report of the largest project: every device, rule and setting, the checks, the memory map
// and the SHA-256 of its compiled images, as one HTML page.
#include "core/compiler/Compiler.h"
#include "core/lang/StringTable.h"
#include "core/report/Report.h"
#include "tests/support/LargestProject.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace tessera;

namespace {

const fs::path& project_dir() {
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / "tessera_report_bench_project";
        const ProjectFiles files = test_projects::write_largest(d);
        ConfigurationCompiler compiler;
        compiler.Compile_Configuration(files);
        fs::create_directories(d / "bin");
        compiler.Write_Bank_Files(d / "bin");
        return d;
    }();
    return dir;
}

void BM_ReportHtml(benchmark::State& state) {
    StringTable strings;
    strings.Build_Default_Strings();
    size_t bytes = 0;
    for (auto _ : state)
        bytes = Report_Html(project_dir(), strings).size();
    state.counters["html_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReportHtml)->Unit(benchmark::kMillisecond);

} // namespace
