/*
 * Helpers the table imports share: messages made of string-table texts and literal pieces, flag
 * and list-column reading, hex-field cleaning, and the preview's gathering of notes, column
 * matches and sample rows. take_reading fills an ImportPreview once the file is read, and show_row
 * adds each row that goes in; refusals and notes become text through format_message.
 */
#include "core/editing/CsvImport.h"

#include "core/common/HexText.h"
#include "core/common/Text.h"
#include "core/lang/StringTable.h"

#include <algorithm>

namespace tessera {

std::string format_message(const StringTable& table, const TableMessage& message) {
    if (message.message < 0)
        return message.args.empty() ? std::string() : message.args.front();
    return format_text(table.text(message.message), message.args);
}

std::string ImportRefusal::format(const StringTable& table) const {
    std::string out;
    for (const TableMessage& part : parts)
        out += format_message(table, part);
    return out;
}

// When it returns false, `value` is left untouched. Matching is on the trimmed, upper-cased cell,
// so " yes " gives true.
bool read_csv_flag(const std::string& text, bool empty, bool& value) {
    const std::string t = to_upper_ascii(trim_view(text));
    if (t.empty()) {
        value = empty;
        return true;
    }
    if (t == "Y" || t == "YES" || t == "TRUE" || t == "1") {
        value = true;
        return true;
    }
    if (t == "N" || t == "NO" || t == "FALSE" || t == "0") {
        value = false;
        return true;
    }
    return false;
}

// Each note of the reading becomes a one-part entry holding its own message; the column matches
// are replaced, not appended.
void ImportPreview::take_reading(const CsvDocument& csv, const CsvColumns& columns) {
    for (const CsvNote& note : csv.notes)
        notes.push_back({note.line, {note.message}});
    matches = columns.matches();
}

// Only the first First_Rows (10) rows are kept; later calls change nothing.
void ImportPreview::show_row(std::vector<std::string> cells) {
    if (first_rows.size() < First_Rows)
        first_rows.push_back(std::move(cells));
}

namespace {

// Drops every byte up to and including the space and lower-cases ASCII letters only, so " Class A
// " gives "classa".
std::string list_key(std::string_view text) {
    std::string key;
    for (const char c : text)
        if (static_cast<unsigned char>(c) > ' ')
            key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return key;
}

} // namespace

std::optional<std::string> list_entry(std::string_view text, const std::vector<std::string>& entries,
                                      const std::vector<std::string>& aliases) {
    const std::string key = list_key(text);
    if (key.empty())
        return std::string();
    // The first entry that fits wins; empty entries never fit, and an alias counts only where the
    // alias list reaches that index.
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].empty() && (list_key(entries[i]) == key || (i < aliases.size() && list_key(aliases[i]) == key)))
            return entries[i];
    return std::nullopt;
}

std::string clean_hex_field(std::string_view text) {
    if (!text.empty() && std::all_of(text.begin(), text.end(), is_hex_digit))
        return std::string(text);
    if (std::optional<std::string> clean = clean_hex_paste(text))
        return *clean;
    // Another character stays for the check to name; the separators go all the same, so that the check speaks
    // of the character rather than of the length.
    text = trim_view(text);
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    std::string out;
    for (const char c : text)
        if (static_cast<unsigned char>(c) > ' ' && c != '-' && c != ':')
            out += c;
    return to_upper_ascii(out);
}

} // namespace tessera
