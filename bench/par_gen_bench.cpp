/*
 * Times the general settings file ParGen.xml on a record with every value filled: loading,
 * checking with Controllo_Dati, saving, and the load, check and save cycle together. The file
 * benchmarks each work in their own TempFile folder, named by process id and removed when the
 * benchmark returns.
 */
#include "core/common/AtomicFile.h"
#include "core/settings/ParGen.h"
#include "core/settings/ParGenCheck.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace tessera;

namespace {

// A record with every value set, as a user leaves it after filling the window.
ParGenRecord filled_record() {
    ParGenRecord r;
    r.Eth_Conn_Device_Name = std::string(31, 'N');
    r.Eth_Conn_DHCP_Cable = r.Eth_Conn_Enable_DNS = r.S7_Protocol_EN_GAT = r.S7_Protocol_Enable_Reset_TimeOut = true;
    // The band is selected first because the data-rate lists below are asked for by the same band;
    // back() takes the last entry of each.
    select_rf_band(r, "US915");
    r.LoRaWAN_DataRate = data_rate_list("US915").back();
    r.LoRaWAN_RX2_Datarate = rx2_datarate_list("US915").back();
    r.LoRaWAN_Join_EUI = "0011223344556677";
    r.LoRaWAN_Network_Session_Key = r.LoRaWAN_Application_Session_Key = r.LoRaWAN_Application_Key =
        "00112233445566778899AABBCCDDEEFF";
    r.S7_Protocol_Reset_TimeOut = "3600";
    return r;
}

struct TempFile {
    fs::path dir = fs::temp_directory_path() / ("tessera_pargen_bench_" + std::to_string(::getpid()));
    fs::path file = dir / "ParGen.xml";
    // The folder is created here, so save_par_gen can write into it straight away.
    TempFile() { fs::create_directories(dir); }
    ~TempFile() { fs::remove_all(dir); }
};

void BM_LoadParGen(benchmark::State& state) {
    TempFile t;
    // The file is written before the loop, so only loading is timed.
    save_par_gen(filled_record(), t.file);
    for (auto _ : state)
        benchmark::DoNotOptimize(load_par_gen(t.file));
}
BENCHMARK(BM_LoadParGen);

void BM_CheckParGen(benchmark::State& state) {
    const ParGenRecord r = filled_record();
    for (auto _ : state)
        benchmark::DoNotOptimize(Controllo_Dati(r));
}
BENCHMARK(BM_CheckParGen);

void BM_SaveParGen(benchmark::State& state) {
    TempFile t;
    const ParGenRecord r = filled_record();
    for (auto _ : state)
        save_par_gen(r, t.file);
}
BENCHMARK(BM_SaveParGen);

// What the window's opening and OK cost together.
void BM_LoadCheckSaveParGen(benchmark::State& state) {
    TempFile t;
    save_par_gen(filled_record(), t.file);
    for (auto _ : state) {
        const ParGenRecord r = load_par_gen(t.file);
        // Saves only when Controllo_Dati returns false, so each iteration writes the file back
        // only after the check.
        if (!Controllo_Dati(r))
            save_par_gen(r, t.file);
    }
}
BENCHMARK(BM_LoadCheckSaveParGen);

} // namespace
