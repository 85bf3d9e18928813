#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <filesystem>

namespace tessera {
class StringTable;
}

namespace tessera::gui {

// The commissioning report as a PDF document on A4 in portrait: the same HTML page as the command line
// writes, laid out by Qt's text document, with the memory map drawn from its SVG, and a footer with the
// configuration's name and "Page x of y" on every page. Throws tessera::Error when a project file or image
// cannot be read.
QByteArray report_pdf(const std::filesystem::path& project_dir, const StringTable& strings, bool show_keys);

// The memory map's SVG drawn into a picture `width` pixels wide, for a renderer that shows no inline SVG.
QImage svg_picture(const QByteArray& svg, int width);

} // namespace tessera::gui
