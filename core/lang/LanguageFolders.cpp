/*
 * Looks up language files in the workspace folder first and then in the shipped one, skipping an
 * empty path. Filesystem errors go through std::error_code, so an absent or unreadable folder
 * counts as holding nothing instead of throwing.
 */
#include "core/lang/LanguageFolders.h"

#include <algorithm>
#include <system_error>

namespace tessera {

std::filesystem::path LanguageFolders::find(std::string_view file_name) const {
    for (const std::filesystem::path* folder : {&own, &shipped}) {
        if (folder->empty())
            continue;
        const std::filesystem::path file = *folder / file_name;
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec))
            return file;
    }
    return {};
}

std::vector<std::string> LanguageFolders::lng_file_names() const {
    std::vector<std::string> names;
    for (const std::filesystem::path* folder : {&own, &shipped}) {
        if (folder->empty())
            continue;
        std::error_code ec;
        // The own folder is listed first, so a name found in both is kept once; a read error
        // quietly ends that folder's listing.
        for (std::filesystem::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
            // Exactly the extension the loader looks up, so every listed language can be loaded.
            const std::string name = it->path().filename().string();
            std::error_code type_ec;
            // The length above 4 keeps out a file named just ".lng".
            if (name.size() > 4 && name.ends_with(".lng") && it->is_regular_file(type_ec) &&
                std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
    }
    return names;
}

} // namespace tessera
