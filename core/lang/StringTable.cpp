/*
 * Holds the program's texts by index and reads and writes them as language files. A table starts
 * from the built-in English texts, and a language file's lines, parsed by parse_lng_line, replace
 * only the entries they name, with later lines winning. lng_file_text writes the table back in a
 * form parse_lng_line reads unchanged. format_text fills "%d"/"%s" place-holders with the given
 * texts in order.
 */
#include "core/lang/StringTable.h"

#include "core/common/AtomicFile.h"
#include "core/common/Error.h"
#include "core/common/Text.h"
#include "core/common/WholeNumber.h"
#include "core/lang/DefaultStrings.h"
#include "core/common/TextDecoding.h"

#include <stdexcept>
#include <system_error>

namespace tessera {
namespace {

constexpr std::string_view Pilcrow = "\xC2\xB6"; // U+00B6 in UTF-8
constexpr std::string_view Comment_Mark = "/#/";
constexpr std::string_view Utf8_Bom = "\xEF\xBB\xBF";

// Length of the UTF-8 sequence that ends `text`, so that "the character before" means a character, not a byte.
size_t last_char_length(std::string_view text) {
    size_t n = 1;
    // Walks back over at most three continuation bytes, never past the start; for example, "1"
    // followed by a two-byte character gives 2.
    while (n < text.size() && n < 4 && (static_cast<unsigned char>(text[text.size() - n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

void append_args(std::string& out, std::string_view pattern, auto begin, auto end) {
    out.reserve(pattern.size());
    size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 'd' || pattern[i + 1] == 's') &&
            begin != end) {
            out += *begin++;
            i += 2;
        } else {
            out += pattern[i++];
        }
    }
}

} // namespace

bool parse_lng_line(std::string_view raw, int& index, std::string& value) {
    const std::string_view line = trim_view(raw);
    if (line.substr(0, 3) != "STR")
        return false;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq <= 3)
        return false;
    // The character just before "=" is always dropped: "STR12=Text" addresses entry 1.
    std::string_view index_part = line.substr(3, eq - 3);
    index_part.remove_suffix(last_char_length(index_part));
    index_part = trim_view(index_part);
    if (index_part.empty())
        return false;
    index = read_whole_number(index_part, -1);
    if (index < 0 || index >= StringTable::Size)
        return false;

    std::string_view text = trim_view(line.substr(eq + 1));
    // A blank value, or one that is all comment, counts as no line, so the entry keeps its earlier
    // text; only a lone pilcrow sets an entry empty.
    if (text.empty())
        return false;
    if (const size_t mark = text.find(Comment_Mark); mark != std::string_view::npos) {
        text = trim_view(text.substr(0, mark));
        if (text.empty())
            return false;
    }
    // One leading pilcrow opens the text and the next one closes it, so blanks between them
    // survive the trim: "¶ a ¶" gives " a ".
    if (text.substr(0, Pilcrow.size()) == Pilcrow)
        text.remove_prefix(Pilcrow.size());
    if (const size_t end = text.find(Pilcrow); end != std::string_view::npos)
        text = text.substr(0, end);
    value.assign(text);
    return true;
}

void StringTable::Build_Default_Strings() {
    // Every index first gets the filler, and then the built-in texts overwrite theirs.
    entries_.assign(Size, Filler_Text);
    for (const DefaultString& d : default_strings())
        entries_[static_cast<size_t>(d.index)] = d.text;
}

void StringTable::Read_Lng_File(const std::filesystem::path& file) {
    std::string bytes;
    try {
        bytes = read_file_bytes(file);
    } catch (const Error&) {
        return; // unreadable: the table keeps what it holds, without a message
    }
    apply_lng_bytes(bytes);
}

void StringTable::apply_lng_bytes(std::string_view bytes) {
    // A table that was never built gets the defaults first. Entries the file does not name keep
    // whatever they held before.
    if (entries_.size() != Size)
        Build_Default_Strings();
    LngEntries entries = read_lng_entries(bytes);
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries.present[i])
            entries_[i] = std::move(entries.text[i]);
}

LngEntries read_lng_entries(std::string_view bytes) {
    LngEntries entries{std::vector<std::string>(StringTable::Size), std::vector<bool>(StringTable::Size, false)};
    const std::string text = decode_text_file(bytes);
    int index = 0;
    std::string value;
    for (const std::string_view line : split_lines(text))
        if (parse_lng_line(line, index, value)) {
            entries.text[static_cast<size_t>(index)] = value;
            entries.present[static_cast<size_t>(index)] = true;
        }
    return entries;
}

const std::string& StringTable::text(int index) const {
    // An index outside the table gives a reference to one static empty string instead of throwing,
    // unlike set.
    static const std::string empty;
    if (index < 0 || static_cast<size_t>(index) >= entries_.size())
        return empty;
    return entries_[static_cast<size_t>(index)];
}

void StringTable::set(int index, std::string value) {
    if (index < 0 || static_cast<size_t>(index) >= entries_.size())
        throw std::out_of_range("string table index " + std::to_string(index) + " outside the table");
    entries_[static_cast<size_t>(index)] = std::move(value);
}

void Load_Language(StringTable& table, const LanguageFolders& folders, std::string& language) {
    // The table is rebuilt first so that no text of an earlier language remains. When the named
    // file is in neither folder, `language` becomes "English" and English.lng, if found, is read
    // over the built-in texts.
    table.Build_Default_Strings();
    if (const std::filesystem::path file = folders.find(language + ".lng"); !file.empty()) {
        table.Read_Lng_File(file);
        return;
    }
    language = "English";
    if (const std::filesystem::path english = folders.find("English.lng"); !english.empty())
        table.Read_Lng_File(english);
}

std::string lng_file_text(const StringTable& table) {
    std::string out(Utf8_Bom);
    out.reserve(table.size() * 24);
    for (int i = 0; i < table.size(); ++i) {
        const std::string& text = table.text(i);
        // A text that parse_lng_line could not read back whole is refused with an Error instead of
        // being written.
        if (text.find_first_of("\r\n") != std::string::npos || text.find(Pilcrow) != std::string::npos ||
            text.find(Comment_Mark) != std::string::npos)
            throw Error("String table entry " + std::to_string(i) +
                        " holds a line break, a pilcrow or \"/#/\" and cannot be written to a language file");
        out += "STR";
        out += std::to_string(i);
        // The blank before "=" is the character parse_lng_line drops, so "STR12 = " reads back as
        // entry 12.
        out += " = ";
        // An empty text is written as a lone pilcrow, and a text with outer blanks goes between
        // two pilcrows; these are the forms parse_lng_line turns back into the same texts.
        if (text.empty()) {
            out += Pilcrow;
        } else if (trim_view(text).size() != text.size()) {
            out += Pilcrow;
            out += text;
            out += Pilcrow;
        } else {
            out += text;
        }
        out += '\n';
    }
    return out;
}

std::string format_text(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    append_args(out, pattern, args.begin(), args.end());
    return out;
}

std::string format_text(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    append_args(out, pattern, args.begin(), args.end());
    return out;
}

} // namespace tessera
