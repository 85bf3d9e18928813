#include "gui/shell/ReportFile.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QUrl>

#include "core/lang/StringTable.h"
#include "core/memory/MemoryPalette.h"
#include "core/report/Report.h"

namespace tessera::gui {
namespace {

constexpr const char* Map_Source = "memory-map-";
constexpr int Pdf_Resolution = 300;
// The picture is drawn at about the printer's resolution over the width of the page's text.
constexpr int Map_Picture_Width = 2200;

} // namespace

QImage svg_picture(const QByteArray& svg, int width) {
    // Qt draws SVG Tiny, which has no patterns: overlaps are filled in the warning colour instead of hatched,
    // and the byte grid is left to the squares' colours.
    QString tiny = QString::fromUtf8(svg);
    tiny.replace(
        QRegularExpression(QStringLiteral("fill=\"url\\(#[\\w-]*hatch\\)\"")),
        QStringLiteral("fill=\"%1\" fill-opacity=\"0.6\"").arg(QString::fromStdString(colour_hex(Overlap_Colour))));
    tiny.replace(QRegularExpression(QStringLiteral("fill=\"url\\(#[\\w-]*grid\\)\"")), QStringLiteral("fill=\"none\""));
    QSvgRenderer renderer(tiny.toUtf8());
    const QSizeF natural = renderer.viewBoxF().size();
    if (!renderer.isValid() || natural.isEmpty())
        return {};
    const int height = static_cast<int>(width * natural.height() / natural.width() + 0.5);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

QByteArray report_pdf(const std::filesystem::path& project_dir, const StringTable& strings, bool show_keys) {
    ReportOptions options;
    options.show_keys = show_keys;
    // Qt's text document shows no inline SVG: the map goes in as a picture of the same drawing.
    options.map_image_source = Map_Source;
    options.plain_tables = true;
    const ReportPage report = Report_Page(project_dir, strings, options);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    const QString name = QString::fromStdString(project_dir.filename().string());
    pdf.setTitle(QString::fromStdString(strings.text(Txt_Report_Title)) + QStringLiteral(" \u2013 ") + name);
    pdf.setCreator(QStringLiteral("Tessera " TESSERA_VERSION));
    pdf.setResolution(Pdf_Resolution);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 14, 12, 10),
                                  QPageLayout::Millimeter));

    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&pdf);
    for (size_t i = 0; i < report.map_svgs.size(); ++i)
        doc.addResource(QTextDocument::ImageResource,
                        QUrl(QString::fromLatin1(Map_Source) + QString::number(i + 1) + ".png"),
                        svg_picture(QByteArray::fromStdString(report.map_svgs[i]), Map_Picture_Width));
    doc.setHtml(QString::fromStdString(report.html));

    // The text's area of each page, less a line for the footer.
    const QRectF area = pdf.pageLayout().paintRectPixels(pdf.resolution());
    const qreal footer = pdf.resolution() * 7 / 25.4;
    const QSizeF page(area.width(), area.height() - footer);
    doc.setPageSize(page);
    const int pages = doc.pageCount();

    QPainter painter(&pdf);
    QFont footer_font = doc.defaultFont();
    footer_font.setPointSizeF(7);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            pdf.newPage();
        painter.save();
        painter.translate(0, -i * page.height());
        doc.drawContents(&painter, QRectF(QPointF(0, i * page.height()), page));
        painter.restore();
        painter.setFont(footer_font);
        painter.setPen(Qt::darkGray);
        const QRectF line(0, page.height() + footer / 3, page.width(), footer * 2 / 3);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, pdf.title());
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                         QString::fromStdString(format_text(strings.text(Txt_Report_Page),
                                                            {std::to_string(i + 1), std::to_string(pages)})));
    }
    painter.end();
    return bytes;
}

} // namespace tessera::gui
