#include "core/lorawan/LoRaWAN_Check.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace tessera;

namespace {

constexpr int Rules_Per_List = 10; // 20 rules per device: 10 uplink, 10 downlink

// A full device list that passes every check, so Check_Data walks all of it.
LoRaWANDeviceList full_list() {
    LoRaWANDeviceList list;
    for (int i = 0; i < LoRaWANDeviceList::Size; ++i) {
        TDeviceLoRa& d = list[i];
        char eui[17];
        std::snprintf(eui, sizeof eui, "70B3D57ED00%05X", i);
        d.FDeviceEUI = eui;
        d.FJoinEUI = "0000000000000001";
        d.FDeviceName = "Sensor " + std::to_string(i + 1);
        d.FActMethod = i % 2 == 0 ? Act_Meth_ABP : Act_Meth_OTAA;
        d.FNetSessKey = "000102030405060708090A0B0C0D0E0F";
        d.FAppSessKey = "101112131415161718191A1B1C1D1E1F";
        d.FAppKey = "202122232425262728292A2B2C2D2E2F";
        d.FDevAdd = "26011BDA";
        d.FClassLoRa = "A";
        d.FDiagTimeOut = "3600000";
        d.FRX2Datarate = "SF9BW125";
        d.FMnemonic = "Line 7 tank level";
        for (int k = 0; k < Rules_Per_List; ++k) {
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
    return list;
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
