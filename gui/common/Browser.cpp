/*
 * Builds the program's web links and opens them through one replaceable function. By default that
 * function hands the URL to QDesktopServices. set_url_opener swaps it for every later open_url
 * call.
 */
#include "gui/common/Browser.h"

#include <QDesktopServices>

#include "core/shell/UpdateCheck.h"

namespace tessera::gui {
namespace {

// The function-local static is created on its first use.
std::function<void(const QUrl&)>& opener() {
    static std::function<void(const QUrl&)> f = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return f;
}

} // namespace

QUrl home_page_url() {
    return QUrl(QString::fromStdString(tessera::home_page_url()));
}

QUrl download_page_url() {
    return QUrl(QString::fromStdString(tessera::download_page_url()));
}

void open_url(const QUrl& url) {
    opener()(url);
}

void set_url_opener(std::function<void(const QUrl&)> f) {
    opener() = std::move(f);
}

// The text is escaped: a translation may hold "<" or "&".
QString link_html(const QUrl& url, const QString& text) {
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toString(QUrl::FullyEncoded), text.toHtmlEscaped());
}

} // namespace tessera::gui
