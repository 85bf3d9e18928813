// Importing the largest device table from CSV: 1000 devices, then 15 000 rules (10 uplink and 5 downlink per
// device) attached by Device EUI, each file read, parsed and every row checked as the import does.
#include "core/common/Csv.h"
#include "core/lorawan/LoRaWAN_Csv.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

using namespace tessera;

namespace {

struct Files {
    std::string devices, uplink, downlink;
};

// The three files as an export of a full project writes them.
Files make_files() {
    LoRaWANDeviceList list;
    for (int i = 0; i < LoRaWANDeviceList::Size; ++i) {
        TDeviceLoRa& d = list[i];
        char eui[17];
        std::snprintf(eui, sizeof eui, "70B3D57ED00%05X", i);
        d.FDeviceEUI = eui;
        d.FJoinEUI = "0000000000000001";
        d.FDeviceName = "Sensor; hall " + std::to_string(i + 1);
        d.FActMethod = i % 2 == 0 ? Act_Meth_ABP : Act_Meth_OTAA;
        d.FNetSessKey = "000102030405060708090A0B0C0D0E0F";
        d.FAppSessKey = "101112131415161718191A1B1C1D1E1F";
        d.FAppKey = "202122232425262728292A2B2C2D2E2F";
        d.FDevAdd = "26011BDA";
        d.FClassLoRa = "A";
        d.FDiagTimeOut = "3600000";
        d.FRX2Datarate = "SF9BW125";
        d.FMnemonic = "Line 7 \"tank\" level";
        for (int k = 0; k < 10; ++k) {
            TRuleLoRa& up = d.UpLinkRules.emplace_back();
            up.FPort = std::to_string(k + 1);
            up.FStartTest = "0";
            up.FLenTest = "2";
            up.FHexTest = true;
            up.FValueTest = "0A0B";
            up.FStartBit = "2";
            up.FNumBits = "4";
            up.FPosBit = std::to_string(k * 4);
            up.FMnemonic = "Uplink value " + std::to_string(k);
        }
        for (int k = 0; k < 5; ++k) {
            TRuleLoRa& down = d.DownLinkRules.emplace_back();
            down.FPort = std::to_string(k + 100);
            down.FStartBit = "0";
            down.FNumBits = "4";
            down.FOnTimer = true;
            down.FTime = "60000";
            down.FPosBit = std::to_string(800 + k * 4);
            down.FMnemonic = "Downlink value " + std::to_string(k);
        }
    }
    return {export_lorawan_csv(list, LoRaWANCsvTable::Devices), export_lorawan_csv(list, LoRaWANCsvTable::Uplink),
            export_lorawan_csv(list, LoRaWANCsvTable::Downlink)};
}

void BM_Import_1000_Devices_15000_Rules(benchmark::State& state) {
    static const Files files = make_files();
    for (auto _ : state) {
        LoRaWANDeviceList list;
        int added = 0;
        for (const auto& [bytes, table] : {std::pair{&files.devices, LoRaWANCsvTable::Devices},
                                           std::pair{&files.uplink, LoRaWANCsvTable::Uplink},
                                           std::pair{&files.downlink, LoRaWANCsvTable::Downlink}}) {
            LoRaWANImport im = import_lorawan_csv(list, true, parse_csv(*bytes).document, table, ImportMode::Append);
            added += im.preview.added;
            list = std::move(im.result);
        }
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
