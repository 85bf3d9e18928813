#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessera {

bool is_hex_digit(char c);

// What a hexadecimal cell takes from a pasted text: blanks (also tabs and line breaks), "-" and ":" are
// dropped, so are a leading "0x" or "0X", and letters become upper case. Keys and EUIs copied from a network
// server's page ("0x70B3D5...", "70-B3-D5-...", "70 b3 d5 ...") then go in whole. Nothing when another
// character remains: a text that is not hexadecimal is refused rather than taken in part.
std::optional<std::string> clean_hex_paste(std::string_view text);

// The number of hexadecimal digits in a text, as the editor counts what has been typed.
int count_hex_digits(std::string_view text);

} // namespace tessera
