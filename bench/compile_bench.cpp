#include "cli/Cli.h"

#include "core/common/Xml.h"
#include "core/compiler/Compiler.h"
#include "tests/support/LargestProject.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using namespace tessera;

namespace {

// The largest project the editors allow that still fits bank 2 (tests/support/LargestProject.h).
// The folder is kept (under the temporary folder, or TESSERA_BENCH_PROJECT) so that the same project can be
// compiled by the command-line program from outside.
fs::path project_dir() {
    const char* env = std::getenv("TESSERA_BENCH_PROJECT");
    return env != nullptr ? fs::path(env) : fs::temp_directory_path() / "tessera_compile_bench_project";
}

const ProjectFiles& largest_project() {
    static const ProjectFiles files = test_projects::write_largest(project_dir());
    return files;
}

void BM_Compile(benchmark::State& state) {
    const ProjectFiles& files = largest_project();
    ConfigurationCompiler compiler;
    for (auto _ : state) {
        compiler.Compile_Configuration(files);
        benchmark::DoNotOptimize(compiler.Bank2().data());
    }
    state.counters["bank2_bytes"] = static_cast<double>(compiler.Bank2().size());
    state.counters["devices"] = compiler.LoRaWAN_Infos().Num_Devices;
    state.counters["rules"] = compiler.LoRaWAN_Infos().Num_Rules;
}
BENCHMARK(BM_Compile)->Unit(benchmark::kMillisecond);

void BM_CompileAndWrite(benchmark::State& state) {
    const ProjectFiles& files = largest_project();
    const fs::path bin = project_dir() / "bin";
    ConfigurationCompiler compiler;
    for (auto _ : state) {
        compiler.Compile_Configuration(files);
        compiler.Write_Bank_Files(bin);
    }
}
BENCHMARK(BM_CompileAndWrite)->Unit(benchmark::kMillisecond);

// The command's own work in process (arguments, compiler set-up, compile, write), without process start.
void BM_CliCompileCommand(benchmark::State& state) {
    largest_project();
    const cli::Args args{"compile", project_dir().string()};
    for (auto _ : state) {
        std::ostringstream out, err;
        if (cli::run_cli(args, out, err) != cli::Exit_OK)
            state.SkipWithError(err.str().c_str());
    }
}
BENCHMARK(BM_CliCompileCommand)->Unit(benchmark::kMillisecond);

// Only loading the three files into pugixml documents: the floor under any compilation.
void BM_ParseProjectFiles(benchmark::State& state) {
    const ProjectFiles& files = largest_project();
    for (auto _ : state) {
        for (const fs::path& file : {files.ParGen, files.S7_Protocol, files.LoRaWAN_Gateway}) {
            pugi::xml_document doc;
            benchmark::DoNotOptimize(load_xml_file(doc, file));
        }
    }
}
BENCHMARK(BM_ParseProjectFiles)->Unit(benchmark::kMillisecond);

} // namespace
