/*
 * Runs the read side of an S7 connection over an ISO connection. The constructor connects with the
 * TSAPs, sends the setup and keeps the granted PDU size. read_bytes uses that size to split a
 * range into requests. Each request sends one Read Var with the next reference number, waits for
 * the reply and turns a header error or an item return code into a ReadResult. A malformed reply
 * throws ProtocolError instead.
 */
#include "core/s7/client/S7Session.h"

#include "core/s7/client/S7Pdu.h"

#include <algorithm>

namespace tessera::s7 {

S7Session::S7Session(TcpConnection& tcp, uint16_t local_tsap, uint16_t remote_tsap, int reply_timeout_ms)
    : iso_(tcp), timeout_ms_(reply_timeout_ms) {
    iso_.connect(local_tsap, remote_tsap, timeout_ms_);
    // next_ref_ starts at 1, so the setup uses reference 1 and the first read uses 2; the uint16_t
    // counter wraps after 65535.
    iso_.send(setup_request(next_ref_++, Requested_Pdu_Size));
    std::vector<uint8_t> reply;
    try {
        reply = iso_.receive(timeout_ms_);
    } catch (const TcpError& e) {
        // Only a peer that closes the connection becomes ConnectionRefused; every other TCP
        // failure is rethrown unchanged.
        if (e.kind() == TcpFailure::Closed)
            throw ConnectionRefused("connection closed in answer to the communication setup");
        throw;
    }
    const S7Ack ack = parse_ack(reply);
    if (ack.error_class != 0 || ack.error_code != 0)
        throw SetupRefused(ack.error_class, ack.error_code);
    // A PLC never grants more than asked; one that does is held to the request.
    pdu_size_ = std::min(setup_pdu_size(ack), Requested_Pdu_Size);
}

ReadResult S7Session::request(uint8_t area, uint16_t db, uint32_t start_bit, uint8_t transport, uint16_t count) {
    iso_.send(read_request(next_ref_++, area, db, start_bit, transport, count));
    const std::vector<uint8_t> reply = iso_.receive(timeout_ms_);
    const S7Ack ack = parse_ack(reply);
    ReadResult r;
    if (ack.error_class != 0 || ack.error_code != 0) {
        r.error_class = ack.error_class;
        r.error_code = ack.error_code;
        return r;
    }
    const ReadItem item = read_reply_item(ack);
    r.return_code = item.return_code;
    if (item.return_code == Item_Success) {
        // A bit read answers with one byte whatever `count` is; a byte read answers with exactly
        // `count` bytes, for example 462 for a request of 462.
        const size_t expected = transport == Transport_Bit ? 1 : count;
        if (item.bytes.size() != expected)
            throw ProtocolError("Read Var item of " + std::to_string(item.bytes.size()) + " bytes instead of " +
                                std::to_string(expected));
        r.bytes.assign(item.bytes.begin(), item.bytes.end());
    }
    return r;
}

ReadResult S7Session::read_bytes(uint8_t area, uint16_t db, uint32_t start, uint32_t length) {
    // With 480 granted, each request carries 462 bytes; a length of 1000 goes out as 462, 462 and
    // 76.
    const uint32_t chunk = static_cast<uint32_t>(pdu_size_ - Read_Reply_Overhead);
    ReadResult all;
    for (uint32_t done = 0; done < length;) {
        const uint32_t n = std::min(chunk, length - done);
        // `start` is a byte address, so byte 10 plus 462 already read asks from bit (10 + 462) × 8
        // = 3776.
        ReadResult part = request(area, db, (start + done) * 8, Transport_Byte, static_cast<uint16_t>(n));
        // A failed part is returned as it stands, and the bytes gathered by earlier parts are
        // dropped.
        if (!part.ok())
            return part;
        all.bytes.insert(all.bytes.end(), part.bytes.begin(), part.bytes.end());
        done += n;
    }
    return all;
}

ReadResult S7Session::read_bit(uint8_t area, uint16_t db, uint32_t start, uint8_t bit) {
    // Only the low three bits of `bit` count: byte 3, bit 5 gives bit address 29, and bit 9 reads
    // bit 1.
    return request(area, db, start * 8 + (bit & 7u), Transport_Bit, 1);
}

} // namespace tessera::s7
