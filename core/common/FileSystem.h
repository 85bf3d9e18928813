#pragma once

#include <cstddef>
#include <string>

namespace tessera {

// The system calls by which files are replaced, behind one small interface so that tests can make any one of
// them fail or stop there as a killed process would. Each returns what the POSIX call returns and sets errno.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual int open(const std::string& path, int flags, unsigned mode) = 0;
    virtual long write(int fd, const void* data, size_t size) = 0;
    virtual int fsync(int fd) = 0;
    virtual int fchmod(int fd, unsigned mode) = 0;
    virtual int close(int fd) = 0;
    virtual int rename(const std::string& from, const std::string& to) = 0;
    // Swaps two existing names in one step; -1 with ENOSYS or EINVAL where the platform or file system cannot.
    virtual int exchange(const std::string& a, const std::string& b) = 0;
    virtual int unlink(const std::string& path) = 0;
    // A second name `to` for the file `from` (a hard link).
    virtual int link(const std::string& from, const std::string& to) = 0;
    virtual int symlink(const std::string& target, const std::string& path) = 0;
    virtual int mkdir(const std::string& path, unsigned mode) = 0;
    virtual int rmdir(const std::string& path) = 0;
};

// The operating system's calls.
FileSystem& system_file_system();

} // namespace tessera
