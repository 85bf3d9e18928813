#include "common/Browser.h"

#include <QDesktopServices>

namespace tessera::gui {
namespace {

std::function<void(const QUrl&)>& opener() {
    static std::function<void(const QUrl&)> f = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return f;
}

} // namespace

QUrl home_page_url() {
    return QUrl(QStringLiteral("http://%1/HOME/default.asp?frompg=KQ-2231").arg(QLatin1String(Maker_Host)));
}

QUrl download_page_url() {
    return QUrl(QStringLiteral("http://%1/Home/download/download.asp#KG-2231").arg(QLatin1String(Maker_Host)));
}

void open_url(const QUrl& url) {
    opener()(url);
}

void set_url_opener(std::function<void(const QUrl&)> f) {
    opener() = std::move(f);
}

QString link_html(const QUrl& url, const QString& text) {
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toString(QUrl::FullyEncoded), text.toHtmlEscaped());
}

} // namespace tessera::gui
