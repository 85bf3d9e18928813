// Importing the largest device table from CSV: 1000 devices, then 15 000 rules (10 uplink and 5 downlink per
// device) attached by Device EUI, each file read, parsed and every row checked as the import does.
#include "core/common/Csv.h"
#include "core/lorawan/LoRaWAN_Csv.h"
#include "bench/FullDeviceList.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace tessera;

namespace {

// CSV text of the three tables, held in memory so the import benchmark times parsing and checking
// but no file reading.
struct Files {
    std::string devices, uplink, downlink;
};

// The three files as an export of a full project writes them.
Files make_files() {
    // {10, 5, true} means 10 uplink and 5 downlink rules per device with csv_quoting on, so the
    // ';' in names and the quotes in mnemonics must survive export and import.
    const LoRaWANDeviceList list = bench::full_device_list({10, 5, true});
    return {export_lorawan_csv(list, LoRaWANCsvTable::Devices), export_lorawan_csv(list, LoRaWANCsvTable::Uplink),
            export_lorawan_csv(list, LoRaWANCsvTable::Downlink)};
}

void BM_Import_1000_Devices_15000_Rules(benchmark::State& state) {
    // Static, so the export runs once, before the first timed iteration, and is not measured.
    static const Files files = make_files();
    for (auto _ : state) {
        LoRaWANDeviceList list;
        int added = 0;
        // Devices come first so that the rule tables find the devices their rows name by Device
        // EUI.
        for (const auto& [bytes, table] : {std::pair{&files.devices, LoRaWANCsvTable::Devices},
                                           std::pair{&files.uplink, LoRaWANCsvTable::Uplink},
                                           std::pair{&files.downlink, LoRaWANCsvTable::Downlink}}) {
            // Each import reads the list built so far and returns a new one in im.result, which
            // replaces the list; Append keeps the rows already there.
            LoRaWANImport im = import_lorawan_csv(list, true, parse_csv(*bytes).document, table, ImportMode::Append);
            added += im.preview.added;
            list = std::move(im.result);
        }
        // 16000 is the 1000 device rows plus 10 000 uplink and 5 000 downlink rule rows; any other
        // total means some rows were rejected.
        if (added != 16000)
            state.SkipWithError("not every row was imported");
        benchmark::DoNotOptimize(list);
    }
    state.counters["bytes"] =
        static_cast<double>(files.devices.size() + files.uplink.size() + files.downlink.size());
}
BENCHMARK(BM_Import_1000_Devices_15000_Rules)->Unit(benchmark::kMillisecond);

void BM_Export_1000_Devices_15000_Rules(benchmark::State& state) {
    static const Files files = make_files();
    // Builds the list with the same three imports outside the timed loop, so the loop below times
    // only the export.
    LoRaWANDeviceList list;
    for (const auto& [bytes, table] : {std::pair{&files.devices, LoRaWANCsvTable::Devices},
                                       std::pair{&files.uplink, LoRaWANCsvTable::Uplink},
                                       std::pair{&files.downlink, LoRaWANCsvTable::Downlink}})
        list = import_lorawan_csv(list, true, parse_csv(*bytes).document, table, ImportMode::Append).result;
    for (auto _ : state)
        for (const auto table : {LoRaWANCsvTable::Devices, LoRaWANCsvTable::Uplink, LoRaWANCsvTable::Downlink})
            benchmark::DoNotOptimize(export_lorawan_csv(list, table));
}
BENCHMARK(BM_Export_1000_Devices_15000_Rules)->Unit(benchmark::kMillisecond);

} // namespace
