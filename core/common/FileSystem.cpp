/*
 * Implements FileSystem with the operating system's own calls, passing arguments and return values
 * straight through so that errno stays as each call set it. system_file_system hands out the one
 * shared instance.
 */
#include "core/common/FileSystem.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif

namespace tessera {
namespace {

class SystemFileSystem final : public FileSystem {
public:
    int open(const std::string& path, int flags, unsigned mode) override {
        return ::open(path.c_str(), flags, static_cast<mode_t>(mode));
    }
    long write(int fd, const void* data, size_t size) override { return ::write(fd, data, size); }
    int fsync(int fd) override { return ::fsync(fd); }
    int fchmod(int fd, unsigned mode) override { return ::fchmod(fd, static_cast<mode_t>(mode)); }
    int close(int fd) override { return ::close(fd); }
    int rename(const std::string& from, const std::string& to) override { return ::rename(from.c_str(), to.c_str()); }
    int exchange(const std::string& a, const std::string& b) override {
#if defined(__linux__) && defined(SYS_renameat2)
        constexpr unsigned Rename_Exchange = 2; // RENAME_EXCHANGE, not declared by every C library
        return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), Rename_Exchange));
#else
        (void)a;
        (void)b;
        // Elsewhere every swap fails with ENOSYS, one of the two failures the interface names.
        errno = ENOSYS;
        return -1;
#endif
    }
    int unlink(const std::string& path) override {
        return ::unlink(path.c_str());
    }
    int link(const std::string& from, const std::string& to) override { return ::link(from.c_str(), to.c_str()); }
    int symlink(const std::string& target, const std::string& path) override {
        return ::symlink(target.c_str(), path.c_str());
    }
    int mkdir(const std::string& path, unsigned mode) override {
        return ::mkdir(path.c_str(), static_cast<mode_t>(mode));
    }
    int rmdir(const std::string& path) override {
        return ::rmdir(path.c_str());
    }
};

} // namespace

FileSystem& system_file_system() {
    // Built on the first call; C++ makes that initialization thread-safe, and the object lives
    // until the program ends.
    static SystemFileSystem fs;
    return fs;
}

} // namespace tessera
