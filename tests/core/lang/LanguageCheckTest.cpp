/*
 * Checks check_language_file, which reads the bytes of a language file against the English texts
 * and reports findings by kind. Each case builds a file with a UTF-8 mark and STR lines, then
 * compares only the list of kinds, in order.
 */
#include "core/lang/LanguageCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessera;
using Kind = LanguageFinding::Kind;

namespace {

const std::string Bom = "\xEF\xBB\xBF";

// Only the kind of each finding is kept, so messages and line numbers are not compared.
std::vector<Kind> kinds_of(const std::string& bytes, const std::vector<std::string>& english) {
    std::vector<Kind> kinds;
    for (const LanguageFinding& f : check_language_file(bytes, english))
        kinds.push_back(f.kind);
    return kinds;
}

// `n` characters of two bytes each.
std::string umlauts(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "\xC3\xA4";
    return s;
}

} // namespace

// The rules where the file format makes the difference between a fault and a sound line.
TEST(LanguageCheck, FindingsFollowTheReadersRules) {
    // Entry 0 has two placeholders to keep in order, entry 1 is a single blank, and entry 2 is
    // plain text.
    const std::vector<std::string> english{"Step %d of %s", " ", "Cancel"};
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Kind> kinds;
    };
    // Where STR0 appears twice, the second line, which has both placeholders, replaces the first,
    // so no finding is reported. A U+2028 inside a text is a kind of its own, Unholdable. A text
    // of only a pilcrow, or only a /#/ note, counts as Missing.
    const Case cases[] = {
        {"sound file", Bom + "STR0 = Schritt %d von %s\nSTR1 = \xC2\xB6 \xC2\xB6\nSTR2 = Abbrechen\xC2\xB6\n", {}},
        {"later line wins", Bom + "STR0 = Schritt %d\nSTR0 = Schritt %d von %s\nSTR2 = Abbrechen\n", {}},
        {"place-holders swapped", Bom + "STR0 = %s: Schritt %d\nSTR2 = Abbrechen\n", {Kind::Placeholders}},
        {"CR is the file's own line end", Bom + "STR0 = Schritt %d von %s\rSTR2 = Abbrechen\r", {}},
        {"Unicode line separator", Bom + "STR0 = Schritt %d\xE2\x80\xA8von %s\nSTR2 = Abbrechen\n",
         {Kind::Unholdable}},
        {"pilcrow-only text is empty", Bom + "STR0 = Schritt %d von %s\nSTR2 = \xC2\xB6\n", {Kind::Missing}},
        {"comment-only line is skipped", Bom + "STR0 = Schritt %d von %s\nSTR2 = /#/ todo\n", {Kind::Missing}},
        // Lengths count characters, not bytes: 20 umlauts stay under the limit, 21 go over it.
        {"20 characters", Bom + "STR0 = Schritt %d von %s\nSTR2 = " + umlauts(20) + "\n", {}},
        {"21 characters", Bom + "STR0 = Schritt %d von %s\nSTR2 = " + umlauts(21) + "\n", {Kind::Long}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kinds_of(c.bytes, english), c.kinds);
    }
}
