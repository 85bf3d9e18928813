#pragma once

#include <QApplication>

namespace tessera::gui {

// The application's general error report: an exception escaping an event handler ends that action and its
// text is shown in an error box; the program goes on. It also installs the program-wide input rules
// (WheelGuard, DesktopKeys, ScreenFit), so the program and its tests run with them.
class TesseraApplication : public QApplication {
public:
    TesseraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows the text of the exception being handled; call only inside a catch block.
void report_current_exception();

} // namespace tessera::gui
