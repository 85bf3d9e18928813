#include "gui/shell/ReportFile.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDialog>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <mutex>

#include "core/lang/StringTable.h"
#include "core/memory/MemoryPalette.h"
#include "core/report/Report.h"
#include "gui/common/Accessibility.h"
#include "gui/common/GuiContext.h"

namespace tessera::gui {
namespace {

constexpr const char* Map_Source = "memory-map-";
constexpr int Pdf_Resolution = 300;
// The picture is drawn at about the printer's resolution over the width of the page's text.
constexpr int Map_Picture_Width = 2200;

constexpr int Txt_Progress_Hint = 98;
constexpr int Txt_Progress_Title = 1503;
constexpr int Txt_Progress_Cancel = 104;
constexpr int Txt_Progress_Reading = 1693;
constexpr int Txt_Progress_Laying_Out = 1694;
constexpr int Txt_Progress_Writing = 1695;
constexpr int Txt_Progress_Stopping = 1696;

// A report that is done within this time shows no dialog, so that a small one does not flash it.
constexpr int Progress_Delay_ms = 400;
constexpr int Progress_Poll_ms = 50;

std::mutex page_hook_mutex;
std::function<void(const PdfProgress&)> page_hook;

bool cancelled(const PdfProgress* progress) {
    return progress && progress->cancel.load();
}

// Lays the document out from its start to its end in steps, the top-level paragraphs and tables one after the
// other (a table is laid out whole), telling `progress` how far it got. False when asked to stop.
bool lay_out(QTextDocument& doc, PdfProgress* progress) {
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    const int length = std::max(1, doc.characterCount());
    for (QTextFrame::iterator it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (it.currentFrame())
            continue;
        if (cancelled(progress))
            return false;
        // The bounding rectangle of a paragraph needs everything before it laid out.
        const QTextBlock block = it.currentBlock();
        layout->blockBoundingRect(block);
        if (progress)
            progress->done = static_cast<int>(1000LL * (block.position() + block.length()) / length);
    }
    return !cancelled(progress);
}

// What the making thread has got to, shown until it ends; Cancel asks it to stop and waits for it.
class ReportProgressDialog : public QDialog {
public:
    ReportProgressDialog(QWidget* parent, const GuiContext& ctx, PdfProgress& progress, const QThread& worker)
        : QDialog(parent), ctx_(ctx), progress_(progress), worker_(worker) {
        setObjectName("ReportProgress");
        setWindowTitle(ctx.text(Txt_Progress_Title));
        auto* column = new QVBoxLayout(this);
        L_Progress = new QLabel(this);
        L_Progress->setObjectName("L_Progress");
        L_Progress->setMinimumWidth(fontMetrics().averageCharWidth() * 48);
        PB_Progress = new QProgressBar(this);
        PB_Progress->setObjectName("PB_Progress");
        PB_Progress->setToolTip(ctx.text(Txt_Progress_Hint));
        PB_Progress->setAccessibleName(ctx.text(Txt_Progress_Hint));
        Btn_Cancel = new QPushButton(ctx.text(Txt_Progress_Cancel), this);
        Btn_Cancel->setObjectName("Btn_Cancel");
        column->addWidget(L_Progress);
        column->addWidget(PB_Progress);
        column->addWidget(Btn_Cancel, 0, Qt::AlignRight);
        connect(Btn_Cancel, &QPushButton::clicked, this, [this] { reject(); });
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        // Polled from the dialog's own event loop, so that it cannot end before exec() has begun.
        timer_.start(Progress_Poll_ms);
        show_progress();
        name_controls(this);
    }

    // Escape and closing the window cancel too, and the dialog stays until the thread has stopped.
    void reject() override {
        if (stopping_)
            return;
        stopping_ = true;
        progress_.cancel = true;
        Btn_Cancel->setEnabled(false);
        L_Progress->setText(ctx_.text(Txt_Progress_Stopping));
    }

    QLabel* L_Progress;
    QProgressBar* PB_Progress;
    QPushButton* Btn_Cancel;

private:
    void poll() {
        if (worker_.isFinished()) {
            timer_.stop();
            done(stopping_ ? Rejected : Accepted);
        } else if (!stopping_) {
            show_progress();
        }
    }

    void show_progress() {
        switch (progress_.stage.load()) {
        case PdfProgress::Reading:
            L_Progress->setText(ctx_.text(Txt_Progress_Reading));
            PB_Progress->setRange(0, 0);
            break;
        case PdfProgress::Laying_Out:
            L_Progress->setText(ctx_.text(Txt_Progress_Laying_Out));
            PB_Progress->setRange(0, 1000);
            PB_Progress->setValue(progress_.done);
            break;
        default: {
            const int page = progress_.done;
            const int pages = progress_.total;
            L_Progress->setText(ctx_.format(Txt_Progress_Writing, {std::to_string(page), std::to_string(pages)}));
            PB_Progress->setRange(0, pages);
            PB_Progress->setValue(page);
        }
        }
    }

    const GuiContext& ctx_;
    PdfProgress& progress_;
    const QThread& worker_;
    QTimer timer_;
    bool stopping_ = false;
};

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

QByteArray report_pdf(const std::filesystem::path& project_dir, const StringTable& strings, bool show_keys,
                      PdfProgress* progress) {
    ReportOptions options;
    options.show_keys = show_keys;
    // Qt's text document shows no inline SVG: the map goes in as a picture of the same drawing.
    options.map_image_source = Map_Source;
    options.plain_tables = true;
    // Qt's text document keeps a table's header rows with its first row, but no heading with what follows it.
    options.captions_in_tables = true;
    const ReportPage report = Report_Page(project_dir, strings, options);
    if (cancelled(progress))
        return {};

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
    if (cancelled(progress))
        return {};
    doc.setHtml(QString::fromStdString(report.html));
    if (cancelled(progress))
        return {};

    // The text's area of each page, less a line for the footer.
    const QRectF area = pdf.pageLayout().paintRectPixels(pdf.resolution());
    const qreal footer = pdf.resolution() * 7 / 25.4;
    const QSizeF page(area.width(), area.height() - footer);
    if (progress)
        progress->stage = PdfProgress::Laying_Out;
    doc.setPageSize(page);
    if (!lay_out(doc, progress))
        return {};
    const int pages = doc.pageCount();
    if (progress) {
        progress->total = pages;
        progress->done = 1;
        progress->stage = PdfProgress::Writing;
    }
    std::function<void(const PdfProgress&)> hook;
    {
        const std::lock_guard lock(page_hook_mutex);
        hook = page_hook;
    }

    QPainter painter(&pdf);
    QFont footer_font = doc.defaultFont();
    footer_font.setPointSizeF(7);
    for (int i = 0; i < pages; ++i) {
        if (progress) {
            progress->done = i + 1;
            if (hook)
                hook(*progress);
            if (cancelled(progress))
                return {};
        }
        if (i > 0)
            pdf.newPage();
        painter.save();
        painter.translate(0, -i * page.height());
        // Black text whatever the desktop's colours; the page carries no colour of its own for it.
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::black);
        context.clip = QRectF(QPointF(0, i * page.height()), page);
        painter.setClipRect(context.clip);
        doc.documentLayout()->draw(&painter, context);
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

std::optional<QByteArray> report_pdf_with_progress(QWidget* parent, const GuiContext& ctx,
                                                   const std::filesystem::path& project_dir, bool show_keys) {
    PdfProgress progress;
    QByteArray pdf;
    std::exception_ptr failure;
    // The document, the PDF writer and their painter live in the thread alone, and it touches no widget. The
    // string table is only read, and the dialog is modal, so the language cannot change meanwhile.
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            pdf = report_pdf(project_dir, ctx.table, show_keys, &progress);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    worker->start();
    {
        // Within the first moment the window is painted but takes no input, as under a dialog.
        QEventLoop loop;
        QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(Progress_Delay_ms, &loop, &QEventLoop::quit);
        if (!worker->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!worker->isFinished()) {
        ReportProgressDialog dialog(parent, ctx, progress, *worker);
        dialog.exec();
    }
    worker->wait();
    if (failure)
        std::rethrow_exception(failure);
    if (progress.cancel)
        return std::nullopt;
    return pdf;
}

void set_report_pdf_page_hook(std::function<void(const PdfProgress&)> hook) {
    const std::lock_guard lock(page_hook_mutex);
    page_hook = std::move(hook);
}

} // namespace tessera::gui
