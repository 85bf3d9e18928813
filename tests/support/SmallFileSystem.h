#pragma once

#include <filesystem>
#include <functional>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessera::test {

// Exit status of a child that could not make its own mount namespace (no privilege where the tests run).
constexpr int No_Namespace = 77;

// Runs `body` in a child process that mounts a tmpfs of `bytes` on `mount_point` inside a mount namespace of
// its own, so nothing outside the child sees it. Returns the child's exit status (`body`'s result), or
// No_Namespace when the namespace or the mount could not be made.
inline int run_on_small_tmpfs(const std::filesystem::path& mount_point, size_t bytes,
                              const std::function<int(const std::filesystem::path&)>& body) {
    std::filesystem::create_directories(mount_point);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            ::_exit(No_Namespace);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(No_Namespace);
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, options.c_str()) != 0)
            ::_exit(No_Namespace);
        int status = 1;
        try {
            status = body(mount_point);
        } catch (...) {
            status = 2;
        }
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
}

} // namespace tessera::test
