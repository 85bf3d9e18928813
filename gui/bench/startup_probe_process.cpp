// The desktop program's start as a whole process, until its main window is first painted, then exit. Built
// like main.cpp; bench/startup_vs_minimal.sh times it beside minimal_window_process under the same X server.
// The workspace is TESSERA_BENCH_WORKSPACE, or a fresh temporary folder.
#include <QApplication>
#include <QTemporaryDir>

#include "gui/common/ErrorReport.h"
#include "gui/common/GuiContext.h"
#include "gui/common/WindowParts.h"
#include "gui/shell/TFTesseraFirmWare.h"

int main(int argc, char** argv) {
    tessera::gui::TesseraApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString workspace = qEnvironmentVariableIsSet("TESSERA_BENCH_WORKSPACE")
                                  ? qEnvironmentVariable("TESSERA_BENCH_WORKSPACE")
                                  : temporary.path();
    tessera::gui::GuiContext ctx;
    ctx.workspace = tessera::gui::to_path(workspace);
    tessera::gui::TFTesseraFirmWare main_window(ctx, tessera::gui::TFTesseraFirmWare::Windows::After_First_Paint);
    tessera::gui::centre_on_screen(&main_window);
    tessera::gui::after_first_paint(&main_window, tessera::gui::set_program_icon);
    // Closed at its first paint, the moment a user sees it, which ends the program as closing it does.
    tessera::gui::after_first_paint(&main_window, [&main_window] { main_window.close(); });
    main_window.show();
    return app.exec();
}
