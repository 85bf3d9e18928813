#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

namespace tessera {
class StringTable;
}

namespace tessera::gui {

struct GuiContext;

// How far the making of a PDF has got, written by the thread that makes it and read by the one that shows it,
// and the request to stop.
struct PdfProgress {
    enum Stage { Reading, Laying_Out, Writing };
    std::atomic<int> stage{Reading};
    // Laying_Out: the part of the document laid out, in thousandths. Writing: the page being written, from 1,
    // of `total`.
    std::atomic<int> done{0};
    std::atomic<int> total{0};
    std::atomic<bool> cancel{false};
};

// The commissioning report as a PDF document on A4 in portrait: the same HTML page as the command line
// writes, laid out by Qt's text document, with the memory map drawn from its SVG, and a footer with the
// configuration's name and "Page x of y" on every page. A heading before a table goes into the table's header
// rows, so that it starts a page with the table's first rows instead of ending the one before. Throws
// tessera::Error when a project file or image cannot be read. With `progress`, tells it how far it got and
// stops between two steps when asked to: the result is then empty.
// It uses no widget and may run in a thread of its own.
QByteArray report_pdf(const std::filesystem::path& project_dir, const StringTable& strings, bool show_keys,
                      PdfProgress* progress = nullptr);

// report_pdf() in a thread of its own while the window stays responsive: a modal dialog shows how far it got
// (unless it is done within a moment) and offers Cancel. Nothing when the user cancelled; rethrows what
// report_pdf() threw.
std::optional<QByteArray> report_pdf_with_progress(QWidget* parent, const GuiContext& ctx,
                                                   const std::filesystem::path& project_dir, bool show_keys);

// For tests: called in the making thread before each page is written, with the progress the dialog shows.
void set_report_pdf_page_hook(std::function<void(const PdfProgress&)> hook);

// The memory map's SVG drawn into a picture `width` pixels wide, for a renderer that shows no inline SVG.
QImage svg_picture(const QByteArray& svg, int width);

} // namespace tessera::gui
