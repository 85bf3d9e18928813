/*
 * Reads and writes delimited tables. parse_csv first turns the bytes into UTF-8 text, choosing by
 * byte-order mark, by a zero-byte pattern for unmarked UTF-16, or else as UTF-8 or Windows-1252.
 * It then takes the delimiter from a "sep=" line or counts it on the header line, and walks the
 * text once, collecting fields into records. write_csv produces the matching form, and both
 * directions share the leading-apostrophe formula guard. CsvColumns matches wanted columns to
 * header positions by a key that ignores case and punctuation.
 */
#include "core/common/Csv.h"

#include "core/common/Text.h"
#include "core/common/TextDecoding.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace tessera {
namespace {

bool has_bom(std::string_view bytes) {
    return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

bool is_line_end(char c) {
    return c == '\r' || c == '\n';
}

// UTF-16 without a mark: in the first line every other byte is zero. Nothing when it is not; else whether the
// zeros come first (big-endian).
std::optional<bool> utf16_without_mark(std::string_view bytes) {
    // At most 1024 bytes before the first CR or LF are checked, and fewer than two byte pairs
    // decide nothing. Example: "a\0b\0c\0" gives n = 6 and three pairs with the zero second, so
    // little-endian (false).
    size_t n = 0;
    while (n < bytes.size() && n < 1024 && !is_line_end(bytes[n]))
        ++n;
    const size_t pairs = n / 2;
    if (pairs < 2)
        return std::nullopt;
    // A pair with both bytes zero fails either order, so one NUL character makes the text count as
    // not UTF-16.
    for (const bool big_endian : {false, true}) {
        bool all = true;
        for (size_t k = 0; all && k < pairs; ++k) {
            const char zero = bytes[2 * k + (big_endian ? 0 : 1)];
            const char other = bytes[2 * k + (big_endian ? 1 : 0)];
            all = zero == '\0' && other != '\0';
        }
        if (all)
            return big_endian;
    }
    return std::nullopt;
}

// The line of the file (counted from 1, CR LF, LF and CR each ending one) that holds byte `offset`.
int line_of(std::string_view text, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    }
    return line;
}

// A spreadsheet runs a cell as a formula when it starts with one of these; leading ' are looked through, so
// that a cell starting with ' and one of these survives the guard too.
bool formula_like(std::string_view field) {
    // Example: "''=x" looks through both apostrophes to '=' and counts; "'''" has nothing after
    // them and does not.
    const size_t i = field.find_first_not_of('\'');
    return i != std::string_view::npos && std::string_view("=+-@\t\r").find(field[i]) != std::string_view::npos;
}

// "sep=X" as the first line: the delimiter X, and where the header starts.
std::optional<std::pair<char, size_t>> sep_line(std::string_view text) {
    // Example: "sep=;\r\nName;Age" gives ';' and 7, the header's first byte. "sep=;x" is no sep
    // line, because something follows the delimiter.
    if (text.size() < 5 || !iequals_ascii(text.substr(0, 4), "sep="))
        return std::nullopt;
    const char d = text[4];
    if (d == '"' || d == ' ' || is_line_end(d))
        return std::nullopt;
    size_t next = 5;
    if (next < text.size() && !is_line_end(text[next]))
        return std::nullopt;
    if (next < text.size())
        next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
    return std::pair{d, next};
}

// The delimiter of the header line: the most frequent of ';', ',' and TAB outside quotes, a quote opening a
// field only at its start (after blanks), as the parser reads it.
char detect_delimiter(std::string_view text) {
    // Ties go to ';'. Comma wins only with more than semicolons and at least as many as TABs; TAB
    // wins only with more than both. Example: "a,b;c" yields ';', and "a,b,c\td" yields ','.
    std::array<int, 3> counts{}; // ';', ',', TAB
    text.remove_prefix(std::min(text.find_first_not_of("\r\n"), text.size())); // blank lines before the header
    bool quoted = false;
    bool field_start = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                ++i;
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (is_line_end(c))
            break;
        if (c == ';' || c == ',' || c == '\t') {
            ++counts[c == ';' ? 0 : c == ',' ? 1 : 2];
            field_start = true;
        } else if (c == '"' && field_start) {
            quoted = true;
            field_start = false;
        } else if (c != ' ') {
            field_start = false;
        }
    }
    if (counts[1] > counts[0] && counts[1] >= counts[2])
        return ',';
    if (counts[2] > counts[0] && counts[2] > counts[1])
        return '\t';
    return ';';
}

bool all_empty(const std::vector<std::string>& fields) {
    return std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return f.empty(); });
}

bool only_blanks(const std::string& field) {
    return std::all_of(field.begin(), field.end(), [](char c) { return c == ' '; });
}

} // namespace

CsvParse parse_csv(std::string_view bytes) {
    CsvParse result;
    CsvDocument& doc = result.document;
    std::string decoded;
    std::string_view text;
    if (has_bom(bytes)) {
        decoded = decode_text_file(bytes);
        text = decoded;
    } else if (const std::optional<bool> big_endian = utf16_without_mark(bytes)) {
        decoded = decode_utf16(bytes, *big_endian);
        text = decoded;
    } else if (const Utf8Scan scan = scan_utf8(bytes); scan.first_invalid == std::string_view::npos) {
        text = bytes;
    } else if (scan.multibyte) {
        // UTF-8 with a few stray bytes: the user should look at the line before trusting its special characters.
        decoded = decode_utf8_else_cp1252(bytes);
        text = decoded;
        doc.notes.push_back({line_of(bytes, scan.first_invalid), {Msg_Csv_Not_Utf8, {}}});
    } else {
        decoded = decode_text_file(bytes); // no mark: Windows-1252, as the language files
        text = decoded;
    }

    int line = 1;
    size_t i = 0;
    if (const auto sep = sep_line(text)) {
        doc.delimiter = sep->first;
        i = sep->second;
        line = 2;
    } else {
        doc.delimiter = detect_delimiter(text);
    }
    const char delim = doc.delimiter;

    std::vector<std::string> fields;
    std::string field;
    // record_line stays at the line where the record began, while line breaks inside quotes
    // advance line.
    int record_line = line;
    bool header_done = false;
    const auto end_field = [&] {
        // Undoes the writer's guard. "'=x" reads as "=x", and "''=x", written for the cell "'=x",
        // reads as "'=x"; a lone "'" stays.
        if (field.size() > 1 && field.front() == '\'' && formula_like(field))
            field.erase(0, 1);
        fields.push_back(std::move(field));
        field.clear();
    };
    const auto end_record = [&] {
        end_field();
        // All-empty records are dropped, both before the header and after it. A longer row keeps
        // all its fields, but it gets a note when there is content past the header's width: header
        // 3 with {a, b, c, d} notes "4" and "3".
        if (!header_done) {
            if (!all_empty(fields)) {
                doc.header = std::move(fields);
                header_done = true;
            }
        } else if (!all_empty(fields)) {
            const size_t width = doc.header.size();
            if (fields.size() > width && !std::all_of(fields.begin() + static_cast<std::ptrdiff_t>(width),
                                                      fields.end(), [](const std::string& f) { return f.empty(); }))
                doc.notes.push_back(
                    {record_line, {Msg_Csv_Long_Row, {std::to_string(fields.size()), std::to_string(width)}}});
            doc.records.push_back({record_line, std::move(fields)});
        }
        fields.clear();
    };

    const size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        // A NUL ends the parse with an error naming the current line, and whatever was read so far
        // comes back with it.
        if (c == '\0') {
            result.error = TableMessage{Msg_Csv_Nul, {std::to_string(line)}};
            return result;
        }
        if (c == '"' && only_blanks(field)) {
            // A quoted field: runs to the quote that is not doubled; blanks before it are no part of it.
            field.clear();
            // An unclosed quote is reported at the line where it opened, not at the end of the
            // file.
            const int quote_line = line;
            ++i;
            bool closed = false;
            while (i < n) {
                const char q = text[i];
                if (q == '\0') {
                    result.error = TableMessage{Msg_Csv_Nul, {std::to_string(line)}};
                    return result;
                }
                if (q == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                if (is_line_end(q)) {
                    // A line break inside quotes is kept as it stands and counts as a line of the file.
                    if (q == '\r' && i + 1 < n && text[i + 1] == '\n')
                        field += text[i++];
                    field += text[i++];
                    ++line;
                    continue;
                }
                field += q;
                ++i;
            }
            if (!closed) {
                result.error = TableMessage{Msg_Csv_Open_Quote, {std::to_string(quote_line)}};
                return result;
            }
            // After the closing quote only blanks, then the delimiter, a line end or the end of
            // text may follow: "a" ;b parses, "a"x is an error.
            while (i < n && text[i] == ' ' && delim != ' ')
                ++i;
            if (i < n && text[i] != delim && !is_line_end(text[i])) {
                result.error = TableMessage{Msg_Csv_After_Quote, {std::to_string(line)}};
                return result;
            }
            // The closing quote ends the field's text: what follows is the delimiter or the line end.
            if (i < n && text[i] == delim) {
                end_field();
                ++i;
            }
            // At a line end, the top of the loop ends the record, and end_record stores the quoted
            // field.
            continue;
        }
        if (c == delim) {
            end_field();
            ++i;
        } else if (is_line_end(c)) {
            end_record();
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n')
                ++i;
            ++i;
            ++line;
            record_line = line;
        } else {
            field += c;
            ++i;
        }
    }
    // The last record is ended here when no line break follows it; a final line break leaves
    // nothing to end.
    if (!field.empty() || !fields.empty())
        end_record();
    if (!header_done)
        result.error = TableMessage{Msg_Csv_No_Header, {}};
    return result;
}

// Example with ';': a;b is written as "a;b", and say "hi" as "say ""hi""". Blanks or TABs at
// either end also force quotes.
void append_csv_row(std::string& out, const std::vector<std::string>& row, char delimiter) {
    for (size_t i = 0; i < row.size(); ++i) {
        if (i > 0)
            out += delimiter;
        const std::string& f = row[i];
        const bool quote = f.find_first_of(std::string{delimiter, '"', '\r', '\n'}) != std::string::npos ||
                           (!f.empty() && (f.front() == ' ' || f.back() == ' ' || f.front() == '\t' ||
                                           f.back() == '\t'));
        if (!quote) {
            out += f;
            continue;
        }
        out += '"';
        for (const char c : f) {
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
    }
}

std::string write_csv(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows,
                      char delimiter) {
    std::string out = "\xEF\xBB\xBF";
    std::vector<std::string> guarded;
    const auto write_row = [&](const std::vector<std::string>& row) {
        guarded.clear();
        for (const std::string& f : row)
            guarded.push_back(formula_like(f) ? "'" + f : f);
        append_csv_row(out, guarded, delimiter);
        out += "\r\n";
    };
    write_row(header);
    for (const auto& row : rows)
        write_row(row);
    return out;
}

// Example: "Max. Speed (km/h)" gives "maxspeedkmh". Because punctuation and blanks are dropped,
// different headers can share a key.
std::string csv_column_key(std::string_view name) {
    std::string key;
    for (const char c : name) {
        if (c >= 'A' && c <= 'Z')
            key += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            key += c;
    }
    return key;
}

// all_ keeps, for each wanted column, every matching header position in header order; index_ keeps
// the first of them, or -1. matches_ gives each header position the first wanted column that
// claimed it. Example: header {ID, Name, id} with names {{id}, {name}} gives all_ {{0, 2}, {1}}
// and matches_ {0, 1, 0}.
CsvColumns::CsvColumns(const std::vector<std::string>& header, const std::vector<std::vector<const char*>>& names)
    : index_(names.size(), -1), all_(names.size()), matches_(header.size(), -1) {
    std::vector<std::string> keys;
    keys.reserve(header.size());
    for (const std::string& h : header)
        keys.push_back(csv_column_key(h));
    for (size_t col = 0; col < names.size(); ++col) {
        for (size_t h = 0; h < keys.size(); ++h) {
            const bool match = std::any_of(names[col].begin(), names[col].end(),
                                           [&](const char* name) { return csv_column_key(name) == keys[h]; });
            if (match) {
                all_[col].push_back(static_cast<int>(h));
                if (matches_[h] < 0)
                    matches_[h] = static_cast<int>(col);
            }
        }
        if (!all_[col].empty())
            index_[col] = all_[col].front();
    }
}

// Returns the first matching field that exists and is not empty, so a later duplicate column fills
// in for a blank or short one. Otherwise it returns a static empty string, which stays valid for
// the returned reference; column must be below the wanted-column count.
const std::string& CsvColumns::get(const CsvRecord& record, size_t column) const {
    static const std::string Empty;
    for (const int h : all_[column]) {
        const auto i = static_cast<size_t>(h);
        if (i < record.fields.size() && !record.fields[i].empty())
            return record.fields[i];
    }
    return Empty;
}

} // namespace tessera
