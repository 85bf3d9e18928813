/*
 * Splits and converts dotted IPv4 address texts: Split_IP_Address trims around every part, while
 * Conv_IP_Address takes the parts as they stand.
 */
#include "core/common/IpAddress.h"

#include "core/common/Text.h"
#include "core/common/WholeNumber.h"

namespace tessera {

bool Split_IP_Address(std::string_view text, std::array<std::string, 4>& parts) {
    std::string_view rest = trim_view(text);
    for (auto& p : parts)
        p.clear();
    // The first three parts end at a dot and the fourth takes all the rest, so "1.2.3.4.5" puts
    // "4.5" into parts[3] and fails the byte check.
    for (int i = 0; i < 3; ++i) {
        const size_t dot = rest.find('.');
        if (dot == std::string_view::npos)
            return false;
        parts[static_cast<size_t>(i)] = trim(rest.substr(0, dot));
        rest = trim_view(rest.substr(dot + 1));
    }
    parts[3] = std::string(rest);
    bool valid = true;
    for (const auto& p : parts)
        valid = valid && is_byte_number(p);
    return valid;
}

bool Conv_IP_Address(std::string_view text, std::array<uint8_t, 4>& bytes) {
    if (text.empty())
        return true;
    std::array<std::string_view, 4> parts;
    std::string_view rest = text;
    for (int i = 0; i < 3; ++i) {
        const size_t dot = rest.find('.');
        // A missing dot leaves this part empty and keeps the rest for the next part, so "1.2" is
        // read as the parts "1", "", "" and "2".
        if (dot == std::string_view::npos) {
            parts[static_cast<size_t>(i)] = {};
        } else {
            parts[static_cast<size_t>(i)] = rest.substr(0, dot);
            rest = rest.substr(dot + 1);
        }
    }
    parts[3] = rest;
    bool error = false;
    // Every part is converted even after a bad one, so all four bytes are written.
    for (size_t i = 0; i < 4; ++i) {
        const int32_t v = read_whole_number(parts[i], -1);
        if (v >= 0 && v <= 255) {
            bytes[i] = static_cast<uint8_t>(v);
        } else {
            bytes[i] = 0;
            error = true;
        }
    }
    return error;
}

} // namespace tessera
