/*
 * Checks JSON text strictly. strip_json_comments can first blank out comments, and
 * StrictJson::error then runs a recursive-descent parse in which value dispatches on the first
 * character to the object, array, string, literal or number parser, all sharing one cursor i_.
 * Each parser returns false at the first problem, and fail keeps only that first message, so the
 * text returned names the earliest failure. Nesting is limited to 64 levels.
 */
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace tessera::test {

// The text with its /* */ and // comments replaced by blanks; quoted strings are left alone.
inline std::string strip_json_comments(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            const size_t start = i++;
            while (i < text.size() && text[i] != '"')
                i += text[i] == '\\' ? 2 : 1;
            // An escape at the very end can step i past the text; min clamps it.
            i = std::min(i + 1, text.size());
            out.append(text.substr(start, i - start));
        } else if (text.substr(i, 2) == "/*") {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 2;
            out += ' ';
        } else if (text.substr(i, 2) == "//") {
            // The newline itself is kept, so line structure survives.
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// A strict JSON checker (RFC 8259: one value, no trailing commas, no leading zeros, escapes checked).
// Returns the empty text for a valid document, else where and why it failed.
class StrictJson {
public:
    static std::string error(std::string_view text) {
        StrictJson p(text);
        p.blank();
        if (!p.value())
            return p.error_;
        p.blank();
        if (p.i_ != text.size())
            return p.fail("text after the value");
        return {};
    }

private:
    explicit StrictJson(std::string_view t) : t_(t) {}

    std::string_view t_;
    size_t i_ = 0;
    std::string error_;
    int depth_ = 0;

    bool at_end() const { return i_ >= t_.size(); }
    char peek() const { return at_end() ? '\0' : t_[i_]; }
    // Only the first failure is recorded; the excerpt shows up to 30 characters from the offset.
    std::string fail(const std::string& why) {
        if (error_.empty())
            error_ = why + " at offset " + std::to_string(i_) + ": \"" + std::string(t_.substr(i_, 30)) + "\"";
        return error_;
    }
    bool failed(const std::string& why) {
        fail(why);
        return false;
    }
    void blank() {
        while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++i_;
    }
    bool literal(std::string_view word) {
        if (t_.substr(i_, word.size()) != word)
            return failed("unknown literal");
        i_ += word.size();
        return true;
    }
    static bool digit(char c) { return c >= '0' && c <= '9'; }
    bool digits() {
        if (!digit(peek()))
            return failed("digit expected");
        while (digit(peek()))
            ++i_;
        return true;
    }
    // Follows the JSON grammar: an optional minus, then a lone 0 or a run of digits, then an
    // optional fraction and exponent. "-0.5e+3" passes; "01" fails as a leading zero, and "1." and
    // "1e" fail with digit expected.
    bool number() {
        if (peek() == '-')
            ++i_;
        if (peek() == '0') {
            ++i_;
            if (digit(peek()))
                return failed("leading zero");
        } else if (!digits()) {
            return false;
        }
        if (peek() == '.') {
            ++i_;
            if (!digits())
                return false;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++i_;
            if (peek() == '+' || peek() == '-')
                ++i_;
            if (!digits())
                return false;
        }
        return true;
    }
    bool string() {
        ++i_;
        while (!at_end() && peek() != '"') {
            const auto c = static_cast<unsigned char>(peek());
            if (c < 0x20)
                return failed("control character in a string");
            if (c == '\\') {
                ++i_;
                const char e = peek();
                if (e == 'u') {
                    // The four hex digits are checked ahead of i_, and past the end 'x' is checked
                    // in their place, so a cut-off escape fails. i_ += 4 plus the ++i_ below moves
                    // past the last digit.
                    for (int k = 1; k <= 4; ++k)
                        if (!std::isxdigit(static_cast<unsigned char>(i_ + k < t_.size() ? t_[i_ + k] : 'x')))
                            return failed("bad \\u escape");
                    i_ += 4;
                } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos || at_end()) {
                    return failed("bad escape");
                }
            }
            ++i_;
        }
        if (at_end())
            return failed("unterminated string");
        ++i_;
        return true;
    }
    template <class Item> bool sequence(char close, Item item) {
        // depth_ is not lowered on failure, but parsing stops at that point anyway.
        if (++depth_ > 64)
            return failed("nested too deeply");
        ++i_;
        blank();
        if (peek() == close) {
            ++i_;
            --depth_;
            return true;
        }
        for (;;) {
            blank();
            if (!item())
                return false;
            blank();
            // After a comma the loop asks for another item, so a trailing comma fails there: [1,]
            // as value expected and {"a":1,} as member name expected.
            if (peek() == ',') {
                ++i_;
                continue;
            }
            if (peek() != close)
                return failed(std::string("',' or '") + close + "' expected");
            ++i_;
            --depth_;
            return true;
        }
    }
    bool value() {
        switch (peek()) {
        case '{':
            return sequence('}', [this] {
                if (peek() != '"')
                    return failed("member name expected");
                if (!string())
                    return false;
                blank();
                if (peek() != ':')
                    return failed("':' expected");
                ++i_;
                blank();
                return value();
            });
        case '[':
            return sequence(']', [this] { return value(); });
        case '"':
            return string();
        case 't':
            // literal compares the whole word, so "tru" fails as an unknown literal.
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            if (peek() == '-' || digit(peek()))
                return number();
            return failed("value expected");
        }
    }
};

} // namespace tessera::test
