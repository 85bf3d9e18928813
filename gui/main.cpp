#include <QDir>

#include <cstdio>
#include <string>
#include <vector>

#include "core/lang/StringTable.h"
#include "core/shell/Workspace.h"
#include "gui/common/ErrorReport.h"
#include "gui/common/GuiContext.h"
#include "gui/common/MessageBox.h"
#include "gui/common/WindowParts.h"
#include "gui/shell/TFTesseraFirmWare.h"

namespace {

// The workspace could not be used: there is no language yet, so the built-in texts say why.
int refuse_start(int index, const QString& detail) {
    tessera::StringTable table;
    table.Build_Default_Strings();
    const QString text = QString::fromStdString(table.text(index)) + detail;
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    tessera::gui::MessageBox::error(nullptr, text);
    return index == 96 ? 2 : 1;
}

} // namespace

int main(int argc, char** argv) {
    tessera::gui::TesseraApplication app(argc, argv);
    // Lets a Wayland desktop match the windows with the menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.norvane.tessera"));

    std::vector<std::string> args;
    for (const QString& a : QCoreApplication::arguments().mid(1))
        args.push_back(a.toStdString());
    const tessera::ProgramArguments parsed = tessera::parse_program_arguments(args);
    if (!parsed.unknown.empty())
        return refuse_start(96, QString::fromStdString(parsed.unknown));

    tessera::gui::GuiContext ctx;
    ctx.workspace = tessera::choose_workspace(tessera::gui::to_path(QCoreApplication::applicationDirPath()),
                                              parsed.workspace, tessera::process_environment());
    const QString folder = QDir::toNativeSeparators(tessera::gui::to_qstring(ctx.workspace.dir));
    switch (tessera::ready_workspace(ctx.workspace)) {
    case tessera::WorkspaceStatus::Ready:
        break;
    case tessera::WorkspaceStatus::Not_Found:
        return refuse_start(93, folder);
    case tessera::WorkspaceStatus::No_Home:
        return refuse_start(94, {});
    case tessera::WorkspaceStatus::Cannot_Create:
        return refuse_start(95, folder);
    }

    // The user sees the main window without waiting for the others; they follow right after its first paint.
    tessera::gui::TFTesseraFirmWare main_window(ctx, tessera::gui::TFTesseraFirmWare::Windows::After_First_Paint);
    tessera::gui::centre_on_screen(&main_window);
    // Reading the icon loads every image reader; the window is shown first and gets it a moment later.
    tessera::gui::after_first_paint(&main_window, tessera::gui::set_program_icon);
    // Hooked last, so it comes first: the window closes before the work deferred to its first paint.
    if (parsed.quit_after_show)
        tessera::gui::after_first_paint(&main_window, [&main_window] { main_window.close(); });
    main_window.show();
    return app.exec();
}
