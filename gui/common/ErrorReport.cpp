/*
 * Sets up the application object with the program-wide event filters, and turns any exception
 * thrown while an event is delivered into an error box.
 */
#include "gui/common/ErrorReport.h"

#include <exception>

#include "gui/common/DesktopKeys.h"
#include "gui/common/MessageBox.h"
#include "gui/common/ScreenFit.h"
#include "gui/common/WheelGuard.h"

namespace tessera::gui {

TesseraApplication::TesseraApplication(int& argc, char** argv) : QApplication(argc, argv) {
    installEventFilter(new WheelGuard(this));
    installEventFilter(new DesktopKeys(this));
    installEventFilter(new ScreenFit(this));
}

bool TesseraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report_current_exception();
        // False tells the sender the event was not handled; the event loop carries on.
        return false;
    }
}

void report_current_exception() {
    QString text;
    // Rethrowing the exception in flight lets the handlers below pick its message; outside a catch
    // block, a bare throw calls std::terminate.
    try {
        throw;
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("Unknown error");
    }
    MessageBox::error(QApplication::activeWindow(), text);
}

} // namespace tessera::gui
