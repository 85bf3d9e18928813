#pragma once

#include "core/common/FileSystem.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace tessera {

// Replaces `path` with `bytes` through a temporary file in the same folder and a rename, so an interrupted
// or failed write leaves the previous file whole. The file keeps its permissions; a symbolic link is written
// through (its target is replaced, the link stays). A read-only file or folder, and a path that exists as
// anything but a regular file, is refused. After the new name is in place the folder is synced and the
// temporaries that earlier interrupted saves of this file left behind are removed.
// Throws tessera::Error naming the file on failure.
void write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                           FileSystem& fs = system_file_system());

// One file of a set that is replaced together.
struct NamedBytes {
    std::string name;
    std::string_view bytes;
};

// Replaces the files `files` inside `folder` so that an interruption at any moment leaves either all the
// previous files or all the new ones: every file is written whole into a new folder beside `folder`, which is
// then exchanged with it in one step. Other files and links in `folder` are given the same names in the new
// folder (hard links, so they stay the same files). Where the platform cannot exchange two folders or link
// the other entries, `folder` holds a subfolder, or a file of the set is a symbolic link (written through, as
// write_file_atomically does), the files are written beside the old ones first and renamed one after the
// other; a failed rename puts the files already replaced back. Throws tessera::Error naming the file on
// failure.
void replace_files_together(const std::filesystem::path& folder, std::span<const NamedBytes> files,
                            FileSystem& fs = system_file_system());

// True for the names the writers give their temporary files and folders for `name`: "<name>.tmp-" followed by
// six letters or digits.
bool is_temporary_name(std::string_view entry, std::string_view name);

// Reads a whole file as bytes. Throws tessera::Error naming the file when it cannot be read.
std::string read_file_bytes(const std::filesystem::path& path);

} // namespace tessera
