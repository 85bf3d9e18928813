/*
 * Hands the version check to the core's blocking Check_Version.
 */
#include "core/shell/UpdateCheck.h"
#include "gui/shell/VersionCheck.h"

namespace tessera::gui {

bool request_newer_version(const std::string& base_url) {
    return Check_Version(base_url);
}

} // namespace tessera::gui
