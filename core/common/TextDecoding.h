#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// Decodes the bytes of a text file to UTF-8: a byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE (the mark
// itself is dropped); without one the bytes are Windows-1252. Malformed sequences become U+FFFD.
std::string decode_text_file(std::string_view bytes);

// UTF-16 without a byte-order mark, little- or big-endian; an odd last byte is dropped.
std::string decode_utf16(std::string_view bytes, bool big_endian);

// Text that is mostly UTF-8 with some stray bytes (a row pasted from an older tool): well-formed sequences are
// kept, every other byte is read as Windows-1252.
std::string decode_utf8_else_cp1252(std::string_view bytes);

// Where `bytes` stop being well-formed UTF-8 (npos when they never do), and whether they hold a well-formed
// multi-byte sequence, which tells UTF-8 with stray bytes from a file in a single-byte code page.
struct Utf8Scan {
    size_t first_invalid = std::string_view::npos;
    bool multibyte = false;
};
Utf8Scan scan_utf8(std::string_view bytes);

// Keeps well-formed UTF-8 as it is; every byte that does not start a well-formed sequence becomes U+FFFD.
std::string sanitise_utf8(std::string_view bytes);

// Splits a text at CR LF, LF and CR. A line break at the very end does not start another line.
std::vector<std::string_view> split_lines(std::string_view text);

} // namespace tessera
