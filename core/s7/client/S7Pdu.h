#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tessera::s7 {

// S7 memory areas as the Read Var item addresses them.
constexpr uint8_t Area_P = 0x80;
constexpr uint8_t Area_I = 0x81;
constexpr uint8_t Area_Q = 0x82;
constexpr uint8_t Area_M = 0x83;
constexpr uint8_t Area_DB = 0x84;

// Transport sizes of a request item.
constexpr uint8_t Transport_Bit = 0x01;
constexpr uint8_t Transport_Byte = 0x02;

// Return code of a data item that was read.
constexpr uint8_t Item_Success = 0xFF;

// The PDU size asked for in the setup; PLCs answer with what they support, never more.
constexpr uint16_t Requested_Pdu_Size = 480;
// What a Read Var reply spends of the PDU besides the data: header 12, parameters 2, item header 4.
constexpr size_t Read_Reply_Overhead = 18;

// Setup Communication job: one call each way, the PDU size asked for.
std::vector<uint8_t> setup_request(uint16_t pdu_ref, uint16_t pdu_size);

// Read Var job for one item: `count` elements of `transport` from `area` (`db` for Area_DB), starting at
// `start_bit` (byte address × 8 + bit).
std::vector<uint8_t> read_request(uint16_t pdu_ref, uint8_t area, uint16_t db, uint32_t start_bit, uint8_t transport,
                                  uint16_t count);

// The header of an acknowledgement (with or without data). error_class and error_code are non-zero when the PLC refused
// the whole job. Every field is taken only after its length was checked against the bytes received.
struct S7Ack {
    uint16_t pdu_ref = 0;
    uint8_t error_class = 0;
    uint8_t error_code = 0;
    std::span<const uint8_t> parameters;
    std::span<const uint8_t> data;
};
// Throws ProtocolError for anything but a well-formed acknowledgement.
S7Ack parse_ack(std::span<const uint8_t> tsdu);

// The PDU size granted by a setup reply without a header error; throws ProtocolError.
uint16_t setup_pdu_size(const S7Ack& ack);

// The one item of a Read Var reply without a header error: its return code and, on success, its bytes.
struct ReadItem {
    uint8_t return_code = 0;
    std::span<const uint8_t> bytes;
};
// Throws ProtocolError when the reply is not a Read Var answer of one item or its lengths do not fit.
ReadItem read_reply_item(const S7Ack& ack);

} // namespace tessera::s7
