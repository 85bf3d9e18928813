/*
 * Runs request_newer_version on a pool thread through QtConcurrent and reports its answer as
 * `finished` on this object's thread. The destructor waits for a request still under way.
 */
#include "gui/shell/VersionCheck.h"

#include <QtConcurrent/QtConcurrentRun>

#include "gui/common/GuiContext.h"

namespace tessera::gui {

VersionCheck::VersionCheck(const GuiContext& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {
    connect(&watcher_, &QFutureWatcher<bool>::finished, this, [this] {
        // A watcher with no valid future counts as no newer version.
        const bool newer = watcher_.future().isValid() && watcher_.result();
        emit finished(newer);
    });
}

VersionCheck::~VersionCheck() {
    // Disconnected first, so a request that ends during destruction emits nothing.
    watcher_.disconnect();
    watcher_.waitForFinished();
}

void VersionCheck::start() {
    if (watcher_.isRunning())
        return;
    std::string base_url = ctx_.version_base_url;
    watcher_.setFuture(QtConcurrent::run([base_url] {
        try {
            return request_newer_version(base_url);
        } catch (...) {
            return false;
        }
    }));
}

} // namespace tessera::gui
