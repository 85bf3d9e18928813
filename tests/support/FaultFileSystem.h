#pragma once

#include "core/common/FileSystem.h"

#include <cerrno>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tessera::test {

// Thrown in place of a system call to stand for the process being killed there: the code under test gets no
// chance to clean up, as after a real kill.
struct Killed {};

// The operating system's calls, with a decision before each: go ahead, fail with an errno, or stop as killed.
// Calls are counted from 1 in the order they are made.
class FaultFileSystem final : public FileSystem {
public:
    struct Decision {
        enum class Kind { Go, Fail, Kill } kind = Kind::Go;
        int error = 0;
    };
    using Rule = std::function<Decision(int call, const char* name, const std::string& path)>;

    explicit FaultFileSystem(Rule rule) : rule_(std::move(rule)) {}
    ~FaultFileSystem() override {
        for (int fd : open_)
            system_file_system().close(fd);
    }

    static Decision go() { return {}; }
    static Decision fail(int error) { return {Decision::Kind::Fail, error}; }
    static Decision kill() { return {Decision::Kind::Kill, 0}; }

    int calls() const { return calls_; }
    // Every call made, as "name path" (path empty for calls on a descriptor), and the flags of each open.
    std::vector<std::string> log;
    std::vector<int> open_flags;

    int open(const std::string& path, int flags, unsigned mode) override {
        open_flags.push_back(flags);
        if (!allowed("open", path))
            return -1;
        const int fd = real().open(path, flags, mode);
        if (fd >= 0)
            open_.insert(fd);
        return fd;
    }
    long write(int fd, const void* data, size_t size) override {
        return allowed("write", {}) ? real().write(fd, data, size) : -1;
    }
    int fsync(int fd) override { return allowed("fsync", {}) ? real().fsync(fd) : -1; }
    int fchmod(int fd, unsigned mode) override { return allowed("fchmod", {}) ? real().fchmod(fd, mode) : -1; }
    int close(int fd) override {
        // A failed close still releases the descriptor, as on Linux.
        const bool go = allowed("close", {});
        open_.erase(fd);
        real().close(fd);
        return go ? 0 : -1;
    }
    int rename(const std::string& from, const std::string& to) override {
        return allowed("rename", to) ? real().rename(from, to) : -1;
    }
    int exchange(const std::string& a, const std::string& b) override {
        return allowed("exchange", b) ? real().exchange(a, b) : -1;
    }
    int unlink(const std::string& path) override { return allowed("unlink", path) ? real().unlink(path) : -1; }
    int link(const std::string& from, const std::string& to) override {
        return allowed("link", to) ? real().link(from, to) : -1;
    }
    int symlink(const std::string& target, const std::string& path) override {
        return allowed("symlink", path) ? real().symlink(target, path) : -1;
    }
    int mkdir(const std::string& path, unsigned mode) override {
        return allowed("mkdir", path) ? real().mkdir(path, mode) : -1;
    }
    int rmdir(const std::string& path) override { return allowed("rmdir", path) ? real().rmdir(path) : -1; }

private:
    static FileSystem& real() { return system_file_system(); }

    bool allowed(const char* name, const std::string& path) {
        log.push_back(path.empty() ? std::string(name) : std::string(name) + " " + path);
        const Decision d = rule_(++calls_, name, path);
        if (d.kind == Decision::Kind::Kill)
            throw Killed{};
        if (d.kind == Decision::Kind::Fail) {
            errno = d.error;
            return false;
        }
        return true;
    }

    Rule rule_;
    int calls_ = 0;
    std::set<int> open_;
};

} // namespace tessera::test
