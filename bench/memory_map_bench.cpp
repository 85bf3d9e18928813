// The memory map on the largest project: 1000 devices with about 15 000 rules and 512 + 512 S7comm rules. Built
// from the tables a window holds (what the map window's opening waits for), from the project files (the main
// window's way), and drawn as SVG.
#include "core/lang/StringTable.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"
#include "core/memory/MemoryMap.h"
#include "core/memory/MemoryMapSvg.h"
#include "core/s7/S7Rules.h"
#include "tests/support/LargestProject.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using namespace tessera;

namespace {

// Writes the largest project once, on first call, into a folder under the temporary folder; every
// benchmark here then reads the same files.
const ProjectFiles& project() {
    static const ProjectFiles files =
        test_projects::write_largest(fs::temp_directory_path() / "tessera_memory_map_bench_project");
    return files;
}

// The folder holding the project files, which load_memory_map reads on its own.
const fs::path& project_dir() {
    static const fs::path dir = project().LoRaWAN_Gateway.parent_path();
    return dir;
}

const LoRaWANDeviceList& devices() {
    // Built once, on first call, by the lambda; later calls return the same loaded list.
    static const std::unique_ptr<LoRaWANDeviceList> list = [] {
        auto l = std::make_unique<LoRaWANDeviceList>();
        load_lorawan_gateway(project().LoRaWAN_Gateway, true, *l);
        return l;
    }();
    return *list;
}

// The S7comm tables of the same project, loaded once in the same way.
const S7Tables& s7() {
    static const std::unique_ptr<S7Tables> tables = [] {
        auto t = std::make_unique<S7Tables>();
        load_s7_protocol(project().S7_Protocol, *t);
        return t;
    }();
    return *tables;
}

// Adds up the ranges and overlaps of every memory in the map and reports them as counters beside
// the timing.
void count(benchmark::State& state, const MemoryMap& map) {
    size_t ranges = 0, overlaps = 0;
    for (const Memory& m : map.memories) {
        ranges += m.ranges.size();
        overlaps += m.overlaps.size();
    }
    state.counters["ranges"] = static_cast<double>(ranges);
    state.counters["overlaps"] = static_cast<double>(overlaps);
}

void BM_BuildMemoryMapFromTables(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(build_memory_map(devices(), true, s7(), "0"));
    // The counters come from one more build after the timed loop, because the loop discards its
    // results.
    count(state, build_memory_map(devices(), true, s7(), "0"));
}
BENCHMARK(BM_BuildMemoryMapFromTables)->Unit(benchmark::kMillisecond);

// Each iteration reads and parses the project files itself, unlike BM_BuildMemoryMapFromTables,
// which reuses tables already loaded.
void BM_LoadMemoryMapFromFiles(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(load_memory_map(project_dir()));
}
BENCHMARK(BM_LoadMemoryMapFromFiles)->Unit(benchmark::kMillisecond);

void BM_MemoryMapSvg(benchmark::State& state) {
    StringTable strings;
    strings.Build_Default_Strings();
    // The map is built before the loop, so only drawing the SVG is timed.
    const MemoryMap map = build_memory_map(devices(), true, s7(), "0");
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string svg = memory_map_svg(map, strings);
        // Keeps the size of the last drawing for the svg_bytes counter.
        bytes = svg.size();
        benchmark::DoNotOptimize(svg.data());
    }
    state.counters["svg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MemoryMapSvg)->Unit(benchmark::kMillisecond);

} // namespace
