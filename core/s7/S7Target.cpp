/*
 * Turns each enabled row of the two S7 rule tables into an S7Target holding the numbers the
 * compiler puts into its image, and renders targets and the bytes read from them as text.
 * s7_targets walks the read table and then the write table up to s7_used_rows. target_of decodes
 * one row and calls s7_address_notation last, once every field that function reads is set.
 * s7_tsaps derives the connection TSAPs from a target's plc_type and rack_slot.
 */
#include "core/s7/S7Target.h"

#include "core/common/IpAddress.h"
#include "core/common/Text.h"
#include "core/common/WholeNumber.h"
#include "core/compiler/S7Table.h"
#include "core/s7/S7Rules.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdio>

namespace tessera {
namespace {

constexpr uint8_t Area_P = 0x80;
constexpr uint8_t Area_I = 0x81;
constexpr uint8_t Area_Q = 0x82;
constexpr uint8_t Area_DB = 0x84;
constexpr uint8_t Code_S7200 = 0;
constexpr uint8_t Code_Logo = 1;

// The image keeps numbers in the field's width, extra high bits dropped; so does the check.
uint32_t field(const std::string& text, int32_t fallback) {
    // The callers narrow the result, so a number wider than its field keeps only its low bits: a
    // port of 65537 becomes 1.
    return static_cast<uint32_t>(read_whole_number(text, fallback));
}

S7Target target_of(const RuleGrid& t, int r, bool write) {
    S7Target x;
    x.write = write;
    x.row = r;
    std::array<uint8_t, 4> ip{};
    // Conv_IP_Address returns false when the text parses; any other result leaves plc_address
    // empty, and same_connection still compares it.
    if (!Conv_IP_Address(t.text(r, S7_PLC_Address), ip))
        x.plc_address = std::to_string(ip[0]) + '.' + std::to_string(ip[1]) + '.' + std::to_string(ip[2]) + '.' +
                        std::to_string(ip[3]);
    x.port = static_cast<uint16_t>(field(t.text(r, S7_PLC_Port), 0));
    x.plc_type = s7_plc_type_code(t.text(r, S7_PLC_Type));
    // Rack 1 with slot 3 gives 35; the sum is cut to 8 bits, so a rack of 8 or more wraps around.
    x.rack_slot = static_cast<uint8_t>(field(t.text(r, S7_Rack), 0) * 32u + field(t.text(r, S7_Slot), 0));
    const S7DataTypeCode type = s7_data_type_code(t.text(r, S7_Data_Type));
    x.data_type = type.code;
    x.length = type.code == S7_String_Code ? static_cast<uint8_t>(field(t.text(r, S7_String_Len), 0)) : type.length;
    x.area = s7_data_identifier_code(t.text(r, S7_Data_Identifier)) == S7_DB_Code
                 ? Area_DB
                 : s7_plc_area_code(t.text(r, S7_PLC_Area));
    x.db = static_cast<uint16_t>(field(t.text(r, S7_DB_Number), 0));
    x.start = static_cast<uint16_t>(field(t.text(r, S7_PLC_Add), 0));
    // Bit numbers above 7 keep only their low three bits, so 9 becomes 1.
    x.bit = static_cast<uint8_t>(field(t.text(r, S7_PLC_Bit), 0) & 7u);
    x.address = s7_address_notation(x);
    return x;
}

} // namespace

S7Tsaps s7_tsaps(uint8_t plc_type_code, uint8_t rack_slot) {
    if (plc_type_code == Code_S7200)
        return {0x1000, 0x1001};
    if (plc_type_code == Code_Logo)
        return {0x0100, 0x0200};
    // Any other type code is addressed by rack and slot: a rack_slot of 35 gives the remote TSAP
    // 0x0123.
    return {0x0100, static_cast<uint16_t>(0x0100 + rack_slot)};
}

std::vector<S7Target> s7_targets(const S7Tables& tables) {
    std::vector<S7Target> out;
    for (const bool write : {false, true}) {
        const RuleGrid& t = write ? tables.write : tables.read;
        const int rows = s7_used_rows(t);
        for (int r = 1; r <= rows; ++r)
            if (trim_view(t.text(r, S7_Enable)) == "Y")
                out.push_back(target_of(t, r, write));
    }
    return out;
}

std::string s7_address_notation(const S7Target& x) {
    std::string area;
    switch (x.area) {
    case Area_DB:
        area = "DB" + std::to_string(x.db) + ".DB";
        break;
    case Area_P:
        area = x.write ? "PQ" : "PI";
        break;
    case Area_I:
        area = "I";
        break;
    case Area_Q:
        area = "Q";
        break;
    default:
        area = "M";
        break;
    }
    const std::string start = std::to_string(x.start);
    // Code 1 takes the bit form, with X only inside a data block: DB1 byte 2 bit 3 gives
    // DB1.DBX2.3, and the default M area gives M2.3.
    if (x.data_type == 1)
        return area + (x.area == Area_DB ? "X" : "") + start + '.' + std::to_string(x.bit);
    // Lengths 1, 2 and 4 pick B, W and D, so DB5 with length 2 at start 20 gives DB5.DBW20.
    switch (x.length) {
    case 1:
        return area + 'B' + start;
    case 2:
        return area + 'W' + start;
    case 4:
        return area + 'D' + start;
    default:
        // Any other length (a String) as the pointer to a byte range.
        return "P#" + area + (x.area == Area_DB ? "X" : "") + start + ".0 BYTE " + std::to_string(x.length);
    }
}

std::string s7_hex_text(std::span<const uint8_t> bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s = "0x";
    for (const uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

std::string s7_value_text(uint8_t data_type, std::span<const uint8_t> bytes) {
    uint32_t u = 0;
    // At most the first four bytes form a big-endian number, so 01 F4 gives 500. Any later bytes
    // show only in the quoted forms.
    for (const uint8_t b : bytes.first(std::min<size_t>(bytes.size(), 4)))
        u = u << 8 | b;
    const auto quoted = [&](char quote) {
        std::string s(1, quote);
        for (const uint8_t b : bytes) {
            // Printable ASCII passes through except the backslash and the quote in use; every
            // other byte is escaped, so 0x0A becomes \x0A.
            if (b >= 0x20 && b < 0x7F && b != '\\' && b != static_cast<uint8_t>(quote)) {
                s += static_cast<char>(b);
            } else {
                char esc[5];
                std::snprintf(esc, sizeof esc, "\\x%02X", b);
                s += esc;
            }
        }
        return s + quote;
    };
    switch (data_type) {
    case 1:
        return bytes.empty() ? std::string() : (bytes[0] & 1) != 0 ? "TRUE" : "FALSE";
    case 3:
        return quoted('\'');
    case 5:
        // Code 5 is signed only at exactly two bytes, so FF FF gives -1. Any other size prints the
        // unsigned value.
        return bytes.size() == 2 ? std::to_string(static_cast<int16_t>(u)) : std::to_string(u);
    case 7:
        return bytes.size() == 4 ? std::to_string(static_cast<int32_t>(u)) : std::to_string(u);
    case 8: {
        if (bytes.size() != 4)
            return std::to_string(u);
        char text[32];
        // Code 8 reinterprets the four bytes as a float, and to_chars writes the shortest text
        // that reads back to the same value.
        const auto end = std::to_chars(text, text + sizeof text, std::bit_cast<float>(u)).ptr;
        return std::string(text, end);
    }
    case S7_String_Code:
        return quoted('"');
    default:
        return std::to_string(u);
    }
}

} // namespace tessera
