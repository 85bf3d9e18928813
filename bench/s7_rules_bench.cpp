// Figures for the S7comm window on a full project (512 read and 512 write rules) and for the rule-grid row
// operations at the largest table sizes.
#include "core/common/RuleGrid.h"
#include "core/s7/S7Check.h"
#include "core/s7/S7Rules.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tessera;

namespace {

// Every rule active and valid, so the check runs to the end; ten PLC connections in use.
S7Tables full_tables() {
    // Fills every row of both grids, from 1 to S7_Rows, through set_text.
    S7Tables t;
    for (RuleGrid* g : {&t.read, &t.write}) {
        // Write rules differ in two ways: two extra cells ("Y", "N") after the common ones, and
        // "0" instead of "1000" in the last common cell.
        const bool write = g == &t.write;
        for (int r = 1; r <= S7_Rows; ++r) {
            std::vector<std::string> cells{"Y",
                                           "192.168.1." + std::to_string(10 + r % 10),
                                           "102",
                                           "S71200",
                                           "0",
                                           "1",
                                           r % 7 == 0 ? "String" : "Word",
                                           r % 7 == 0 ? "32" : "",
                                           "DB",
                                           std::to_string(r),
                                           "Inputs (I)",
                                           std::to_string(2 * r),
                                           "0",
                                           write ? "0" : "1000"};
            if (write)
                cells.insert(cells.end(), {"Y", "N"});
            // r % NByte_IN keeps this cell below NByte_IN; r = NByte_IN gives "0".
            cells.insert(cells.end(),
                         {std::to_string(r % NByte_IN), "0", "N", "Y", "Rule number " + std::to_string(r)});
            // Grid columns are numbered from 1, so element i goes to column i + 1.
            for (size_t i = 0; i < cells.size(); ++i)
                g->set_text(r, static_cast<int>(i) + 1, cells[i]);
        }
    }
    return t;
}

// A folder named by process id, created on each call; the benchmarks that use it remove the whole
// folder when they end.
fs::path bench_file() {
    const fs::path dir = fs::temp_directory_path() / ("tessera_s7_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / "S7_Protocol.xml";
}

void BM_S7_Load(benchmark::State& state) {
    const fs::path file = bench_file();
    // The file is written before timing, and the same tables object is reloaded on every
    // iteration.
    save_s7_protocol(full_tables(), file);
    S7Tables tables;
    for (auto _ : state)
        benchmark::DoNotOptimize(load_s7_protocol(file, tables));
    fs::remove_all(file.parent_path());
}
BENCHMARK(BM_S7_Load)->Unit(benchmark::kMillisecond);

void BM_S7_Check(benchmark::State& state) {
    const S7Tables tables = full_tables();
    // A true result from Controllo_dati means the check found a problem, so the run stops before
    // timing a shorter path.
    if (Controllo_dati(tables))
        state.SkipWithError("the full tables must pass the check");
    for (auto _ : state)
        benchmark::DoNotOptimize(Controllo_dati(tables));
}
BENCHMARK(BM_S7_Check)->Unit(benchmark::kMillisecond);

void BM_S7_Save(benchmark::State& state) {
    const fs::path file = bench_file();
    const S7Tables tables = full_tables();
    for (auto _ : state)
        save_s7_protocol(tables, file);
    fs::remove_all(file.parent_path());
}
BENCHMARK(BM_S7_Save)->Unit(benchmark::kMillisecond);

// The window's open-OK cycle: load, check, save.
void BM_S7_Load_Check_Save(benchmark::State& state) {
    const fs::path file = bench_file();
    save_s7_protocol(full_tables(), file);
    S7Tables tables;
    for (auto _ : state) {
        load_s7_protocol(file, tables);
        // Saves only when the check returns false, as in the check benchmark above.
        if (!Controllo_dati(tables))
            save_s7_protocol(tables, file);
    }
    fs::remove_all(file.parent_path());
}
BENCHMARK(BM_S7_Load_Check_Save)->Unit(benchmark::kMillisecond);

// Insert at row 1 then delete row 1: every row moves twice. Arguments: data rows, columns.
void BM_RuleGrid_Insert_Delete(benchmark::State& state) {
    // Grid of state.range(0) data rows and state.range(1) columns; column 1 is made a check
    // column, so the texts fill columns 2 onward.
    RuleGrid grid(RuleGrid::Variant::Check, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    grid.set_column_kind(1, RuleGrid::ColumnKind::CellCheck);
    for (int r = 1; r <= grid.row_count(); ++r)
        for (int c = 2; c <= grid.last_column(); ++c)
            grid.set_text(r, c, "a cell text longer than the small-string buffer " + std::to_string(r));
    for (auto _ : state) {
        // Inserting then deleting row 1 leaves the grid as it was, so every iteration starts from
        // the same rows.
        Insert_Table_Row(grid, 1, true);
        Delete_Table_Row(grid, 1, true);
    }
}
// Row and column counts: 1000 × 14, 1024 × 11 and 512 × 22, timed in microseconds.
BENCHMARK(BM_RuleGrid_Insert_Delete)
    ->Args({1000, 14})
    ->Args({1024, 11})
    ->Args({512, 22})
    ->Unit(benchmark::kMicrosecond);

} // namespace
