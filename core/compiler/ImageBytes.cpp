/*
 * Decodes UTF-8 text one character at a time for the one-byte-per-character fields of the bank
 * images. code_point_count and put_text walk a text with next_code_point, which passes anything
 * beyond ASCII to next_multibyte_code_point.
 */
#include "core/compiler/ImageBytes.h"

namespace tessera {

uint32_t next_multibyte_code_point(std::string_view text, size_t& index) {
    const uint8_t lead = static_cast<uint8_t>(text[index]);
    size_t extra = 0;
    uint32_t value = lead;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        value = lead & 0x07u;
    }
    // Every continuation byte must lie inside the text. "é" (C3 A9) gives (0x03 << 6) | 0x29 =
    // 0xE9 and advances index by 2, while a lone C3 at the end returns 0xC3 and advances by 1.
    bool ok = extra > 0 && index + extra < text.size();
    for (size_t k = 1; ok && k <= extra; ++k) {
        const uint8_t b = static_cast<uint8_t>(text[index + k]);
        ok = (b & 0xC0u) == 0x80u;
        value = (value << 6) | (b & 0x3Fu);
    }
    // Overlong forms and surrogates are not characters; the lead byte then stands alone.
    if (ok && ((extra == 2 && value < 0x800) || (extra == 3 && (value < 0x10000 || value > 0x10FFFF)) ||
               (value >= 0xD800 && value <= 0xDFFF)))
        ok = false;
    if (!ok) {
        ++index;
        return lead;
    }
    index += extra + 1;
    return value;
}

size_t code_point_count(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++n)
        next_code_point(text, i);
    return n;
}

size_t put_text(uint8_t* dest, std::string_view text, size_t max_chars) {
    size_t n = 0;
    for (size_t i = 0; i < text.size() && n < max_chars; ++n)
        dest[n] = static_cast<uint8_t>(next_code_point(text, i));
    return n;
}

} // namespace tessera
