#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessera {

// Splits a dotted address into four trimmed parts; true when all four are numbers 0 to 255.
// The parts found so far are returned also when the result is false.
bool Split_IP_Address(std::string_view text, std::array<std::string, 4>& parts);

// Converts a dotted address into four bytes without trimming. Returns the error flag: true when the text
// is empty (bytes left unchanged) or any part is not a number 0 to 255 (that byte becomes 0).
bool Conv_IP_Address(std::string_view text, std::array<uint8_t, 4>& bytes);

} // namespace tessera
