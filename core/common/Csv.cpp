#include "core/common/Csv.h"

#include "core/common/Text.h"
#include "core/common/TextDecoding.h"

#include <algorithm>
#include <array>

namespace tessera {
namespace {

bool has_bom(std::string_view bytes) {
    return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

// The delimiter of the header row: counted outside quotes up to the first line break outside quotes.
char detect_delimiter(std::string_view text) {
    std::array<int, 3> counts{}; // ';', ',', TAB
    bool quoted = false;
    text.remove_prefix(std::min(text.find_first_not_of("\r\n"), text.size())); // blank lines before the header
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted && c == ';')
            ++counts[0];
        else if (!quoted && c == ',')
            ++counts[1];
        else if (!quoted && c == '\t')
            ++counts[2];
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

} // namespace

CsvParse parse_csv(std::string_view bytes) {
    std::string decoded;
    std::string_view text;
    if (has_bom(bytes)) {
        decoded = decode_text_file(bytes);
        text = decoded;
    } else if (valid_utf8(bytes)) {
        text = bytes;
    } else {
        decoded = decode_text_file(bytes); // no mark: Windows-1252, as the language files
        text = decoded;
    }

    CsvParse result;
    CsvDocument& doc = result.document;
    doc.delimiter = detect_delimiter(text);
    const char delim = doc.delimiter;

    std::vector<std::string> fields;
    std::string field;
    int line = 1;
    int record_line = 1;
    bool header_done = false;
    const auto end_record = [&] {
        fields.push_back(std::move(field));
        field.clear();
        if (!header_done) {
            if (!all_empty(fields)) {
                doc.header = std::move(fields);
                header_done = true;
            }
        } else if (!all_empty(fields)) {
            doc.records.push_back({record_line, std::move(fields)});
        }
        fields.clear();
    };

    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        if (c == '"' && field.empty()) {
            // A quoted field: runs to the quote that is not doubled.
            const int quote_line = line;
            ++i;
            bool closed = false;
            while (i < n) {
                const char q = text[i];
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
                if (q == '\r' || q == '\n') {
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
            if (i < n && text[i] != delim && text[i] != '\r' && text[i] != '\n') {
                result.error = TableMessage{Msg_Csv_After_Quote, {std::to_string(line)}};
                return result;
            }
            continue;
        }
        if (c == delim) {
            fields.push_back(std::move(field));
            field.clear();
            ++i;
        } else if (c == '\r' || c == '\n') {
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
    if (!field.empty() || !fields.empty())
        end_record();
    if (!header_done)
        result.error = TableMessage{Msg_Csv_No_Header, {}};
    return result;
}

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
    const auto write_row = [&](const std::vector<std::string>& row) {
        append_csv_row(out, row, delimiter);
        out += "\r\n";
    };
    write_row(header);
    for (const auto& row : rows)
        write_row(row);
    return out;
}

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

CsvColumns::CsvColumns(const std::vector<std::string>& header, const std::vector<std::vector<const char*>>& names)
    : index_(names.size(), -1), all_(names.size()) {
    std::vector<std::string> keys;
    keys.reserve(header.size());
    for (const std::string& h : header)
        keys.push_back(csv_column_key(h));
    for (size_t col = 0; col < names.size(); ++col) {
        for (size_t h = 0; h < keys.size(); ++h) {
            const bool match = std::any_of(names[col].begin(), names[col].end(),
                                           [&](const char* name) { return csv_column_key(name) == keys[h]; });
            if (match)
                all_[col].push_back(static_cast<int>(h));
        }
        if (!all_[col].empty())
            index_[col] = all_[col].front();
    }
}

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
