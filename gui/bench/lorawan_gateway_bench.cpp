// The LoRaWAN gateway window on a full project: 1000 devices with 10 uplink and 10 downlink rules each.
// Opening until the window is shown (the whole opening sequence: reset, load, both tables filled), switching
// the selected device (rule tables refilled and repainted), OK (check of every device, then the save), and
// Cancel without a change.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <string>

#include "bench/FullDeviceList.h"
#include "core/common/Xml.h"
#include "gui/common/MessageBox.h"
#include "gui/common/RuleTableView.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"
#include "core/lorawan/LoRaWAN_Tables.h"
#include "gui/lorawan/TFLoRaWAN_Gateway.h"
#include "gui/common/GuiContext.h"

namespace {

using namespace tessera;

constexpr int Rules_Per_List = 10;

// A valid device list that fills every row of the device table.
LoRaWANDeviceList full_list() {
    return bench::full_device_list({Rules_Per_List, Rules_Per_List});
}


// A project folder holding the full LoRaWAN_Gateway.xml, and the window created once as at program start.
struct Fixture {
    QTemporaryDir dir;
    gui::GuiContext ctx;
    std::unique_ptr<gui::TFLoRaWAN_Gateway> window;

    Fixture() {
        ctx.table.Build_Default_Strings();
        ctx.app.Dir_Project = std::filesystem::path(dir.path().toStdString()) / "Plant";
        std::filesystem::create_directories(ctx.app.Dir_Project);
        ctx.app.Set_Files();
        save_lorawan_gateway(ctx.app.File_LoRaWAN_Gateway, full_list());
        window = std::make_unique<gui::TFLoRaWAN_Gateway>(ctx);
    }
    void show() {
        window->show();
        benchmark::DoNotOptimize(QTest::qWaitForWindowExposed(window.get()));
    }
};

void BM_OpenUntilShown(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.show();
        state.PauseTiming();
        const TDeviceLoRa& last = f.window->DeviceList()[LoRaWANDeviceList::Size - 1];
        if (last.UpLinkRules.size() != Rules_Per_List || last.DownLinkRules.size() != Rules_Per_List)
            state.SkipWithError("the project was not loaded whole");
        f.window->hide();
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = double(std::filesystem::file_size(f.ctx.app.File_LoRaWAN_Gateway));
}
BENCHMARK(BM_OpenUntilShown)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The floor under opening: parsing the same file into an XML document, nothing else.
void BM_ParseFileOnly(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(load_xml_file(doc, f.ctx.app.File_LoRaWAN_Gateway));
    }
}
BENCHMARK(BM_ParseFileOnly)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_SwitchSelectedDevice(benchmark::State& state) {
    Fixture f;
    f.show();
    gui::RuleTableView* devices = f.window->ASG_LoRaWAN_Device_List;
    int row = 1;
    for (auto _ : state) {
        row = row % LoRaWANDeviceList::Size + 1;
        devices->set_current_cell(row, dev_col::DeviceName);
        QCoreApplication::processEvents();
    }
    benchmark::DoNotOptimize(f.window->ACG_LoRaWAN_Uplink->grid().text(1, up_col::Port));
}
BENCHMARK(BM_SwitchSelectedDevice)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_OkCheckAndSave(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        state.PauseTiming();
        f.show();
        // A full project shares the converter's memory between its rules: Yes to the warnings about it.
        gui::MessageBox::clear();
        gui::MessageBox::queue_answer(true);
        state.ResumeTiming();
        f.window->Btn_OK->click();
        state.PauseTiming();
        if (f.window->result() != QDialog::Accepted)
            state.SkipWithError("OK did not pass the check");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OkCheckAndSave)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Cancel without a change: telling that nothing changed reads the opened file's text again.
void BM_CancelUnchanged(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        state.PauseTiming();
        f.show();
        state.ResumeTiming();
        f.window->Btn_Cancel->click();
        state.PauseTiming();
        if (f.window->isVisible())
            state.SkipWithError("Cancel asked although nothing changed");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CancelUnchanged)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    tessera::gui::MessageBox::set_scripted(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
