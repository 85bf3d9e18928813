#pragma once

#include <cstdint>
#include <vector>

#include "core/common/TcpConnection.h"
#include "core/s7/client/IsoOnTcp.h"

namespace tessera::s7 {

// The PLC refused the communication setup with this header error.
class SetupRefused : public ConnectionRefused {
public:
    SetupRefused(uint8_t header_class, uint8_t header_code)
        : ConnectionRefused("communication setup refused"), error_class(header_class), error_code(header_code) {}
    uint8_t error_class;
    uint8_t error_code;
};

// What one read gave: a header error for the whole job, or the item's return code, with the bytes when every
// request succeeded.
struct ReadResult {
    uint8_t error_class = 0;
    uint8_t error_code = 0;
    uint8_t return_code = 0xFF;
    std::vector<uint8_t> bytes;
    bool ok() const { return error_class == 0 && error_code == 0 && return_code == 0xFF; }
};

// An S7 connection on an open TCP connection: COTP with the TSAPs given, then the setup. Reads only.
// Throws ConnectionRefused (SetupRefused for a setup error), ProtocolError or TcpError.
class S7Session {
public:
    S7Session(TcpConnection& tcp, uint16_t local_tsap, uint16_t remote_tsap, int reply_timeout_ms);

    uint16_t pdu_size() const { return pdu_size_; }

    // `length` bytes from `start` of the area (of data block `db` for Area_DB), in as many requests as the
    // negotiated PDU size calls for; stops at the first request that fails.
    ReadResult read_bytes(uint8_t area, uint16_t db, uint32_t start, uint32_t length);
    // One bit: the reply byte is 0 or 1.
    ReadResult read_bit(uint8_t area, uint16_t db, uint32_t start, uint8_t bit);

private:
    ReadResult request(uint8_t area, uint16_t db, uint32_t start_bit, uint8_t transport, uint16_t count);

    IsoConnection iso_;
    int timeout_ms_;
    uint16_t pdu_size_ = 0;
    uint16_t next_ref_ = 1;
};

} // namespace tessera::s7
