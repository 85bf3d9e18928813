#include "core/lorawan/LoRaWAN_Check.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"
#include "bench/FullDeviceList.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace tessera;

namespace {

// A full device list that passes every check, so Check_Data walks all of it: 10 uplink and 10 downlink rules
// per device.
LoRaWANDeviceList full_list() {
    return bench::full_device_list();
}


// The file every benchmark reads, written once; its folder goes when the program ends.
struct BenchFolder {
    fs::path dir = fs::temp_directory_path() / ("tessera_lorawan_bench_" + std::to_string(::getpid()));
    fs::path file = dir / "LoRaWAN_Gateway.xml";
    BenchFolder() {
        fs::create_directories(dir);
        save_lorawan_gateway(file, full_list());
    }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

fs::path bench_file() {
    static const BenchFolder folder;
    return folder.file;
}

void BM_Load(benchmark::State& state) {
    const fs::path file = bench_file();
    LoRaWANDeviceList list;
    for (auto _ : state) {
        const LoRaWANLoadResult result = load_lorawan_gateway(file, true, list);
        benchmark::DoNotOptimize(result);
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_Check(benchmark::State& state) {
    const LoRaWANDeviceList list = full_list();
    if (Check_Data(list, true))
        state.SkipWithError("the benchmark list does not pass the checks");
    for (auto _ : state)
        benchmark::DoNotOptimize(Check_Data(list, true));
}
BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
    const LoRaWANDeviceList list = full_list();
    const fs::path file = bench_file().parent_path() / "saved.xml";
    for (auto _ : state)
        save_lorawan_gateway(file, list);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

// Opening the window on a full list and pressing OK: load, check, save.
void BM_LoadCheckSave(benchmark::State& state) {
    const fs::path file = bench_file();
    const fs::path saved = file.parent_path() / "saved.xml";
    LoRaWANDeviceList list;
    for (auto _ : state) {
        load_lorawan_gateway(file, true, list);
        benchmark::DoNotOptimize(Check_Data(list, true));
        save_lorawan_gateway(saved, list);
    }
}
BENCHMARK(BM_LoadCheckSave)->Unit(benchmark::kMillisecond);

} // namespace
