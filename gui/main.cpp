#include <QDir>

#include "gui/common/ErrorReport.h"
#include "gui/common/WindowParts.h"
#include "gui/common/GuiContext.h"
#include "gui/shell/TFTesseraFirmWare.h"

int main(int argc, char** argv) {
    tessera::gui::TesseraApplication app(argc, argv);
    tessera::gui::GuiContext ctx;
    ctx.exe_dir = tessera::gui::to_path(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    tessera::gui::TFTesseraFirmWare main_window(ctx);
    tessera::gui::centre_on_screen(&main_window);
    main_window.show();
    return app.exec();
}
