#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "core/common/Error.h"

namespace tessera {

// Why a TCP connection could not be made or stopped working.
enum class TcpFailure { Refused, TimedOut, Closed, Cancelled, Other };

class TcpError : public Error {
public:
    TcpError(TcpFailure kind, const std::string& what) : Error(what), kind_(kind) {}
    TcpFailure kind() const { return kind_; }

private:
    TcpFailure kind_;
};

// A connected TCP stream. Every wait ends at its time-out, or soon after `cancel` (when given) becomes true.
class TcpConnection {
public:
    virtual ~TcpConnection() = default;
    // Sends every byte or throws TcpError.
    virtual void send(std::span<const uint8_t> data) = 0;
    // Fills `data` completely or throws TcpError (TimedOut, Closed, Cancelled, Other).
    virtual void receive(std::span<uint8_t> data, int timeout_ms) = 0;
};

// Opens a connection; throws TcpError. `address` is a dotted IPv4 address: no name is ever resolved.
using TcpConnect = std::function<std::unique_ptr<TcpConnection>(const std::string& address, uint16_t port,
                                                                int timeout_ms, const std::atomic<bool>* cancel)>;

// The operating system's sockets.
std::unique_ptr<TcpConnection> connect_tcp(const std::string& address, uint16_t port, int timeout_ms,
                                           const std::atomic<bool>* cancel);

} // namespace tessera
