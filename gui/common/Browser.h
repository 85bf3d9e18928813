#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace tessera::gui {

// The maker's web address as the windows show it, and the pages the program links to.
inline constexpr const char* Maker_Host = "www.norvane.example";
QUrl home_page_url();
QUrl download_page_url();

// Opens `url` in the default browser. Tests replace the opener to see what would be opened.
void open_url(const QUrl& url);
void set_url_opener(std::function<void(const QUrl&)> opener);

// The text of a link label: an HTML anchor to `url` showing `text`.
QString link_html(const QUrl& url, const QString& text);

} // namespace tessera::gui
