#pragma once

#include <cstdint>
#include <string_view>

namespace tessera {

// The one way every number is read from a text: leading spaces, an optional sign, then decimal digits or
// hexadecimal digits after "$", "x", "X", "0x" or "0X", and nothing after the last digit. Any other text,
// and a value outside the signed range, gives `not_a_number`.
int32_t read_whole_number(std::string_view text, int32_t not_a_number);
int64_t read_whole_number64(std::string_view text, int64_t not_a_number);

// True when the text is a whole number between 0 and 255.
bool is_byte_number(std::string_view text);

} // namespace tessera
