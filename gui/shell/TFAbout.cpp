/*
 * Builds a fixed-size About dialog: a logo, a large bold title, a bold description, a grid of
 * captions with their values, a link label and an OK button in one column. The constructor only
 * sets up the controls and their fixed English captions. The values and the logo are filled in by
 * showEvent when the program opens the window. A click on the logo or on the link label runs
 * Label4Click, which opens the URL that home_page_url() gives.
 */
#include "gui/shell/TFAbout.h"

#include <QShowEvent>
#include <QGridLayout>
#include <QVBoxLayout>

#include "core/shell/AppValues.h"
#include "gui/common/Accessibility.h"
#include "gui/common/Browser.h"

namespace tessera::gui {

TFAbout::TFAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("TFAbout");
    setWindowTitle(QStringLiteral("About"));

    Image2 = new ClickableLabel(this);
    Image2->setObjectName("Image2");
    Image2->setScaledContents(true);
    // Scaled contents with a fixed 220 by 64 size stretch the logo to exactly that box, whatever
    // the size of the bitmap.
    Image2->setFixedSize(220, 64);

    Label1 = make_label(this, "Label1");
    Label1->setText(QStringLiteral("Software Tessera "));
    QFont big = Label1->font();
    // The title's point size is one and a half times the label's default, so it follows the
    // desktop's font size.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    Label1->setFont(big);
    Label2 = make_label(this, "Label2");
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    Label3 = make_label(this, "Label3");
    Label3->setText(QStringLiteral("Version :"));
    Label10 = make_label(this, "Label10");
    Label6 = make_label(this, "Label6");
    Label6->setText(QStringLiteral("Software Code : "));
    Label9 = make_label(this, "Label9");
    Label8 = make_label(this, "Label8");
    Label8->setText(QStringLiteral("Document Code :"));
    Label12 = make_label(this, "Label12");
    Label4 = new ClickableLabel(this);
    Label4->setObjectName("Label4");
    Label4->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(QLatin1String(Maker_Host)));
    // With no text interaction Qt does not follow the "#" link itself; the click reaches
    // Label4Click only through the clicked signal.
    Label4->setTextInteractionFlags(Qt::NoTextInteraction);
    LbButton1 = make_button(this, "LbButton1");
    LbButton1->setText(QStringLiteral("OK"));
    // As the default button, Enter anywhere in the dialog closes it with accept.
    LbButton1->setDefault(true);

    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(12);
    facts->setVerticalSpacing(6);
    facts->addWidget(Label3, 0, 0);
    facts->addWidget(Label10, 0, 1);
    facts->addWidget(Label6, 1, 0);
    facts->addWidget(Label9, 1, 1);
    facts->addWidget(Label8, 2, 0);
    facts->addWidget(Label12, 2, 1);
    // Column 0 holds the captions and column 1 their values; the stretch gives all spare width to
    // the values.
    facts->setColumnStretch(1, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(10);
    column->addWidget(Image2, 0, Qt::AlignLeft);
    column->addWidget(Label1);
    column->addWidget(Label2);
    column->addSpacing(6);
    column->addLayout(facts);
    column->addSpacing(6);
    column->addWidget(Label4, 0, Qt::AlignLeft);
    QFrame* buttons = make_button_panel(this, {LbButton1});
    column->addWidget(buttons);

    set_fixed_dialog_frame(this);
    connect(Image2, &ClickableLabel::clicked, this, &TFAbout::Label4Click);
    connect(Label4, &ClickableLabel::clicked, this, &TFAbout::Label4Click);
    connect(LbButton1, &QPushButton::clicked, this, &QDialog::accept);
    name_controls(this);
}

void TFAbout::showEvent(QShowEvent* event) {
    // Only when the program opens the window, not when the window system shows it again after minimising.
    if (!event->spontaneous()) {
        // Decoding the logo loads the image readers, which the program's start should not wait for.
        if (Image2->pixmap().isNull())
            Image2->setPixmap(QPixmap(QStringLiteral(":/Logo.bmp")));
        // The texts are set again at each opening by the program; the document code is a fixed
        // literal.
        Label2->setText(QString::fromUtf8(AppValues::SW_Description));
        Label9->setText(QString::fromUtf8(AppValues::SW_Code));
        Label10->setText(QString::fromUtf8(AppValues::SW_Version));
        Label12->setText(QStringLiteral("KD-2231"));
    }
    QDialog::showEvent(event);
}

void TFAbout::Label4Click() {
    open_url(home_page_url());
}

} // namespace tessera::gui
