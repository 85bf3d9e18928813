/*
 * Checks a translated language file against the English texts. The bytes are decoded and parsed
 * with the same parse_lng_line the loader uses, so the check sees what loading would keep, and
 * each entry also records why its written text would not survive whole. A whole-file encoding
 * warning comes first. Then, for each entry up to the shorter of the English list and the table
 * size, the check compares presence, emptiness, place-holders and length.
 */
#include "core/lang/LanguageCheck.h"

#include "core/common/Text.h"
#include "core/lang/StringTable.h"
#include "core/common/TextDecoding.h"

#include <algorithm>
#include <map>

namespace tessera {
namespace {

constexpr std::string_view Pilcrow = "\xC2\xB6";
constexpr std::string_view Comment_Mark = "/#/";
// Line breaks a text can hold without ending the file's line; a window would show them as a second line.
constexpr std::string_view Unicode_Breaks[] = {"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};

// True when `line`, a piece of `text`, was ended by a CR alone although the file's lines end with LF: a line
// break the writer meant inside the text, which the reader takes as the end of the line.
bool ended_by_lone_cr(std::string_view text, std::string_view line) {
    // This is the offset of the line's end within `text`, so `line` must be a view into `text`. A
    // CR that is the text's last byte is not counted.
    const size_t end = static_cast<size_t>(line.data() - text.data()) + line.size();
    return end + 1 < text.size() && text[end] == '\r' && text[end + 1] != '\n' &&
           text.find('\n') != std::string_view::npos;
}

size_t code_points(std::string_view text) {
    size_t n = 0;
    // Counts every byte that is not a continuation byte (10xxxxxx), so "é", two bytes, counts as
    // one.
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Bytes that only UTF-8 explains: some beyond ASCII, every sequence well formed.
bool looks_like_utf8(std::string_view bytes) {
    bool beyond_ascii = false;
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // Gives the sequence length from the lead byte, and 0 for a stray continuation byte or a
        // lead beyond four bytes. Leads 0xC0 and 0xC1 are refused as well, since they can only
        // start overlong forms.
        const size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || (n == 2 && c < 0xC2) || i + n > bytes.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        beyond_ascii |= n > 1;
        i += n;
    }
    // Pure ASCII gives false: it reads the same under either encoding, so no warning is due.
    return beyond_ascii;
}

bool has_byte_order_mark(std::string_view bytes) {
    return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

bool blank(std::string_view text) { return trim_view(text).empty(); }

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string joined(const std::vector<std::string>& items) {
    if (items.empty())
        return "none";
    std::string out;
    for (const std::string& s : items)
        out += (out.empty() ? "" : " ") + s;
    return out;
}

// Why the written value of a line does not reach the table whole; empty when it does.
std::string unholdable_reason(std::string_view line, bool lone_cr) {
    // The line parsed, so it holds "=". The checks run in this order, and the first one that hits
    // gives the reason.
    std::string_view value = trim_view(line.substr(line.find('=') + 1));
    if (lone_cr)
        return "a line break (a lone carriage return) ends the text; what follows it is read as another line";
    for (const std::string_view brk : Unicode_Breaks)
        if (value.find(brk) != std::string_view::npos)
            return "the text holds a line break";
    if (value.find(Comment_Mark) != std::string_view::npos)
        return "\"/#/\" starts a comment; the text after it is dropped";
    // One leading pilcrow opens a padded text, and a further pilcrow is allowed only as the very
    // last character, where it closes it. For example, "a¶b" is reported with "b" dropped.
    if (value.substr(0, Pilcrow.size()) == Pilcrow)
        value.remove_prefix(Pilcrow.size());
    const size_t pilcrow = value.find(Pilcrow);
    if (pilcrow != std::string_view::npos && pilcrow + Pilcrow.size() != value.size())
        return "a pilcrow inside the text ends it; " + in_quotes(value.substr(pilcrow + Pilcrow.size())) +
               " is dropped";
    return {};
}

} // namespace

std::vector<std::string> placeholders_of(std::string_view text) {
    std::vector<std::string> found;
    // Only "%d" and "%s" count, and a match skips its second character, as format_text's filling
    // does. "Device %s on line %d" gives {"%s", "%d"}.
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && (text[i + 1] == 'd' || text[i + 1] == 's')) {
            found.emplace_back(text.substr(i, 2));
            ++i;
        }
    return found;
}

std::vector<LanguageFinding> check_language_file(std::string_view bytes, const std::vector<std::string>& english) {
    using Kind = LanguageFinding::Kind;
    struct Entry {
        std::string text;
        int line;
        std::string unholdable;
    };
    // Later lines win, as when the file is loaded.
    std::map<int, Entry> file;
    const std::string decoded = decode_text_file(bytes);
    const std::vector<std::string_view> lines = split_lines(decoded);
    for (size_t n = 0; n < lines.size(); ++n) {
        int index = 0;
        std::string value;
        // Lines that parse_lng_line refuses (no "STR", no index, blank text) leave no entry, so
        // they can appear only as missing ones.
        if (parse_lng_line(lines[n], index, value))
            file[index] = {value, static_cast<int>(n + 1),
                           unholdable_reason(lines[n], ended_by_lone_cr(decoded, lines[n]))};
    }

    std::vector<LanguageFinding> findings;
    // This is pushed before any entry finding, so the whole-file warning, with index -1, leads.
    if (!has_byte_order_mark(bytes) && looks_like_utf8(bytes))
        findings.push_back({Kind::Encoding, -1, 0,
                            "no byte-order mark, so the file is read as Windows-1252, but its bytes are UTF-8: "
                            "save it as UTF-8 with a byte-order mark"});
    const int size = std::min(static_cast<int>(english.size()), StringTable::Size);
    for (int i = 0; i < size; ++i) {
        const std::string& en = english[static_cast<size_t>(i)];
        const auto it = file.find(i);
        if (it == file.end()) {
            if (!blank(en))
                findings.push_back({Kind::Missing, i, 0, "missing; English " + in_quotes(en)});
            continue;
        }
        const Entry& e = it->second;
        // This is reported in addition to whatever the comparison below finds, because the parsed
        // text is still checked.
        if (!e.unholdable.empty())
            findings.push_back({Kind::Unholdable, i, e.line, e.unholdable});
        if (blank(en)) {
            if (!blank(e.text))
                findings.push_back({Kind::Unexpected, i, e.line, "English leaves this entry empty; the file has " +
                                                                     in_quotes(e.text)});
            continue;
        }
        if (blank(e.text)) {
            findings.push_back({Kind::Missing, i, e.line, "empty; English " + in_quotes(en)});
            continue;
        }
        const std::vector<std::string> want = placeholders_of(en);
        const std::vector<std::string> have = placeholders_of(e.text);
        // Order counts: "%s %d" against "%d %s" differs, although both hold one of each.
        if (want != have)
            findings.push_back({Kind::Placeholders, i, e.line,
                                "place-holders differ: English " + joined(want) + ", the file " + joined(have)});
        const size_t en_len = code_points(en);
        const size_t len = code_points(e.text);
        // Both limits must hold. English 8 with a translation of 21 is flagged; English 12 with 21
        // is not, and neither is any text of 20 or fewer.
        if (len > 2 * en_len && len > 20)
            findings.push_back({Kind::Long, i, e.line,
                                std::to_string(len) + " characters against English " + std::to_string(en_len) +
                                    "; likely to be cut in the window"});
    }
    return findings;
}

} // namespace tessera
