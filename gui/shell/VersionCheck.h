#pragma once

#include <QFutureWatcher>
#include <QObject>

#include <string>

namespace tessera::gui {

struct GuiContext;

// One version request at a time, run off the user-interface thread so no window freezes; the answer arrives
// on the user-interface thread through `finished`.
class VersionCheck : public QObject {
    Q_OBJECT
public:
    VersionCheck(const GuiContext& ctx, QObject* parent = nullptr);
    // Waits for a request still under way (bounded by the request's own time-outs).
    ~VersionCheck() override;

    // Starts a request; does nothing while one is under way.
    void start();
    bool running() const { return watcher_.isRunning(); }

signals:
    // True when the server reports a newer version than this program's; every failure gives false.
    void finished(bool newer);

private:
    const GuiContext& ctx_;
    QFutureWatcher<bool> watcher_;
};

// The blocking request and the reply rules: true when the service at `base_url` reports a newer version.
bool request_newer_version(const std::string& base_url);

} // namespace tessera::gui
