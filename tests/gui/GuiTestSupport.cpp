/*
 * Shared helpers for the GUI tests, and the test program's entry point. main sets up an offscreen
 * screen when no other platform is chosen and hides one platform warning. It also scripts message
 * boxes and file dialogs and sends browser openings into opened_urls before running the registered
 * GoogleTest cases. GuiTest gives each test a fresh temporary workspace; start builds a GuiContext
 * over it and shows the main window, and TearDown destroys the window before that context.
 * OnDemandDialogs builds the on-demand dialogs once, over a fixed two-device list, so tests can
 * walk their controls.
 */
#include "GuiTestSupport.h"

#include <QFile>
#include <QLineEdit>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <fstream>
#include <sstream>

#include "core/common/Csv.h"
#include "core/lorawan/LoRaWAN_Tables.h"
#include "gui/common/Browser.h"
#include "gui/common/CsvTransfer.h"
#include "gui/common/ErrorReport.h"
#include "gui/common/FileDialog.h"
#include "gui/common/ToolkitTranslation.h"
#include "gui/lorawan/RulePlacementDialog.h"
#include "gui/lorawan/TFPayload_Tester.h"
#include "gui/memory/TFMemory_Map.h"

namespace tessera::gui::test {

// A function-local static, so the list exists before the opener installed in main first pushes
// into it and lasts across tests; SetUp empties it.
std::vector<QUrl>& opened_urls() {
    static std::vector<QUrl> urls;
    return urls;
}

// Reads the whole file as bytes; a file that cannot be opened leaves the stream empty, so the
// result is an empty string, not an error.
std::string read_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const std::filesystem::path& file, const std::string& text) {
    // Missing parent folders are made first, so a test can write into LANGUAGE or a project folder
    // before start has created it.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

void wheel(QWidget* widget, int angle) {
    const QPointF centre = QRectF(widget->rect()).center();
    QWheelEvent event(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Straight to notify, as the test library does with mouse events: sendEvent would clear the spontaneity.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(widget, &event);
}

void find(FindBar& bar, const char* text) {
    if (text) {
        // Cleared before typing, so the new text replaces the old search instead of extending it.
        bar.E_Find->clear();
        QTest::keyClicks(bar.E_Find, text);
        QTest::keyClick(bar.E_Find, Qt::Key_Return);
    } else {
        // F3 repeats the current search without touching the field's text.
        QTest::keyClick(bar.E_Find, Qt::Key_F3);
    }
}

// done is checked before any waiting, so a condition that already holds returns at once; each pass
// processes events for up to 20 ms, so the bound is passed by at most about one pass.
bool wait_until(const std::function<bool()>& done, int bound_ms) {
    QDeadlineTimer deadline(bound_ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void GuiTest::SetUp() {
    // Replacing the pointer deletes the previous temporary folder, so tests never share files.
    workspace_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(workspace_->isValid());
    // Boxes and links recorded by an earlier test are dropped, so each test's counts start from
    // zero.
    MessageBox::clear();
    opened_urls().clear();
}

void GuiTest::TearDown() {
    // The window goes before the context it was built over, which is reset below.
    main_.reset();
    // Qt's own texts back to English for the next test, as a new start in English would have them.
    use_toolkit_language("English");
    ctx_.reset();
    MessageBox::clear();
}

TFTesseraFirmWare& GuiTest::start(TFTesseraFirmWare::Windows windows) {
    // A new context per call, filled from the workspace as it stands at that moment.
    ctx_ = std::make_unique<GuiContext>();
    ctx_->workspace = ws();
    ctx_->workspace.shipped_language = shipped_language_;
    main_ = std::make_unique<TFTesseraFirmWare>(*ctx_, windows);
    main_->show();
    return *main_;
}

void GuiTest::close_main() {
    main_->close();
}

std::vector<QString> GuiTest::shown_texts() const {
    std::vector<QString> texts;
    for (const MessageBox::Shown& m : MessageBox::shown())
        texts.push_back(m.text);
    return texts;
}

// Members are built in declaration order, so list is filled and csv is built before placement and
// import are given them.
struct OnDemandDialogs::Parts {
    explicit Parts(GuiContext& ctx)
        : list(devices()), map(ctx), tester(ctx), placement(ctx, list, {1}, {0}, {}, QString()),
          import(ctx, {"Devices", {"Device EUI"}, true}, "devices.csv", csv,
                 [](const CsvDocument&, ImportMode, uint32_t) { return PreparedImport{}; }) {}
    // Device 1 with a rule to copy, device 2 to copy it to.
    static LoRaWANDeviceList devices() {
        LoRaWANDeviceList list;
        list[0].FDeviceEUI = "70B3D57ED0000001";
        list[0].UpLinkRules.resize(1);
        list[0].UpLinkRules[0].FPort = "2";
        list[0].UpLinkRules[0].FStartBit = "0";
        list[0].UpLinkRules[0].FNumBits = "2";
        list[0].UpLinkRules[0].FPosBit = "0";
        list[1].FDeviceEUI = "70B3D57ED0000002";
        return list;
    }
    LoRaWANDeviceList list;
    const CsvDocument csv{';', {"dev_eui"}, {}, {}};
    TFMemory_Map map;
    TFPayload_Tester tester;
    RulePlacementDialog placement;
    CsvImportDialog import;
};

OnDemandDialogs::OnDemandDialogs(GuiContext& ctx) : parts_(std::make_unique<Parts>(ctx)) {}

OnDemandDialogs::~OnDemandDialogs() = default;

// Pointers into Parts, valid only while this object lives.
std::vector<QWidget*> OnDemandDialogs::all() const {
    return {&parts_->map, &parts_->tester, &parts_->placement, &parts_->import};
}

} // namespace tessera::gui::test

// Qt's platform and event-point caches live until process exit and would be reported as leaks.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

int main(int argc, char** argv) {
    // Listing the tests for CTest runs without the test environment; never open a real window.
    // The smallest screen the windows are made for, a 1366 x 768 laptop less its panels: 1280 x 720.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        // Static, so the folder and the file in it outlive the application that reads the
        // configuration; a local would be removed at the end of the block.
        static QTemporaryDir config_dir;
        const QString config = config_dir.filePath(QStringLiteral("screen.json"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write(R"({"screens": [{"name": "Laptop", "x": 0, "y": 0, "width": 1280, "height": 720,
                           "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        file.close();
        // The platform is pointed at the file even if the write above failed.
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    }
    // The offscreen platform warns about fixed-size windows on every show; nothing to act on.
    static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!message.contains(QLatin1String("propagateSizeHints")))
            previous(type, context, message);
    });
    tessera::gui::TesseraApplication app(argc, argv);
    // Scripting is on before any test runs, so no test ever waits on a real dialog.
    tessera::gui::MessageBox::set_scripted(true);
    tessera::gui::FileDialog::set_scripted(true);
    // Links are recorded instead of opened, for tests to check.
    tessera::gui::set_url_opener([](const QUrl& url) { tessera::gui::test::opened_urls().push_back(url); });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
