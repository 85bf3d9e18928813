#pragma once

#include <cstdint>
#include <string_view>

namespace tessera {

// The one way every number is read from a text: leading spaces, an optional sign, then decimal digits or
// hexadecimal digits after "$", "x", "X", "0x" or "0X", and nothing after the last digit. Any other text,
// and a value outside the signed range, gives `not_a_number`.
int32_t read_whole_number(std::string_view text, int32_t not_a_number);
int64_t read_whole_number64(std::string_view text, int64_t not_a_number);

// The same for a NUL-terminated text, such as an XML value. Up to nine plain digits, the form nearly every
// number of a project has, are read here without measuring the text first.
inline bool read_plain_digits(const char* text, uint32_t& value) {
    uint32_t v = 0;
    int k = 0;
    for (; k < 9; ++k) {
        const uint32_t d = static_cast<uint32_t>(static_cast<unsigned char>(text[k])) - '0';
        if (d > 9)
            break;
        v = v * 10 + d;
    }
    value = v;
    return k > 0 && text[k] == '\0';
}
inline int32_t read_whole_number(const char* text, int32_t not_a_number) {
    uint32_t v;
    return read_plain_digits(text, v) ? static_cast<int32_t>(v) : read_whole_number(std::string_view(text), not_a_number);
}
inline int64_t read_whole_number64(const char* text, int64_t not_a_number) {
    uint32_t v;
    return read_plain_digits(text, v) ? v : read_whole_number64(std::string_view(text), not_a_number);
}

// True when the text is a whole number between 0 and 255.
bool is_byte_number(std::string_view text);

} // namespace tessera
