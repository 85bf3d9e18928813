#include "shell/VersionCheck.h"

namespace tessera::gui {

bool request_newer_version(const std::string& base_url) {
    (void)base_url;
    return false;
}

} // namespace tessera::gui
