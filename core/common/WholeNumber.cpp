#include "core/common/WholeNumber.h"

#include <limits>
#include <optional>

namespace tessera {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Parses into a 64-bit signed value with an explicit magnitude limit, so that both widths share one parser.
std::optional<int64_t> parse(std::string_view s, int64_t min_value, int64_t max_value) {
    // Up to nine plain decimal digits, the form nearly every number of a project has, fit every width.
    if (!s.empty() && s.size() <= 9) {
        uint32_t v = 0;
        size_t k = 0;
        for (; k < s.size(); ++k) {
            const uint32_t d = static_cast<uint32_t>(static_cast<unsigned char>(s[k])) - '0';
            if (d > 9)
                break;
            v = v * 10 + d;
        }
        if (k == s.size())
            return v;
    }
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == s.size())
        return std::nullopt;
    // Accumulate as unsigned magnitude; the limit is one past max for the negative minimum.
    const uint64_t limit = negative ? static_cast<uint64_t>(-(min_value + 1)) + 1 : static_cast<uint64_t>(max_value);
    uint64_t magnitude = 0;
    // Plain decimal numbers that cannot come near the limit, by far the most common ones, need no checks.
    if (base == 10 && s.size() - i < 19) {
        for (; i < s.size(); ++i) {
            const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(s[i])) - '0';
            if (d > 9)
                return std::nullopt;
            magnitude = magnitude * 10 + d;
        }
        if (magnitude > limit)
            return std::nullopt;
    }
    for (; i < s.size(); ++i) {
        const int d = base == 16 ? hex_digit(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
        if (d < 0)
            return std::nullopt;
        // Overflow checks without a division per digit: this reader runs for every number of a project.
        if (__builtin_mul_overflow(magnitude, static_cast<uint64_t>(base), &magnitude) ||
            __builtin_add_overflow(magnitude, static_cast<uint64_t>(d), &magnitude) || magnitude > limit)
            return std::nullopt;
    }
    if (!negative)
        return static_cast<int64_t>(magnitude);
    if (magnitude == static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1)
        return std::numeric_limits<int64_t>::min();
    return -static_cast<int64_t>(magnitude);
}

} // namespace

int32_t read_whole_number(std::string_view text, int32_t not_a_number) {
    const auto v = parse(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    return v ? static_cast<int32_t>(*v) : not_a_number;
}

int64_t read_whole_number64(std::string_view text, int64_t not_a_number) {
    const auto v = parse(text, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    return v ? *v : not_a_number;
}

bool is_byte_number(std::string_view text) {
    const int32_t v = read_whole_number(text, -1);
    return v >= 0 && v <= 255;
}

} // namespace tessera
