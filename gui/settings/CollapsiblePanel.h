#pragma once

#include <QFrame>
#include <QToolButton>

namespace tessera::gui {

// A titled panel whose body folds away under its caption bar, for stacking several in one column.
class CollapsiblePanel : public QFrame {
    Q_OBJECT
public:
    CollapsiblePanel(const char* object_name, QWidget* parent = nullptr);

    void set_caption(const QString& caption);
    QString caption() const;
    // The widget that holds the panel's controls; give it a layout.
    QWidget* body() const { return body_; }
    QToolButton* caption_bar() const { return bar_; }

    bool expanded() const;
    void set_expanded(bool expanded);

private:
    QToolButton* bar_;
    QWidget* body_;
};

} // namespace tessera::gui
