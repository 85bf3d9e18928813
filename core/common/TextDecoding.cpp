/*
 * Converts raw file bytes to UTF-8: decode_text_file picks a decoder from a leading byte-order
 * mark, with Windows-1252 for unmarked bytes, and every decoder writes through append_utf8.
 * scan_utf8, decode_utf8_else_cp1252 and sanitise_utf8 all walk the text with utf8_sequence and
 * differ only in what they do with a byte that starts no well-formed sequence. split_lines cuts
 * decoded text into views that must not outlive it.
 */
#include "core/common/TextDecoding.h"

#include <cstdint>

namespace tessera {
namespace {

constexpr char32_t Replacement = 0xFFFD;

// Code points of the bytes 0x80 to 0x9F in Windows-1252. The five bytes the code page leaves undefined map to
// the C1 control of the same value, as the platform's own conversion does.
constexpr char16_t Cp1252_High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The length comes from the value: 0xE9 is below 0x800, so it becomes 0xC0 | 0x03 and then 0x80 |
// 0x29, that is C3 A9.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string decode_cp1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes outside 0x80–0x9F map to the code point of the same value, so 0xE9 becomes U+00E9.
        append_utf8(out, (b >= 0x80 && b <= 0x9F) ? Cp1252_High[b - 0x80] : char32_t{b});
    }
    return out;
}

std::string utf16_to_utf8(std::string_view bytes, bool big_endian) {
    std::string out;
    out.reserve(bytes.size());
    const size_t units = bytes.size() / 2; // an odd last byte is no character
    auto unit = [&](size_t i) -> char16_t {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        return static_cast<char16_t>(big_endian ? (a << 8) | b : (b << 8) | a);
    };
    for (size_t i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const char16_t low = unit(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // A high and a low surrogate combine into one code point: D83D DE00 gives 0x10000
                // + (0x3D << 10) + 0x200 = 0x1F600.
                append_utf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (char32_t{low} - 0xDC00));
                ++i;
                continue;
            }
        }
        // Lone surrogates, including a high one in the last unit, become U+FFFD; the `i + 1 <
        // units` test keeps the pair read inside the text.
        append_utf8(out, (u >= 0xD800 && u <= 0xDFFF) ? Replacement : char32_t{u});
    }
    return out;
}

// The length of the well-formed UTF-8 sequence at `i`, 0 when none starts there.
size_t utf8_sequence(std::string_view bytes, size_t i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    size_t len = 0;
    char32_t cp = 0;
    if (b < 0x80)
        return 1;
    // Starting at 0xC2 rejects the overlong two-byte leads 0xC0 and 0xC1 outright, and stopping at
    // 0xF4 rejects higher leads; the check below still catches F4 90 80 80 (0x110000) and above.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as absent, so the caller handles each of
    // its bytes singly.
    if (i + len > bytes.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(bytes[i + k]);
        if ((c & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values above U+10FFFF are not well-formed either.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

bool starts_with_bytes(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

char32_t cp1252_code_point(unsigned char b) {
    return (b >= 0x80 && b <= 0x9F) ? Cp1252_High[b - 0x80] : char32_t{b};
}

} // namespace

std::string decode_utf16(std::string_view bytes, bool big_endian) {
    return utf16_to_utf8(bytes, big_endian);
}

Utf8Scan scan_utf8(std::string_view bytes) {
    Utf8Scan scan;
    for (size_t i = 0; i < bytes.size();) {
        const size_t len = utf8_sequence(bytes, i);
        if (len == 0) {
            // Only the first bad position is kept, but the scan goes on so a later multi-byte
            // sequence still sets multibyte: "A\xE9B\xC3\xA9" gives first_invalid 1 and multibyte
            // true.
            if (scan.first_invalid == std::string_view::npos)
                scan.first_invalid = i;
            ++i;
            continue;
        }
        scan.multibyte = scan.multibyte || len > 1;
        i += len;
    }
    return scan;
}

std::string decode_utf8_else_cp1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (size_t i = 0; i < bytes.size();) {
        const size_t len = utf8_sequence(bytes, i);
        if (len == 0) {
            // A rejected byte is decoded alone and the walk resumes at the next byte, so one stray
            // byte never swallows the valid text after it.
            append_utf8(out, cp1252_code_point(static_cast<unsigned char>(bytes[i])));
            ++i;
        } else {
            out.append(bytes.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string sanitise_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const size_t len = utf8_sequence(bytes, i);
        if (len != 0) {
            out.append(bytes.substr(i, len));
            i += len;
        } else {
            // Each rejected byte gives its own U+FFFD: a truncated E2 82 at the end becomes two of
            // them.
            append_utf8(out, Replacement);
            ++i;
        }
    }
    return out;
}

std::string decode_text_file(std::string_view bytes) {
    if (starts_with_bytes(bytes, "\xEF\xBB\xBF"))
        return sanitise_utf8(bytes.substr(3));
    if (starts_with_bytes(bytes, "\xFF\xFE"))
        return utf16_to_utf8(bytes.substr(2), false);
    if (starts_with_bytes(bytes, "\xFE\xFF"))
        return utf16_to_utf8(bytes.substr(2), true);
    // Without a mark the bytes are read as Windows-1252 even when they are well-formed UTF-8.
    return decode_cp1252(bytes);
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        // CR LF counts as one break, so "a\r\n\r\nb" yields "a", "" and "b"; an empty text yields
        // no lines.
        i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

} // namespace tessera
