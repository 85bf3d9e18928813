#pragma once

#include "core/lang/LanguageFolders.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// The program's one indexed list of display texts (UTF-8). Created empty; Build_Default_Strings fills all
// 5600 entries with the built-in English texts, Read_Lng_File applies a language file on top.
class StringTable {
public:
    static constexpr int Size = 5600;

    void Build_Default_Strings();
    // Applies a language file's lines; a file that cannot be read leaves the table unchanged. An empty table is
    // given the defaults first, since a file only replaces entries.
    void Read_Lng_File(const std::filesystem::path& file);
    // The rules of Read_Lng_File applied to a file's bytes already in memory.
    void apply_lng_bytes(std::string_view bytes);

    // Entry `index`; an index outside the table (or an empty table) gives an empty text.
    const std::string& text(int index) const;
    const std::string& operator[](int index) const { return text(index); }
    // Throws std::out_of_range for an index outside the table.
    void set(int index, std::string value);
    int size() const { return static_cast<int>(entries_.size()); }

private:
    std::vector<std::string> entries_;
};

// One language-file line as Read_Lng_File reads it: the entry it sets and its text, or false when the line is
// skipped.
bool parse_lng_line(std::string_view line, int& index, std::string& value);

// The entries a language file sets, read by the rules of Read_Lng_File: entry i holds its text, or is absent.
struct LngEntries {
    std::vector<std::string> text;
    std::vector<bool> present;
};
LngEntries read_lng_entries(std::string_view bytes);

// Build_Default_Strings, then <language>.lng from the language folders; when no folder has that file, `language`
// becomes "English" and English.lng is applied when one exists.
void Load_Language(StringTable& table, const LanguageFolders& folders, std::string& language);

// The table as a complete language file: UTF-8 with a byte-order mark, one line "STR<index> = <text>" per entry
// in index order; a text with a leading or trailing blank is written between pilcrows, an empty text as a lone
// pilcrow, so that Read_Lng_File gives the same table back. Throws Error for a text no language file can carry
// (a line break, a pilcrow or the comment mark "/#/" inside it).
std::string lng_file_text(const StringTable& table);

// Replaces each "%d" or "%s" of `pattern`, in order, by the next argument.
std::string format_text(std::string_view pattern, std::initializer_list<std::string_view> args);
std::string format_text(std::string_view pattern, const std::vector<std::string>& args);

} // namespace tessera
