#pragma once

#include <string>
#include <string_view>

namespace tessera {

// Removes leading and trailing characters with codes up to 32 (blanks, tabs, control characters).
std::string_view trim_view(std::string_view text);
std::string trim(std::string_view text);

// ASCII-only case operations: the texts compared this way (names, flags, list items) are ASCII.
std::string to_upper_ascii(std::string_view text);
bool iequals_ascii(std::string_view a, std::string_view b);

// True when the bytes are well-formed UTF-8: no overlong forms, surrogates or values beyond U+10FFFF.
bool valid_utf8(std::string_view s);

} // namespace tessera
