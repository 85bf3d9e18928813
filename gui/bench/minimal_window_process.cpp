// The floor for the desktop program's start: a minimal Qt Widgets program that shows one window with a label
// and a button and closes it at its first paint. See startup_probe_process.cpp.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class CloseAtFirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, static_cast<QWidget*>(watched), &QWidget::close);
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel("Configurator"));
    layout->addWidget(new QPushButton("OK"));
    CloseAtFirstPaint closer;
    window.installEventFilter(&closer);
    window.show();
    return app.exec();
}
