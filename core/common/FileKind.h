#pragma once

#include <filesystem>
#include <string>

namespace tessera {

// What a path names, following symbolic links; a link whose target is missing is told apart from nothing.
enum class FileKind { Missing, Regular, Folder, Fifo, Socket, Device, DanglingLink, Unreachable, Other };

FileKind file_kind(const std::filesystem::path& path);

// "a folder", "a FIFO", "a symbolic link whose target is missing", ...: the words for a message.
std::string file_kind_text(FileKind kind);

// For a file that a reader takes as missing when absent: throws tessera::UnusableFileError "File <path> is <kind>, not a
// regular file" when the path exists as anything else, so it is never read as defaults nor replaced.
// Returns true when the file exists as a regular file.
bool regular_file_or_missing(const std::filesystem::path& path);

} // namespace tessera
