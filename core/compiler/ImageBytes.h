#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessera {

// Little-endian field writers for the bank images.
inline void put_u16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void put_u32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Texts are UTF-8 in memory but one byte per character in the images. A byte that does not start a valid
// UTF-8 sequence counts as a character of its own, so no input can make the reader stall or skip.
uint32_t next_multibyte_code_point(std::string_view text, size_t& index);
inline uint32_t next_code_point(std::string_view text, size_t& index) {
    // Nearly every text in a project is ASCII; only the rest needs the decoder.
    const uint8_t lead = static_cast<uint8_t>(text[index]);
    if (lead < 0x80) {
        ++index;
        return lead;
    }
    return next_multibyte_code_point(text, index);
}
size_t code_point_count(std::string_view text);

// Stores at most `max_chars` characters of `text`, the low 8 bits of each, and returns how many it stored.
size_t put_text(uint8_t* dest, std::string_view text, size_t max_chars);

} // namespace tessera
