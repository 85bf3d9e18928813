// What OK and the LoRaWAN window's bank-2 figure cost on the largest project: the figure from the files, the
// figure from the window's device list (serialised and read by the compiler's readers), and the warnings.
#include "core/compiler/BankUsage.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"
#include "core/lorawan/LoRaWAN_Warnings.h"
#include "core/s7/S7Rules.h"
#include "core/s7/S7Warnings.h"
#include "tests/support/LargestProject.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace tessera;

namespace {

const ProjectFiles& project() {
    static const ProjectFiles files =
        test_projects::write_largest(fs::temp_directory_path() / "tessera_warnings_bench_project");
    return files;
}

// The devices as the window holds them (a rule table keeps 1024 rules of a list).
const LoRaWANDeviceList& device_list() {
    static const LoRaWANDeviceList list = [] {
        LoRaWANDeviceList l;
        load_lorawan_gateway(project().LoRaWAN_Gateway, true, l);
        return l;
    }();
    return list;
}

void BM_Bank2SizeFromFiles(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Bank2_Size(project()));
    state.counters["bank2_bytes"] = static_cast<double>(Bank2_Size(project()));
}
BENCHMARK(BM_Bank2SizeFromFiles)->Unit(benchmark::kMillisecond);

void BM_Bank2SizeFromDeviceList(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Bank2_Size(project(), device_list()));
    state.counters["bank2_bytes"] = static_cast<double>(Bank2_Size(project(), device_list()));
}
BENCHMARK(BM_Bank2SizeFromDeviceList)->Unit(benchmark::kMillisecond);

void BM_LoRaWANWarnings(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(LoRaWAN_Warnings(device_list(), true));
    state.counters["warnings"] = static_cast<double>(LoRaWAN_Warnings(device_list(), true).size());
}
BENCHMARK(BM_LoRaWANWarnings)->Unit(benchmark::kMillisecond);

void BM_S7Warnings(benchmark::State& state) {
    S7Tables tables;
    load_s7_protocol(project().S7_Protocol, tables);
    for (auto _ : state)
        benchmark::DoNotOptimize(S7_Warnings(tables));
}
BENCHMARK(BM_S7Warnings)->Unit(benchmark::kMillisecond);

} // namespace
