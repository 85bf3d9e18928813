// The floor for the desktop program's start: a minimal Qt Widgets program that shows one window with a label
// and a button and exits at its first paint. See startup_probe_process.cpp.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class QuitAtFirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel("Configurator"));
    layout->addWidget(new QPushButton("OK"));
    QuitAtFirstPaint quit;
    window.installEventFilter(&quit);
    window.show();
    return app.exec();
}
