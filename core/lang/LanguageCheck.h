#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// What a translator has to look at in a language file, compared with the English texts.
struct LanguageFinding {
    enum class Kind {
        Missing,          // English has a text, the file has none (or only blanks)
        Unexpected,       // the file fills an entry English leaves empty
        Placeholders,     // the "%d" / "%s" place-holders differ in number, kind or order
        Unholdable,       // a text the file format cannot carry: line break, pilcrow or "/#/" inside
        Long,             // warning only: likely to be cut in the window
        Encoding,         // warning only: UTF-8 bytes without a byte-order mark, read as Windows-1252
    };
    Kind kind;
    int index; // -1 for a finding about the whole file
    int line; // line of the file, 0 when the entry has no line
    std::string message;

    bool is_warning() const { return kind == Kind::Long || kind == Kind::Encoding; }
};

// Checks a language file's bytes against the English texts (one per string-table entry, a blank-only text counts
// as empty). Findings come in entry order; warnings are among them, marked by their kind.
std::vector<LanguageFinding> check_language_file(std::string_view bytes, const std::vector<std::string>& english);

// The place-holders format_text fills, in order ("%d", "%s", ...).
std::vector<std::string> placeholders_of(std::string_view text);

} // namespace tessera
