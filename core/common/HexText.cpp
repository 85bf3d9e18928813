/*
 * Checks and cleans hexadecimal text for key and EUI cells.
 */
#include "core/common/HexText.h"

#include "core/common/Text.h"

namespace tessera {

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::optional<std::string> clean_hex_paste(std::string_view text) {
    text = trim_view(text);
    // The prefix is only recognised at the very start after trimming.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    std::string digits;
    digits.reserve(text.size());
    for (const char c : text) {
        if (static_cast<unsigned char>(c) <= ' ' || c == '-' || c == ':')
            continue;
        if (!is_hex_digit(c))
            return std::nullopt;
        // Only a to f reach this point, since other letters were refused above; "0x70-b3 d5"
        // becomes "70B3D5", and a text of blanks alone gives an empty string rather than nothing.
        digits.push_back(c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return digits;
}

int count_hex_digits(std::string_view text) {
    int n = 0;
    for (const char c : text)
        n += is_hex_digit(c) ? 1 : 0;
    return n;
}

} // namespace tessera
