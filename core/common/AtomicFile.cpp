#include "core/common/AtomicFile.h"

#include "core/common/Error.h"
#include "core/common/FileKind.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessera {
namespace {

namespace stdfs = std::filesystem;

constexpr std::string_view Temporary_Marker = ".tmp-";
constexpr size_t Temporary_Suffix_Length = 6;

std::string reason(int error) {
    return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

[[noreturn]] void fail(const stdfs::path& file, const std::string& why) {
    throw Error("Cannot write file " + file.string() + why);
}

std::string temporary_name(const std::string& name) {
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937 rng{std::random_device{}()};
    std::string result = name + std::string(Temporary_Marker);
    for (size_t i = 0; i < Temporary_Suffix_Length; ++i)
        result += Letters[rng() % (sizeof Letters - 1)];
    return result;
}

// Root passes every permission check, so for root only a mode without any write bit counts as read-only.
bool read_only(const stdfs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    if (::geteuid() == 0)
        return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

unsigned mode_of(const stdfs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0;
}

stdfs::path folder_of(const stdfs::path& path) {
    return path.has_parent_path() ? path.parent_path() : stdfs::path(".");
}

// The path whose bytes are replaced: a symbolic link is followed to its target so that the link stays.
stdfs::path replaced_path(const stdfs::path& path) {
    const FileKind kind = file_kind(path);
    if (kind == FileKind::Missing)
        return path;
    if (kind != FileKind::Regular)
        fail(path, ": it is " + file_kind_text(kind) + ", not a regular file");
    std::error_code ec;
    if (!stdfs::is_symlink(stdfs::symlink_status(path, ec)))
        return path;
    const stdfs::path target = stdfs::canonical(path, ec);
    return ec ? path : target;
}

void check_writable(const stdfs::path& shown, const stdfs::path& target) {
    if (file_kind(target) == FileKind::Regular && read_only(target))
        fail(shown, ": the file is read-only");
    const stdfs::path folder = folder_of(target);
    if (file_kind(folder) == FileKind::Folder && read_only(folder))
        fail(shown, ": the folder " + folder.string() + " is read-only");
}

// Writes `bytes` into a new file `path`, created exclusively and never through a link. Returns 0 or the errno
// of the step that failed; the caller removes the file.
int write_new_file(FileSystem& fs, const std::string& path, std::string_view bytes, std::optional<unsigned> mode,
                   bool& created) {
    created = false;
    const int fd = fs.open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    created = true;
    size_t done = 0;
    int error = 0;
    if (mode && fs.fchmod(fd, *mode) != 0)
        error = errno;
    while (error == 0 && done < bytes.size()) {
        const long n = fs.write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno != EINTR)
                error = errno;
            continue;
        }
        if (n == 0) {
            error = ENOSPC;
            continue;
        }
        done += static_cast<size_t>(n);
    }
    if (error == 0 && fs.fsync(fd) != 0)
        error = errno;
    if (fs.close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

// Creates a temporary file beside `target` holding `bytes`; returns its path or throws naming `shown`.
std::string write_temporary(FileSystem& fs, const stdfs::path& shown, const stdfs::path& target, std::string_view bytes,
                            std::optional<unsigned> mode) {
    const stdfs::path folder = folder_of(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string tmp = (folder / temporary_name(target.filename().string())).string();
        bool created = false;
        const int error = write_new_file(fs, tmp, bytes, mode, created);
        if (error == EEXIST && !created)
            continue;
        if (error != 0) {
            if (created)
                fs.unlink(tmp);
            fail(shown, reason(error));
        }
        return tmp;
    }
    fail(shown, ": no free name for a temporary file");
}

// The new name survives a power cut only once its folder is on disk too.
int sync_folder(FileSystem& fs, const stdfs::path& folder) {
    const int fd = fs.open(folder.string(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    int error = fs.fsync(fd) != 0 ? errno : 0;
    // Some file systems cannot sync a folder; the rename itself has succeeded there.
    if (error == EINVAL || error == EROFS)
        error = 0;
    fs.close(fd);
    return error;
}

void remove_tree(FileSystem& fs, const stdfs::path& path) {
    std::error_code ec;
    if (stdfs::is_directory(stdfs::symlink_status(path, ec))) {
        std::vector<stdfs::path> entries;
        for (const stdfs::directory_entry& e : stdfs::directory_iterator(path, ec))
            entries.push_back(e.path());
        for (const stdfs::path& e : entries)
            remove_tree(fs, e);
        fs.rmdir(path.string());
    } else {
        fs.unlink(path.string());
    }
}

// Removes what interrupted writes of `name` left in `folder`; failures are left for a later save.
void remove_leftovers(FileSystem& fs, const stdfs::path& folder, const std::string& name) {
    std::error_code ec;
    std::vector<stdfs::path> leftovers;
    for (const stdfs::directory_entry& e : stdfs::directory_iterator(folder, ec))
        if (is_temporary_name(e.path().filename().string(), name))
            leftovers.push_back(e.path());
    for (const stdfs::path& p : leftovers)
        remove_tree(fs, p);
}

} // namespace

bool is_temporary_name(std::string_view entry, std::string_view name) {
    if (entry.size() != name.size() + Temporary_Marker.size() + Temporary_Suffix_Length)
        return false;
    if (entry.substr(0, name.size()) != name || entry.substr(name.size(), Temporary_Marker.size()) != Temporary_Marker)
        return false;
    for (const char c : entry.substr(name.size() + Temporary_Marker.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

void write_file_atomically(const stdfs::path& path, std::string_view bytes, FileSystem& fs) {
    const stdfs::path target = replaced_path(path);
    check_writable(path, target);
    const bool existed = file_kind(target) == FileKind::Regular;
    const std::optional<unsigned> mode = existed ? std::optional<unsigned>(mode_of(target)) : std::nullopt;

    const std::string tmp = write_temporary(fs, path, target, bytes, mode);
    if (fs.rename(tmp, target.string()) != 0) {
        const int error = errno;
        fs.unlink(tmp);
        fail(path, reason(error));
    }
    if (const int error = sync_folder(fs, folder_of(target)))
        fail(path, reason(error));
    remove_leftovers(fs, folder_of(target), target.filename().string());
}

namespace {

// Files written beside the old ones, then renamed in turn: the best available without exchanging folders.
void replace_one_by_one(const stdfs::path& folder, std::span<const NamedBytes> files, FileSystem& fs) {
    std::vector<std::optional<std::string>> previous;
    for (const NamedBytes& f : files) {
        const stdfs::path target = replaced_path(folder / f.name);
        check_writable(folder / f.name, target);
        previous.push_back(file_kind(target) == FileKind::Regular ? std::optional(read_file_bytes(target))
                                                                  : std::nullopt);
    }
    std::vector<std::string> temporaries;
    for (const NamedBytes& f : files) {
        const stdfs::path target = replaced_path(folder / f.name);
        try {
            const std::optional<unsigned> mode =
                file_kind(target) == FileKind::Regular ? std::optional(mode_of(target)) : std::nullopt;
            temporaries.push_back(write_temporary(fs, folder / f.name, target, f.bytes, mode));
        } catch (const Error&) {
            for (const std::string& t : temporaries)
                fs.unlink(t);
            throw;
        }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        const stdfs::path shown = folder / files[i].name;
        const stdfs::path target = replaced_path(shown);
        if (fs.rename(temporaries[i], target.string()) == 0)
            continue;
        std::string message = "Cannot write file " + shown.string() + reason(errno);
        for (size_t j = i; j < files.size(); ++j)
            fs.unlink(temporaries[j]);
        // A new file beside an old one would be a set that was never written together.
        for (size_t j = 0; j < i; ++j) {
            const stdfs::path done = folder / files[j].name;
            try {
                if (previous[j]) {
                    write_file_atomically(done, *previous[j], fs);
                } else if (fs.unlink(replaced_path(done).string()) != 0) {
                    fail(done, reason(errno));
                }
            } catch (const Error& e) {
                message += "; putting back the previous " + files[j].name + " failed too: " + e.what();
            }
        }
        throw Error(message);
    }
    if (const int error = sync_folder(fs, folder))
        fail(folder / files.back().name, reason(error));
    for (const NamedBytes& f : files)
        remove_leftovers(fs, folder, f.name);
}

// The entries of `folder` besides the files of the set and temporaries of earlier writes: they go into the new
// folder too, as second names of the same files (links as links). Nothing when one of them cannot go there
// that way (a folder among them), or `folder` cannot be listed.
std::optional<std::vector<std::string>> entries_to_carry(const stdfs::path& folder, std::span<const NamedBytes> files) {
    std::vector<std::string> others;
    std::error_code ec;
    for (const stdfs::directory_entry& e : stdfs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        bool known = false;
        for (const NamedBytes& f : files)
            known = known || name == f.name || is_temporary_name(name, f.name);
        if (known)
            continue;
        const stdfs::file_status status = e.symlink_status(ec);
        if (ec || !(stdfs::is_regular_file(status) || stdfs::is_symlink(status)))
            return std::nullopt;
        others.push_back(name);
    }
    if (ec)
        return std::nullopt;
    return others;
}

// Gives each entry of `names` in `from` the same name in `to`; 0 or the errno of the step that failed.
int carry_entries(FileSystem& fs, const stdfs::path& from, const stdfs::path& to, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        std::error_code ec;
        const stdfs::path source = from / name;
        if (stdfs::is_symlink(stdfs::symlink_status(source, ec))) {
            const stdfs::path target = stdfs::read_symlink(source, ec);
            if (ec)
                return ec.value();
            if (fs.symlink(target.string(), (to / name).string()) != 0)
                return errno;
        } else if (fs.link(source.string(), (to / name).string()) != 0) {
            return errno;
        }
    }
    return 0;
}

bool is_link(const stdfs::path& path) {
    std::error_code ec;
    return stdfs::is_symlink(stdfs::symlink_status(path, ec));
}

} // namespace

void replace_files_together(const stdfs::path& given, std::span<const NamedBytes> files, FileSystem& fs) {
    const FileKind kind = file_kind(given);
    if (kind == FileKind::Missing)
        fail(given / files.front().name, ": the folder " + given.string() + " does not exist");
    if (kind != FileKind::Folder)
        fail(given / files.front().name, ": " + given.string() + " is " + file_kind_text(kind) + ", not a folder");
    for (const NamedBytes& f : files) {
        const FileKind k = file_kind(given / f.name);
        if (k != FileKind::Regular && k != FileKind::Missing)
            fail(given / f.name, ": it is " + file_kind_text(k) + ", not a regular file");
    }
    std::error_code ec;
    const stdfs::path folder = stdfs::canonical(given, ec);
    if (ec)
        fail(given / files.front().name, ": " + ec.message());
    const stdfs::path parent = folder_of(folder);
    const std::string folder_name = folder.filename().string();
    if (read_only(folder))
        fail(given / files.front().name, ": the folder " + given.string() + " is read-only");
    // A file of the set that is a symbolic link is written through to its target, which lies outside the
    // folder the exchange swaps: the files are replaced in turn then.
    for (const NamedBytes& f : files)
        if (is_link(given / f.name))
            return replace_one_by_one(given, files, fs);
    // The exchange needs a new folder beside this one; without that the files are replaced in turn.
    const std::optional<std::vector<std::string>> others = entries_to_carry(folder, files);
    if (!others || read_only(parent))
        return replace_one_by_one(given, files, fs);

    // Every file whole in a new folder first; nothing of the old set is touched before it is complete.
    const std::string staging = (parent / temporary_name(folder_name)).string();
    if (fs.mkdir(staging, 0777) != 0) {
        const int error = errno;
        if (error == EACCES || error == EPERM)
            return replace_one_by_one(given, files, fs);
        fail(given / files.front().name, reason(error));
    }
    stdfs::permissions(staging, static_cast<stdfs::perms>(mode_of(folder)), ec);
    for (const NamedBytes& f : files) {
        const stdfs::path target = folder / f.name;
        const std::optional<unsigned> mode =
            file_kind(target) == FileKind::Regular ? std::optional(mode_of(target)) : std::nullopt;
        bool created = false;
        const int error = write_new_file(fs, (stdfs::path(staging) / f.name).string(), f.bytes, mode, created);
        if (error != 0) {
            remove_tree(fs, staging);
            fail(given / f.name, reason(error));
        }
    }
    // The folder's other entries keep their place: the new folder gets them as second names of the same files.
    if (const int error = carry_entries(fs, folder, staging, *others)) {
        remove_tree(fs, staging);
        if (error == EPERM || error == EACCES || error == EMLINK || error == EXDEV || error == ENOSYS)
            return replace_one_by_one(given, files, fs);
        fail(given / files.front().name, reason(error));
    }
    if (const int error = sync_folder(fs, staging)) {
        remove_tree(fs, staging);
        fail(given / files.front().name, reason(error));
    }

    if (fs.exchange(staging, folder.string()) != 0) {
        const int error = errno;
        remove_tree(fs, staging);
        if (error == ENOSYS || error == EINVAL)
            return replace_one_by_one(given, files, fs);
        fail(given / files.front().name, reason(error));
    }
    if (const int error = sync_folder(fs, parent))
        fail(given / files.front().name, reason(error));
    // The previous set now sits under the staging name, with any folder an earlier interruption left.
    remove_leftovers(fs, parent, folder_name);
}

std::string read_file_bytes(const stdfs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Error("Cannot read file " + path.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad())
        throw Error("Cannot read file " + path.string());
    return ss.str();
}

} // namespace tessera
