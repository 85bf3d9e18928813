#include "gui/settings/CollapsiblePanel.h"

#include <QVBoxLayout>

namespace tessera::gui {

CollapsiblePanel::CollapsiblePanel(const char* object_name, QWidget* parent)
    : QFrame(parent), bar_(new QToolButton(this)), body_(new QWidget(this)) {
    setObjectName(object_name);
    setFrameShape(QFrame::StyledPanel);
    bar_->setObjectName(QString::fromLatin1(object_name) + QStringLiteral("_Caption"));
    bar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar_->setCheckable(true);
    bar_->setChecked(true);
    bar_->setArrowType(Qt::DownArrow);
    bar_->setAutoRaise(true);
    bar_->setFocusPolicy(Qt::NoFocus);
    QFont bold = bar_->font();
    bold.setBold(true);
    bar_->setFont(bold);
    connect(bar_, &QToolButton::toggled, this, &CollapsiblePanel::set_expanded);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    column->addWidget(bar_);
    column->addWidget(body_);
}

void CollapsiblePanel::set_caption(const QString& caption) {
    bar_->setText(caption);
}

QString CollapsiblePanel::caption() const {
    return bar_->text();
}

bool CollapsiblePanel::expanded() const {
    return body_->isVisibleTo(this);
}

void CollapsiblePanel::set_expanded(bool expanded) {
    bar_->setChecked(expanded);
    bar_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    body_->setVisible(expanded);
}

} // namespace tessera::gui
