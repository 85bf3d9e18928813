/*
 * Builds S7 job PDUs for communication setup and Read Var, and parses acknowledgements. job lays
 * down the 10-byte header with protocol id, job type, PDU reference and parameter length, and the
 * callers fill the parameters after it. parse_ack checks the 12-byte acknowledgement header and
 * splits the rest into spans over the caller's TSDU. setup_pdu_size and read_reply_item then read
 * those spans, so that TSDU must outlive the S7Ack.
 */
#include "core/s7/client/S7Pdu.h"

#include "core/s7/client/IsoOnTcp.h"

#include <string>

namespace tessera::s7 {
namespace {

constexpr uint8_t Protocol_Id = 0x32;
constexpr uint8_t Rosctr_Job = 0x01;
constexpr uint8_t Rosctr_Ack = 0x02;
constexpr uint8_t Rosctr_Ack_Data = 0x03;
constexpr uint8_t Function_Setup = 0xF0;
constexpr uint8_t Function_Read = 0x04;
constexpr size_t Job_Header_Size = 10;
constexpr size_t Ack_Header_Size = 12;

void put_u16(std::vector<uint8_t>& p, size_t at, uint16_t v) {
    p[at] = static_cast<uint8_t>(v >> 8);
    p[at + 1] = static_cast<uint8_t>(v & 0xFF);
}

uint16_t u16(std::span<const uint8_t> p, size_t at) {
    // Big-endian: the bytes 01 F4 give 500.
    return static_cast<uint16_t>(p[at] << 8 | p[at + 1]);
}

std::vector<uint8_t> job(uint16_t pdu_ref, size_t parameter_length) {
    // Header bytes 2, 3, 8 and 9 stay zero from the vector's value-initialisation, so the data
    // length is always 0.
    std::vector<uint8_t> p(Job_Header_Size + parameter_length);
    p[0] = Protocol_Id;
    p[1] = Rosctr_Job;
    put_u16(p, 4, pdu_ref);
    put_u16(p, 6, static_cast<uint16_t>(parameter_length));
    return p;
}

} // namespace

std::vector<uint8_t> setup_request(uint16_t pdu_ref, uint16_t pdu_size) {
    std::vector<uint8_t> p = job(pdu_ref, 8);
    p[10] = Function_Setup;
    put_u16(p, 12, 1);
    put_u16(p, 14, 1);
    // The PDU size sits at parameter offset 6, the same place setup_pdu_size reads it from in the
    // reply.
    put_u16(p, 16, pdu_size);
    return p;
}

std::vector<uint8_t> read_request(uint16_t pdu_ref, uint8_t area, uint16_t db, uint32_t start_bit, uint8_t transport,
                                  uint16_t count) {
    std::vector<uint8_t> p = job(pdu_ref, 14);
    p[10] = Function_Read;
    p[11] = 1;    // one item
    p[12] = 0x12; // item kind: a variable address follows
    p[13] = 0x0A; // its length
    p[14] = 0x10; // S7ANY addressing
    p[15] = transport;
    put_u16(p, 16, count);
    put_u16(p, 18, db);
    p[20] = area;
    // Only the low 24 bits of start_bit are sent, high byte first, so 163 gives 00 00 A3.
    p[21] = static_cast<uint8_t>(start_bit >> 16 & 0xFF);
    p[22] = static_cast<uint8_t>(start_bit >> 8 & 0xFF);
    p[23] = static_cast<uint8_t>(start_bit & 0xFF);
    return p;
}

S7Ack parse_ack(std::span<const uint8_t> tsdu) {
    if (tsdu.size() < Ack_Header_Size)
        throw ProtocolError("S7 header incomplete: " + std::to_string(tsdu.size()) + " bytes");
    if (tsdu[0] != Protocol_Id)
        throw ProtocolError("S7 protocol id " + std::to_string(tsdu[0]));
    // A job refused as a whole may come back as a plain acknowledgement; both carry the error fields.
    if (tsdu[1] != Rosctr_Ack_Data && tsdu[1] != Rosctr_Ack)
        throw ProtocolError("S7 message type " + std::to_string(tsdu[1]) + " instead of an acknowledgement");
    S7Ack ack;
    ack.pdu_ref = u16(tsdu, 4);
    const size_t parameter_length = u16(tsdu, 6);
    const size_t data_length = u16(tsdu, 8);
    ack.error_class = tsdu[10];
    ack.error_code = tsdu[11];
    // Both lengths come from the peer, so they are checked against the bytes received before
    // subspan, which would otherwise reach past the end.
    if (Ack_Header_Size + parameter_length + data_length > tsdu.size())
        throw ProtocolError("S7 parameter and data lengths " + std::to_string(parameter_length) + " + " +
                            std::to_string(data_length) + " exceed the " + std::to_string(tsdu.size()) +
                            " bytes received");
    ack.parameters = tsdu.subspan(Ack_Header_Size, parameter_length);
    ack.data = tsdu.subspan(Ack_Header_Size + parameter_length, data_length);
    return ack;
}

uint16_t setup_pdu_size(const S7Ack& ack) {
    if (ack.parameters.size() < 8 || ack.parameters[0] != Function_Setup)
        throw ProtocolError("not a setup reply");
    const uint16_t size = u16(ack.parameters, 6);
    // Below this not even one byte of data would fit a read reply.
    if (size <= Read_Reply_Overhead)
        throw ProtocolError("PDU size " + std::to_string(size) + " too small");
    return size;
}

ReadItem read_reply_item(const S7Ack& ack) {
    if (ack.parameters.size() < 2 || ack.parameters[0] != Function_Read)
        throw ProtocolError("not a Read Var reply");
    if (ack.parameters[1] != 1)
        throw ProtocolError("Read Var reply with " + std::to_string(ack.parameters[1]) + " items instead of 1");
    const std::span<const uint8_t> d = ack.data;
    if (d.size() < 1)
        throw ProtocolError("Read Var reply without its item");
    ReadItem item;
    item.return_code = d[0];
    // A failed item returns with empty bytes, so callers must check return_code before using them.
    if (item.return_code != Item_Success)
        return item;
    if (d.size() < 4)
        throw ProtocolError("Read Var item header incomplete");
    const uint8_t transport = d[1];
    size_t length = u16(d, 2);
    // Bit, byte/word and integer data count their length in bits; the others in bytes.
    if (transport == 0x03 || transport == 0x04 || transport == 0x05)
        length = (length + 7) / 8;
    // The item's four header bytes come first, and its data must fit behind them.
    if (4 + length > d.size())
        throw ProtocolError("Read Var item of " + std::to_string(length) + " bytes exceeds the " +
                            std::to_string(d.size() - 4) + " bytes received");
    item.bytes = d.subspan(4, length);
    return item;
}

} // namespace tessera::s7
