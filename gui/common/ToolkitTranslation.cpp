/*
 * Keeps at most one Qt translator for Qt's own texts. It is held in a function-local record, so
 * use_toolkit_language can swap it and toolkit_language_in_use can report it. English maps to an
 * empty locale and needs no translator.
 */
#include "gui/common/ToolkitTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "core/lang/LanguageLocale.h"

namespace tessera::gui {
namespace {

// The translator owned and installed by this file, and its locale; locale is empty whenever none
// is installed.
struct Installed {
    QTranslator* translator = nullptr;
    std::string locale;
};

Installed& installed() {
    static Installed i;
    return i;
}

// Where Qt was told its translations are, then Debian's folder of qt6-translations-l10n.
QStringList translation_folders() {
    QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    const QString debian = QStringLiteral("/usr/share/qt6/translations");
    if (!folders.contains(debian))
        folders << debian;
    return folders;
}

} // namespace

void use_toolkit_language(const std::string& language) {
    Installed& now = installed();
    const std::string locale = toolkit_locale(language);
    const std::string wanted = locale == "en" ? std::string() : locale;
    // Does nothing when the locale is unchanged and a translator is present exactly when one is
    // wanted. Examples: "de" with a translator loaded, or English with none.
    if (wanted == now.locale && (now.translator != nullptr) == !wanted.empty())
        return;
    if (now.translator) {
        QCoreApplication::removeTranslator(now.translator);
        delete now.translator;
        now.translator = nullptr;
    }
    // The locale is cleared before loading, so a failed load reports English.
    now.locale.clear();
    if (wanted.empty() || !QCoreApplication::instance())
        return;
    auto* translator = new QTranslator;
    // Tries each folder in order; the first one holding qtbase for the locale wins.
    for (const QString& folder : translation_folders()) {
        if (translator->load(QLocale(QString::fromStdString(wanted)), QStringLiteral("qtbase"), QStringLiteral("_"),
                             folder)) {
            QCoreApplication::installTranslator(translator);
            now.translator = translator;
            now.locale = wanted;
            return;
        }
    }
    // Not installed: Qt's texts stay English.
    delete translator;
}

std::string toolkit_language_in_use() {
    return installed().locale;
}

} // namespace tessera::gui
