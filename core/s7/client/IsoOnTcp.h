#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/common/Error.h"
#include "core/common/TcpConnection.h"

namespace tessera::s7 {

// A reply that does not follow the protocol: a length that points outside the bytes received, a wrong
// version or type. The text names the field.
class ProtocolError : public Error {
public:
    using Error::Error;
};

// The peer refused the connection or the communication setup (COTP disconnect or reject, or a setup error).
class ConnectionRefused : public Error {
public:
    using Error::Error;
};

// RFC 1006 packets (TPKT) carry COTP (ISO 8073 class 0) TPDUs; these build and take them apart.
constexpr size_t Tpkt_Header_Size = 4;
// The largest TPKT accepted from a peer: a PDU of the largest size S7 negotiates fits in it with room to spare.
constexpr size_t Max_Tpkt_Size = 8192;

// A Connection Request TPDU in its TPKT: TPDU size 1024, the two TSAPs given.
std::vector<uint8_t> cotp_connection_request(uint16_t local_tsap, uint16_t remote_tsap);

// The kind of a COTP TPDU at the start of a TPKT's payload.
enum class CotpKind { ConnectionConfirm, DisconnectRequest, Data, Reject, Other };
// Reads the TPDU header of the packet (TPKT header included): throws ProtocolError when its lengths do not fit.
CotpKind cotp_kind(std::span<const uint8_t> packet);

// A Data TPDU with `payload` in its TPKT, end of TSDU set.
std::vector<uint8_t> cotp_data(std::span<const uint8_t> payload);

// The payload of a Data TPDU packet and whether it ends the TSDU; throws ProtocolError for another TPDU or
// lengths that do not fit.
struct CotpData {
    std::span<const uint8_t> payload;
    bool last = true;
};
CotpData cotp_data_payload(std::span<const uint8_t> packet);

// The value of the TPKT length field after checking the header (version 3, at least a TPKT and a COTP length
// byte, at most Max_Tpkt_Size); throws ProtocolError.
size_t tpkt_length(std::span<const uint8_t> header);

// ISO-on-TCP over a TCP connection: the connection phase, then whole TSDUs in both directions.
class IsoConnection {
public:
    explicit IsoConnection(TcpConnection& tcp) : tcp_(tcp) {}
    // Sends the connection request and waits for the confirm; throws ConnectionRefused when the peer disconnects,
    // rejects or closes instead, ProtocolError for anything else, TcpError for the transport.
    void connect(uint16_t local_tsap, uint16_t remote_tsap, int timeout_ms);
    void send(std::span<const uint8_t> payload);
    // One TSDU, reassembled from as many Data TPDUs as the peer split it into (at most Max_Tpkt_Size in all).
    std::vector<uint8_t> receive(int timeout_ms);

private:
    std::vector<uint8_t> read_packet(int timeout_ms);
    TcpConnection& tcp_;
};

} // namespace tessera::s7
