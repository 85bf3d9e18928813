#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/common/SecureRandom.h"
#include "core/compiler/Compiler.h"
#include "core/lang/StringTable.h"
#include "core/shell/AppValues.h"
#include "core/shell/UpdateCheck.h"
#include "core/shell/Workspace.h"

namespace tessera::gui {

// What the windows share for the whole run: the application-wide values and the string table, created by the
// main window's start-up, and where the version service lives.
struct GuiContext {
    AppValues app;
    StringTable table;
    // The workspace the program was started for, with an installed program's shipped languages.
    WorkspaceChoice workspace;
    // Scheme and host of the maker's version service; tests point it at 127.0.0.1.
    std::string version_base_url = Maker_Base_URL;
    // The compiler of step 5, one for the whole run.
    ConfigurationCompiler compiler;
    // Where generated keys come from; tests put a source of their own here.
    RandomSource* random = &os_random_source();
    // The main window's re-labelling of every window, for the options dialog's immediate language switch.
    std::function<void()> Change_Language;

    QString text(int index) const { return QString::fromStdString(table.text(index)); }
    // Entry `index` with its "%s" and "%d" replaced by `args` in order.
    QString format(int index, std::initializer_list<std::string_view> args) const {
        return QString::fromStdString(format_text(table.text(index), args));
    }
};

inline QString to_qstring(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}
inline std::filesystem::path to_path(const QString& text) {
    return std::filesystem::path(text.toStdString());
}

} // namespace tessera::gui
