/*
 * Builds and checks the TPKT and COTP framing that carries S7 over TCP, and IsoConnection runs
 * that framing over a TcpConnection. connect must come first: it sends a Connection Request and
 * accepts only a Connection Confirm. After that, send wraps each payload in one Data TPDU with the
 * end mark set. receive reads whole packets through read_packet, whose tpkt_length check guards
 * every later index, and joins Data TPDUs until one carries the end mark.
 */
#include "core/s7/client/IsoOnTcp.h"

#include <string>

namespace tessera::s7 {
namespace {

constexpr uint8_t Tpkt_Version = 3;
constexpr uint8_t Cotp_CR = 0xE0;
constexpr uint8_t Cotp_CC = 0xD0;
constexpr uint8_t Cotp_DR = 0x80;
constexpr uint8_t Cotp_DT = 0xF0;
constexpr uint8_t Cotp_ER = 0x70;
constexpr uint8_t Eot = 0x80;

// Writes the vector's full size into the length field, so it must be called only after every byte
// is in place: the 22-byte connection request gets 00 16.
void put_tpkt_header(std::vector<uint8_t>& p) {
    const size_t n = p.size();
    p[0] = Tpkt_Version;
    p[1] = 0;
    p[2] = static_cast<uint8_t>(n >> 8);
    p[3] = static_cast<uint8_t>(n & 0xFF);
}

// The COTP TPDU of a packet: its length indicator counts the bytes after itself, and they must be there.
std::span<const uint8_t> cotp_header(std::span<const uint8_t> packet) {
    const size_t length = tpkt_length(packet);
    if (packet.size() < length)
        throw ProtocolError("TPKT length " + std::to_string(length) + " exceeds the " + std::to_string(packet.size()) +
                            " bytes received");
    // tpkt_length guarantees at least 6 bytes, so the TPDU has at least two and tpdu[0] can be
    // read.
    const std::span<const uint8_t> tpdu = packet.subspan(Tpkt_Header_Size, length - Tpkt_Header_Size);
    const size_t li = tpdu[0];
    if (li < 1 || li + 1 > tpdu.size())
        throw ProtocolError("COTP length indicator " + std::to_string(li) + " does not fit the TPKT");
    return tpdu;
}

} // namespace

size_t tpkt_length(std::span<const uint8_t> header) {
    if (header.size() < Tpkt_Header_Size)
        throw ProtocolError("TPKT header incomplete");
    if (header[0] != Tpkt_Version)
        throw ProtocolError("TPKT version " + std::to_string(header[0]) + " instead of 3");
    const size_t length = size_t{header[2]} << 8 | header[3];
    // The lower bound leaves room for the COTP length and code bytes that cotp_header and
    // cotp_kind read.
    if (length < Tpkt_Header_Size + 2 || length > Max_Tpkt_Size)
        throw ProtocolError("TPKT length " + std::to_string(length) + " out of range");
    return length;
}

std::vector<uint8_t> cotp_connection_request(uint16_t local_tsap, uint16_t remote_tsap) {
    const auto hi = [](uint16_t v) { return static_cast<uint8_t>(v >> 8); };
    const auto lo = [](uint16_t v) { return static_cast<uint8_t>(v & 0xFF); };
    // Length 17, CR, references 0 and 1, class 0; then TPDU size 1024 and the two TSAPs.
    std::vector<uint8_t> p{0, 0, 0, 0, 17, Cotp_CR, 0, 0, 0, 1, 0, 0xC0, 1, 0x0A, 0xC1, 2};
    // The TSAPs go high byte first, so 0x0100 gives 01 00. The packet then totals 22 bytes, and
    // the indicator of 17 counts every byte after itself.
    p.insert(p.end(), {hi(local_tsap), lo(local_tsap), 0xC2, 2, hi(remote_tsap), lo(remote_tsap)});
    put_tpkt_header(p);
    return p;
}

CotpKind cotp_kind(std::span<const uint8_t> packet) {
    // Only the high nibble of the code byte is compared, so bits in the low nibble do not change
    // the kind.
    switch (cotp_header(packet)[1] & 0xF0) {
    case Cotp_CC:
        return CotpKind::ConnectionConfirm;
    case Cotp_DR:
        return CotpKind::DisconnectRequest;
    case Cotp_DT:
        return CotpKind::Data;
    case Cotp_ER:
        return CotpKind::Reject;
    default:
        return CotpKind::Other;
    }
}

std::vector<uint8_t> cotp_data(std::span<const uint8_t> payload) {
    // There are seven header bytes: the TPKT header, length indicator 2, the code and the end
    // mark. A 10-byte payload gives a 17-byte packet.
    std::vector<uint8_t> p(Tpkt_Header_Size + 3 + payload.size());
    p[4] = 2;
    p[5] = Cotp_DT;
    p[6] = Eot;
    std::copy(payload.begin(), payload.end(), p.begin() + 7);
    put_tpkt_header(p);
    return p;
}

CotpData cotp_data_payload(std::span<const uint8_t> packet) {
    const std::span<const uint8_t> tpdu = cotp_header(packet);
    if ((tpdu[1] & 0xF0) != Cotp_DT)
        throw ProtocolError("COTP data expected, TPDU code " + std::to_string(tpdu[1]) + " received");
    // Class 0 data carries a length indicator of 2: the code and the sequence byte with its end mark.
    if (tpdu[0] < 2)
        throw ProtocolError("COTP data header too short");
    // The payload starts right after the bytes the indicator counts, so a header longer than class
    // 0's is skipped as well.
    return {tpdu.subspan(size_t{tpdu[0]} + 1), (tpdu[2] & Eot) != 0};
}

std::vector<uint8_t> IsoConnection::read_packet(int timeout_ms) {
    // The 4-byte header is read first, so the length is checked before the buffer grows to it. A
    // bad header throws before any more bytes are requested.
    std::vector<uint8_t> packet(Tpkt_Header_Size);
    tcp_.receive(packet, timeout_ms);
    const size_t length = tpkt_length(packet);
    packet.resize(length);
    tcp_.receive(std::span<uint8_t>(packet).subspan(Tpkt_Header_Size), timeout_ms);
    return packet;
}

void IsoConnection::connect(uint16_t local_tsap, uint16_t remote_tsap, int timeout_ms) {
    std::vector<uint8_t> packet;
    try {
        tcp_.send(cotp_connection_request(local_tsap, remote_tsap));
        packet = read_packet(timeout_ms);
    } catch (const TcpError& e) {
        // A PLC that does not know the TSAP often just drops the connection.
        if (e.kind() == TcpFailure::Closed)
            throw ConnectionRefused("connection closed in answer to the connection request");
        throw;
    }
    // Data or an unknown TPDU in place of the confirm is a protocol fault, not a refusal.
    switch (cotp_kind(packet)) {
    case CotpKind::ConnectionConfirm:
        return;
    case CotpKind::DisconnectRequest:
    case CotpKind::Reject:
        throw ConnectionRefused("connection request refused");
    default:
        throw ProtocolError("unexpected answer to the connection request");
    }
}

void IsoConnection::send(std::span<const uint8_t> payload) {
    tcp_.send(cotp_data(payload));
}

std::vector<uint8_t> IsoConnection::receive(int timeout_ms) {
    std::vector<uint8_t> tsdu;
    for (;;) {
        const std::vector<uint8_t> packet = read_packet(timeout_ms);
        // A disconnect is reported as a closed transport, the same error kind a dropped TCP
        // connection gives.
        if (cotp_kind(packet) == CotpKind::DisconnectRequest)
            throw TcpError(TcpFailure::Closed, "disconnected by the peer");
        const CotpData data = cotp_data_payload(packet);
        // The limit applies to the joined TSDU, so a peer that never sets the end mark is stopped
        // once 8192 bytes are exceeded.
        if (tsdu.size() + data.payload.size() > Max_Tpkt_Size)
            throw ProtocolError("reply longer than " + std::to_string(Max_Tpkt_Size) + " bytes");
        tsdu.insert(tsdu.end(), data.payload.begin(), data.payload.end());
        if (data.last)
            return tsdu;
    }
}

} // namespace tessera::s7
