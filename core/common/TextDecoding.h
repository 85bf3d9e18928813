#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// Decodes the bytes of a text file to UTF-8: a byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE (the mark
// itself is dropped); without one the bytes are Windows-1252. Malformed sequences become U+FFFD.
std::string decode_text_file(std::string_view bytes);

// Keeps well-formed UTF-8 as it is; every byte that does not start a well-formed sequence becomes U+FFFD.
std::string sanitise_utf8(std::string_view bytes);

// Splits a text at CR LF, LF and CR. A line break at the very end does not start another line.
std::vector<std::string_view> split_lines(std::string_view text);

} // namespace tessera
