/*
 * Runs a listening socket and one server thread. The constructor binds and starts serve(), which
 * accepts one connection at a time, reads its head, records it under mutex_ and then answers or
 * holds it. Tests read the recorded heads through requests() from their own thread. The destructor
 * sets stop_ and joins, and serve notices the flag within one 20 ms poll.
 */
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessera::test {

// A one-thread HTTP server on 127.0.0.1 and an ephemeral port that answers every request with the same
// canned response; an empty response keeps the connection open without answering.
class LocalHttpServer {
public:
    explicit LocalHttpServer(std::string response) : response_(std::move(response)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname below reads which one.
        addr.sin_port = 0;
        const int yes = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // On failure no thread is started and port_ stays 0, so the destructor skips the join.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 4) != 0) {
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
            return;
        }
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // The thread starts last, after port_ is set, so base_url is correct as soon as the
        // constructor returns.
        thread_ = std::thread([this] { serve(); });
    }
    ~LocalHttpServer() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        ::close(fd_);
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Whole requests (head up to the blank line), in arrival order.
    std::vector<std::string> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Only the first line of each request.
    std::vector<std::string> request_lines() {
        std::vector<std::string> lines = requests();
        for (std::string& r : lines)
            r = r.substr(0, r.find("\r\n"));
        return lines;
    }

private:
    void serve() {
        std::vector<int> open_clients;
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0)
                continue;
            std::string request;
            char buffer[1024];
            // Reading stops at the end of the head, and any body is not read. A client that is
            // silent for 2 s or closes early leaves a partial request, which is still recorded.
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd c{client, POLLIN, 0};
                if (::poll(&c, 1, 2000) <= 0)
                    break;
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(n));
            }
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            // Held clients are closed only when serve ends; MSG_NOSIGNAL keeps a vanished client
            // from raising SIGPIPE on send.
            if (response_.empty()) {
                open_clients.push_back(client);
                continue;
            }
            ::send(client, response_.data(), response_.size(), MSG_NOSIGNAL);
            ::close(client);
        }
        for (const int c : open_clients)
            ::close(c);
    }

    std::string response_;
    int fd_ = -1;
    int port_ = 0;
    // Atomic because the test thread writes it while the server thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

} // namespace tessera::test
