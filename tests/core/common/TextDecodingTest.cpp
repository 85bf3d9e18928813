/*
 * Checks decode_text_file, which picks UTF-8, UTF-16 LE or UTF-16 BE by a leading byte order mark,
 * else reads the bytes as Windows-1252, and always returns UTF-8. It also checks split_lines,
 * which cuts a text into lines.
 */
#include "core/common/TextDecoding.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessera;

TEST(TextDecoding, ByteOrderMarkSelectsEncodingElseWindows1252) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string bytes;
        const char* utf8;
    };
    // A broken UTF-8 sequence becomes replacement characters, so an unfinished three-byte sequence
    // at the end gives two. In UTF-16 a lone surrogate gives one replacement and a trailing odd
    // byte is dropped.
    const Case cases[] = {
        {"UTF-8 with mark",
         "\xEF\xBB\xBFGr\xC3\xB6\xC3\x9F"
         "e \xE2\x82\xAC",
         "Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x82\xAC"},
        {"UTF-8 broken sequence",
         "\xEF\xBB\xBF"
         "a\xC3(b\xE2\x82",
         "a\xEF\xBF\xBD(b\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"UTF-16 LE",
         "\xFF\xFE"
         "A\0\xF6\0\xAC\x20"s,
         "A\xC3\xB6\xE2\x82\xAC"},
        {"UTF-16 BE",
         "\xFE\xFF"
         "\0A\0\xF6\x20\xAC"s,
         "A\xC3\xB6\xE2\x82\xAC"},
        {"UTF-16 surrogate pair",
         "\xFF\xFE"
         "\x3D\xD8\x00\xDE"s,
         "\xF0\x9F\x98\x80"},
        {"UTF-16 lone surrogate, odd byte",
         "\xFF\xFE"
         "\x3D\xD8"
         "A\0"
         "B"s,
         "\xEF\xBF\xBD"
         "A"},
        // 0x80-0x9F are not Latin-1: euro, quotes, dashes, and the undefined bytes as C1 controls.
        {"Windows-1252", "\x80\x93\x96\x9F\x81\xB6\xE9\xFF",
         "\xE2\x82\xAC\xE2\x80\x9C\xE2\x80\x93\xC5\xB8\xC2\x81"
         "\xC2\xB6\xC3\xA9\xC3\xBF"},
        {"no mark, plain ASCII", "STR1 = a", "STR1 = a"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_text_file(c.bytes), c.utf8);
    }
}

TEST(TextDecoding, SplitsAtCrLfLfAndCr) {
    // CR LF, LF and CR each end one line, so "\r\r" leaves an empty line between d and e, while a
    // final break adds no line and a lone "\r\n" gives one empty line.
    const auto lines = split_lines("a\r\nb\nc\rd\r\re\n");
    const std::vector<std::string_view> expected{"a", "b", "c", "d", "", "e"};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(split_lines("").empty());
    EXPECT_EQ(split_lines("\r\n").size(), 1u);
}
