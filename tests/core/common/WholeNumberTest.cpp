/*
 * Checks read_whole_number and read_whole_number64, which read leading spaces, an optional sign
 * and a $, 0x, x or X hex prefix followed by digits, and return the given fallback for any other
 * text or a value out of range. Split_IP_Address and Conv_IP_Address read dotted four-part
 * addresses.
 */
#include "core/common/IpAddress.h"
#include "core/common/WholeNumber.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tessera;

TEST(WholeNumber, AcceptsAndRejectsPerTheReadingRules) {
    // No case text reads as -777, so any rejection shows up as this value.
    constexpr int32_t NaN = -777;
    // Only spaces may lead, so a TAB or a trailing blank rejects the text. The sign goes before
    // the prefix. 2147483648 and $80000000 overflow int32 while -2147483648 fits, and any number
    // of leading zeros is fine as long as the value fits.
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"12", 12},          {"   12", 12},        {"+12", 12},         {"-12", -12},       {"$0C", 12},
        {"0x0c", 12},        {"x0C", 12},          {"X0c", 12},         {"0X0C", 12},       {"-$0C", -12},
        {"0012", 12},        {"0", 0},             {"12 ", NaN},        {"12.0", NaN},      {"", NaN},
        {"   ", NaN},        {"$", NaN},           {"0x", NaN},         {"+", NaN},         {"\t12", NaN},
        {"1 2", NaN},        {"++1", NaN},         {"$G", NaN},         {"2147483647", 2147483647},
        {"2147483648", NaN}, {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"-2147483649", NaN}, {"$7FFFFFFF", 2147483647}, {"$80000000", NaN}, {"12a", NaN},
        {"999999999", 999999999}, {"1000000000", 1000000000}, {"4294967296", NaN}, {"12345678x", NaN},
        {"0000000000000000000012", 12}, {"99999999999999999999", NaN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_whole_number(c.text, NaN), c.expected);
        // The C string and string_view overloads must give the same result for every case.
        EXPECT_EQ(read_whole_number(std::string_view(c.text), NaN), c.expected);
    }
}

TEST(WholeNumber, SixtyFourBitRange) {
    // Texts of an XML value (NUL-terminated) and of a string view are read alike.
    for (const char* text : {"0", "12", "999999999", "0012", "12 ", "", "-3", "$1F", "123456789x"})
        EXPECT_EQ(read_whole_number64(text, -9), read_whole_number64(std::string_view(text), -9)) << text;
    EXPECT_EQ(read_whole_number64("4294967295", -1), 4294967295LL);
    EXPECT_EQ(read_whole_number64("9223372036854775807", -1), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(read_whole_number64("-9223372036854775808", 0), std::numeric_limits<int64_t>::min());
    // One past the int64 maximum falls back rather than wrapping.
    EXPECT_EQ(read_whole_number64("9223372036854775808", -1), -1);
    // Read as 64 bits, $FFFFFFFF is the positive 4294967295.
    EXPECT_EQ(read_whole_number64("$FFFFFFFF", -1), 4294967295LL);
    EXPECT_EQ(read_whole_number64("1 ", -5), -5);
    EXPECT_EQ(read_whole_number64("999999999999999999", -1), 999999999999999999LL);
    EXPECT_EQ(read_whole_number64("18446744073709551616", -1), -1);
    EXPECT_EQ(read_whole_number64("$10000000000000000", -1), -1);
}

TEST(IpAddress, SplitTrimsEveryPartAndNeedsFourNumbersInRange) {
    const struct {
        const char* text;
        bool valid;
        std::array<std::string, 4> parts;
    } cases[] = {
        {" 192 . 168 . 2 . 205 ", true, {"192", "168", "2", "205"}},
        {"192.168.2.205", true, {"192", "168", "2", "205"}},
        {"192.168.2", false, {"192", "168", "", ""}},
        {"192.168.2.205.7", false, {"192", "168", "2", "205.7"}},
        {"192.168.2.256", false, {"192", "168", "2", "256"}},
        {"$C0.0xA8.2.205", true, {"$C0", "0xA8", "2", "205"}},
        {"", false, {"", "", "", ""}},
        {"a.b.c.d", false, {"a", "b", "c", "d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Parts start as "x" to show that all four are written, empty when fewer numbers are
        // given, and that a fifth part stays joined to the fourth as "205.7".
        std::array<std::string, 4> parts{"x", "x", "x", "x"};
        EXPECT_EQ(Split_IP_Address(c.text, parts), c.valid);
        EXPECT_EQ(parts, c.parts);
    }
}

TEST(IpAddress, ConvertWritesEveryByteAndFlagsErrors) {
    const struct {
        const char* text;
        bool error;
        std::array<uint8_t, 4> bytes;
    } cases[] = {
        {"192.168.2.205", false, {192, 168, 2, 205}},
        {"192.168.2", true, {192, 168, 0, 2}},
        {"10.0.0.1 ", true, {10, 0, 0, 0}},
        {"$C0.0xA8.$02.0xCD", false, {192, 168, 2, 205}},
        {" 10.0.0.1", false, {10, 0, 0, 1}}, // leading blanks are allowed by the number reader
        {"1.2.3.4.5", true, {1, 2, 3, 0}},
        {"300.1.1.1", true, {0, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Bytes start at 9 to show which ones are written. A part that fails, such as "300", "4.5"
        // or "1 " with its trailing blank, leaves a 0 and sets the error result.
        std::array<uint8_t, 4> bytes{9, 9, 9, 9};
        EXPECT_EQ(Conv_IP_Address(c.text, bytes), c.error);
        EXPECT_EQ(bytes, c.bytes);
    }
    std::array<uint8_t, 4> untouched{1, 2, 3, 4};
    // An empty text reports an error without writing any byte.
    EXPECT_TRUE(Conv_IP_Address("", untouched));
    EXPECT_EQ(untouched, (std::array<uint8_t, 4>{1, 2, 3, 4}));
}
