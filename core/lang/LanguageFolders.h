#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// The workspace's LANGUAGE folder and, for an installed program, the shipped one beneath it: a file in the
// workspace wins over a shipped file of the same name, so a user can amend a shipped language.
struct LanguageFolders {
    LanguageFolders() = default;
    LanguageFolders(std::filesystem::path own_folder, std::filesystem::path shipped_folder = {})
        : own(std::move(own_folder)), shipped(std::move(shipped_folder)) {}

    std::filesystem::path own;
    std::filesystem::path shipped;

    // The regular file `file_name` from the workspace's folder, else from the shipped one; empty when neither has it.
    std::filesystem::path find(std::string_view file_name) const;
    // Names of the regular files "*.lng" in either folder, each once, in no particular order.
    std::vector<std::string> lng_file_names() const;
};

} // namespace tessera
