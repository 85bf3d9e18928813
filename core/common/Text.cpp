/*
 * Small ASCII-only text helpers and a strict UTF-8 check. trim_view returns a view into the
 * caller's text, so that text must outlive it, while trim copies.
 */
#include "core/common/Text.h"

namespace tessera {
namespace {
// The cast keeps bytes from 0x80 up, such as UTF-8 lead and continuation bytes, from counting as
// blank where char is signed.
bool is_blank(char c) { return static_cast<unsigned char>(c) <= 32; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
} // namespace

std::string_view trim_view(std::string_view text) {
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string trim(std::string_view text) { return std::string(trim_view(text)); }

std::string to_upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = upper(c);
    return out;
}

bool iequals_ascii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

bool valid_utf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int more = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            more = 1, cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            more = 2, cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            more = 3, cp = b & 0x07;
        } else {
            return false;
        }
        // The last continuation byte must lie inside the text: a lone "\xC3" at the end gives i +
        // 1 >= 1 and fails.
        if (i + static_cast<size_t>(more) >= s.size())
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            // For C3 A9 this builds (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80 and so is
            // accepted.
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8 (a Windows-1252 text makes them).
        static constexpr char32_t Lowest[] = {0, 0x80, 0x800, 0x10000};
        // Lead bytes 0xC0 and 0xC1 pass the mask test but give values of at most 0x7F, so this
        // check rejects them as overlong.
        if (cp < Lowest[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

} // namespace tessera
