/*
 * Builds the window that shows a MemoryMapView inside a scroll area, with a help text above it and
 * the hovered byte's description below it, and exports the map as a picture. The dialog keeps no
 * byte state of its own. The view's hover text goes straight into L_Byte, and the view's
 * owner_activated is passed on as the dialog's own signal. Btn_ExportClick picks PNG or SVG from
 * the file name and the chosen filter, then writes the file in one atomic write.
 */
#include "gui/memory/TFMemory_Map.h"

#include "core/common/AtomicFile.h"
#include "core/memory/MemoryMapSvg.h"
#include "core/memory/MemoryMapTexts.h"
#include "gui/common/Accessibility.h"
#include "gui/common/FileDialog.h"
#include "gui/common/GuiContext.h"
#include "gui/common/MessageBox.h"
#include "gui/memory/MemoryMapView.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace tessera::gui {

TFMemory_Map::TFMemory_Map(GuiContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("FMemory_Map");
    title = make_title_panel(this);
    L_Help = make_label(this, "L_Help");
    L_Help->setWordWrap(true);
    Memory_Map = new MemoryMapView(ctx_.table, this);
    SB_Map = new QScrollArea(this);
    SB_Map->setObjectName("SB_Map");
    SB_Map->setFocusPolicy(Qt::NoFocus); // Tab goes straight to the map, whose keys scroll it
    SB_Map->setWidget(Memory_Map);
    // The view keeps its own sizeHint instead of being stretched to the viewport, so the scroll
    // bars cover the whole picture.
    SB_Map->setWidgetResizable(false);
    SB_Map->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    L_Byte = make_label(this, "L_Byte");
    L_Byte->setWordWrap(true);
    // Reserves three lines, so a short or empty description does not shrink the area under the
    // map.
    L_Byte->setMinimumHeight(3 * fontMetrics().lineSpacing());
    L_Byte->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    L_Byte->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Btn_Export = make_button(this, "Btn_Export");
    Btn_OK = make_button(this, "Btn_OK");
    Btn_OK->setDefault(true);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 0, 12, 0);
    body->addWidget(L_Help);
    body->addWidget(SB_Map, 1);
    body->addWidget(L_Byte);
    lay_out_dialog(this, title.P_Title, body, make_button_panel(this, {Btn_Export, Btn_OK}), 12);

    // Wide enough for the grid without a horizontal scroll bar, as tall as the screen allows.
    SB_Map->setMinimumWidth(Memory_Map->sizeHint().width() + SB_Map->verticalScrollBar()->sizeHint().width() +
                            2 * SB_Map->frameWidth());
    // The width fits the scroll area plus 40 pixels. The height of 700 is only a starting size,
    // which the layout and the user may change.
    resize(SB_Map->minimumWidth() + 40, 700);

    // Each hover replaces the label text directly, with no formatting in between.
    connect(Memory_Map, &MemoryMapView::byte_hovered, L_Byte, &QLabel::setText);
    connect(Memory_Map, &MemoryMapView::owner_activated, this, &TFMemory_Map::owner_activated);
    connect(Btn_Export, &QPushButton::clicked, this, &TFMemory_Map::Btn_ExportClick);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    Set_Lang();
}

void TFMemory_Map::Set_Lang() {
    setWindowTitle(ctx_.text(Txt_Memory_Map));
    title.L_SW_Code->setText(QString::fromUtf8(AppValues::SW_Code));
    title.L_SW_Desc->setText(ctx_.text(Txt_Memory_Map));
    L_Help->setText(ctx_.text(Txt_Memory_Map_Help));
    Memory_Map->setAccessibleName(ctx_.text(Txt_Memory_Map));
    Memory_Map->setAccessibleDescription(ctx_.text(Txt_Memory_Map_Help));
    Btn_Export->setText(ctx_.text(Txt_Export_Picture));
    Btn_Export->setToolTip(ctx_.text(Txt_Export_Picture_Hint));
    Btn_OK->setText(ctx_.text(312));
    name_controls(this);
}

void TFMemory_Map::set_map(MemoryMap map) {
    // The old description spoke of a byte of the previous map, so it is blanked.
    Memory_Map->set_map(std::move(map));
    L_Byte->clear();
}

void TFMemory_Map::Btn_ExportClick() {
    const FileDialog::Answer answer =
        FileDialog::save_file(this, ctx_.text(Txt_Export_Picture), to_qstring(ctx_.app.Dir_Project),
                              {ctx_.text(Txt_Png_Filter), ctx_.text(Txt_Svg_Filter)});
    if (answer.path.isEmpty())
        return;
    QString path = answer.path;
    // Examples: "map.svg" gives SVG and "map.png" gives PNG, whatever the filter; "map" with
    // filter 1 (the second, SVG entry) becomes "map.svg"; "map.txt" with filter 0 becomes
    // "map.txt.png".
    const bool svg = path.endsWith(".svg", Qt::CaseInsensitive) ||
                     (!path.endsWith(".png", Qt::CaseInsensitive) && answer.filter == 1);
    if (!path.endsWith(svg ? ".svg" : ".png", Qt::CaseInsensitive))
        path += svg ? ".svg" : ".png";
    // The replace question comes after the extension is added, so it names the file that is
    // actually written.
    if (!FileDialog::may_write(this, answer, path, ctx_.format(Txt_Replace_File, {path.toStdString()})))
        return;
    try {
        if (svg) {
            // SVG is built from the map model and the string table, not from the widget's
            // painting.
            write_file_atomically(to_path(path), memory_map_svg(Memory_Map->map(), ctx_.table));
        } else {
            // The widget is sized to the whole picture, so the image holds every block; the white
            // fill lies under whatever the view leaves unpainted.
            QImage image(Memory_Map->size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                // The painter lives in its own scope so that painting has ended before the image
                // is encoded.
                QPainter painter(&image);
                Memory_Map->render(&painter);
            }
            // The PNG is encoded into memory first, so only complete bytes reach
            // write_file_atomically.
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            write_file_atomically(to_path(path),
                                  std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        }
    } catch (const std::exception& e) {
        // Any std::exception from building or writing is reported with its message, and the dialog
        // stays open.
        MessageBox::error(this, ctx_.format(Txt_Picture_Not_Written, {e.what()}));
    }
}

} // namespace tessera::gui
