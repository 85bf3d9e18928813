#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace tessera::test {

// The S7comm test server (tests/s7server/server.js on node-snap7) in a process of its own on 127.0.0.1. It stops
// when this object closes its standard input, also when the test program dies. Without node in the build the
// tests that need it are skipped (see available()).
//   port:      data blocks 1 (16 bytes), 5 (64), 7 (300), M 32 bytes, I 8, Q 8; nothing else; PDU size 240
//   busy_port: a server whose one connection is taken, so it closes every other
//   junk_port: answers with bytes that are not ISO-on-TCP
class S7TestServer {
public:
    S7TestServer() {
#ifdef TESSERA_S7SERVER_SCRIPT
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            error_ = "pipe failed";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string node = TESSERA_NODE;
        std::string script = TESSERA_S7SERVER_SCRIPT;
        char* argv[] = {node.data(), script.data(), nullptr};
        std::vector<std::string> env_texts{std::string("NODE_PATH=") + TESSERA_S7SERVER_MODULES};
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string_view(*e).substr(0, 10) != "NODE_PATH=")
                env_texts.emplace_back(*e);
        std::vector<char*> env;
        for (std::string& e : env_texts)
            env.push_back(e.data());
        env.push_back(nullptr);
        const int rc = ::posix_spawn(&pid_, node.c_str(), &actions, nullptr, argv, env.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        if (rc != 0) {
            pid_ = -1;
            ::close(out[0]);
            error_ = "cannot start node";
            return;
        }
        const std::string line = read_line(out[0]);
        ::close(out[0]);
        if (std::sscanf(line.c_str(), "{\"port\":%d,\"busyPort\":%d,\"junkPort\":%d}", &port_, &busy_port_,
                        &junk_port_) != 3)
            error_ = "the S7 test server did not start: '" + line + "'";
#else
        error_ = "node and npm were not found when the tests were built";
#endif
    }
    ~S7TestServer() {
        if (stdin_ >= 0)
            ::close(stdin_);
        if (pid_ > 0) {
            for (int i = 0; i < 100; ++i) {
                int status = 0;
                if (::waitpid(pid_, &status, WNOHANG) == pid_)
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    S7TestServer(const S7TestServer&) = delete;
    S7TestServer& operator=(const S7TestServer&) = delete;

    bool available() const {
        return error_.empty();
    }
    const std::string& error() const {
        return error_;
    }
    int port() const {
        return port_;
    }
    int busy_port() const {
        return busy_port_;
    }
    int junk_port() const {
        return junk_port_;
    }

private:
    static std::string read_line(int fd) {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        char c;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            if (::read(fd, &c, 1) != 1 || c == '\n')
                break;
            line += c;
        }
        return line;
    }

    pid_t pid_ = -1;
    int stdin_ = -1;
    int port_ = 0;
    int busy_port_ = 0;
    int junk_port_ = 0;
    std::string error_;
};

// A port on 127.0.0.1 that nothing listens on: one the system just handed out and took back.
inline int closed_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

} // namespace tessera::test
