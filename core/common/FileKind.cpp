/*
 * Classifies what a path names, turns the kind into words for a message, and refuses any existing
 * path that is not a regular file. file_kind follows symbolic links and looks at the link itself
 * only when its target is absent; regular_file_or_missing combines it with file_kind_text to build
 * the text of its UnusableFileError.
 */
#include "core/common/FileKind.h"

#include "core/common/Error.h"

namespace tessera {

FileKind file_kind(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status target = fs::status(path, ec);
    // The error_code overload reports a nonexistent path as not_found with `ec` set, so only other
    // failures, such as a denied permission, make the path Unreachable.
    if (ec && target.type() != fs::file_type::not_found)
        return FileKind::Unreachable;
    switch (target.type()) {
    case fs::file_type::not_found: {
        // The link itself is examined without following it; if that fails too, the path counts as
        // Missing.
        std::error_code link_ec;
        return fs::is_symlink(fs::symlink_status(path, link_ec)) ? FileKind::DanglingLink : FileKind::Missing;
    }
    case fs::file_type::regular:
        return FileKind::Regular;
    case fs::file_type::directory:
        return FileKind::Folder;
    case fs::file_type::fifo:
        return FileKind::Fifo;
    case fs::file_type::socket:
        return FileKind::Socket;
    case fs::file_type::block:
    case fs::file_type::character:
        return FileKind::Device;
    // file_type::unknown, none and any other type land here.
    default:
        return FileKind::Other;
    }
}

std::string file_kind_text(FileKind kind) {
    switch (kind) {
    case FileKind::Missing:
        return "missing";
    case FileKind::Regular:
        return "a regular file";
    case FileKind::Folder:
        return "a folder";
    case FileKind::Fifo:
        return "a FIFO";
    case FileKind::Socket:
        return "a socket";
    case FileKind::Device:
        return "a device";
    case FileKind::DanglingLink:
        return "a symbolic link whose target is missing";
    case FileKind::Unreachable:
        return "a path that cannot be examined";
    case FileKind::Other:
        break;
    }
    return "not a regular file";
}

bool regular_file_or_missing(const std::filesystem::path& path) {
    const FileKind kind = file_kind(path);
    if (kind == FileKind::Missing)
        return false;
    // Dangling links and unreachable paths throw as well; a folder gives "File <path> is a folder,
    // not a regular file".
    if (kind != FileKind::Regular)
        throw UnusableFileError("File " + path.string() + " is " + file_kind_text(kind) + ", not a regular file");
    return true;
}

} // namespace tessera
