/*
 * Checks the conversion helpers of the LoRaWAN records: DataRate_Code maps an RX2 data rate text
 * to a code for an RF band, and Pad_Hex, Hex_Text_To_Field and Hex_To_Bytes copy hex text into
 * fixed byte fields in either order. Append_Test_Bytes builds a rule's test bytes.
 */
#include "core/compiler/LoRaWAN_Records.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace tessera;

namespace {
template <size_t N> std::vector<uint8_t> v(const std::array<uint8_t, N>& a) {
    return {a.begin(), a.end()};
}
} // namespace

TEST(DataRateCode, CodesPerBandAndDefaults) {
    struct Case {
        const char* text;
        int32_t band;
        uint8_t fallback;
        uint8_t expected;
    };
    // Matching ignores case and surrounding blanks or tabs but not an inner blank. A rate the band
    // does not list gives the fallback, and band 9 maps like band 0, so SF7BW250 gives 6 there
    // too.
    const Case cases[] = {
        {"sf9bw125 ", 0, 99, 3},     {"SF12BW125", 0, 99, 0}, {"SF7BW250", 0, 99, 6},  {"SF7BW250", 2, 7, 7},
        {"SF7BW125", 3, 99, 5},      {"SF12BW500", 1, 99, 8}, {"SF7BW500", 1, 99, 13}, {"SF12BW125", 1, 4, 4},
        {"SF12BW500", 0, 4, 4},      {"SF7BW250", 9, 99, 6},  {"", 0, 2, 2},           {"SF9 BW125", 0, 1, 1},
        {"\tsf10bw500\t", 1, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " band " + std::to_string(c.band));
        EXPECT_EQ(DataRate_Code(c.text, c.band, c.fallback), c.expected);
    }
}

TEST(HexConversion, PaddingAndByteOrders) {
    // Pads on the left with 0 up to the width and leaves longer text unchanged.
    EXPECT_EQ(Pad_Hex("1C0530", 16), "00000000001C0530");
    EXPECT_EQ(Pad_Hex("0004A30B001C0530FF", 16), "0004A30B001C0530FF");
    EXPECT_EQ(Pad_Hex("", 8), "00000000");

    struct Case {
        const char* text;
        size_t size;
        bool reversed;
        std::vector<uint8_t> expected;
    };
    // Text is trimmed, zero-padded on the left and cut to twice the field size from the left, so
    // FFEE is dropped and ABC in four bytes becomes 00000ABC. Each pair that is not hexadecimal
    // becomes 0 on its own.
    const Case cases[] = {
        {"0004A30B001C0530", 8, true, {0x30, 0x05, 0x1C, 0x00, 0x0B, 0xA3, 0x04, 0x00}},
        {"1C0530", 8, true, {0x30, 0x05, 0x1C, 0, 0, 0, 0, 0}},
        {" 0004A30B001C0530 ", 8, true, {0x30, 0x05, 0x1C, 0x00, 0x0B, 0xA3, 0x04, 0x00}},
        {"\t26011bda\r\n", 4, true, {0xDA, 0x1B, 0x01, 0x26}},
        {"0004A30B001C0530FFEE", 8, true, {0x30, 0x05, 0x1C, 0x00, 0x0B, 0xA3, 0x04, 0x00}},
        {"00112233445566778899AABBCCDDEEFF",
         16,
         false,
         {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
        {"ABC", 4, false, {0x00, 0x00, 0x0A, 0xBC}},
        {"G1x2", 2, false, {0x00, 0x00}},
        {"1 23", 2, false, {0x00, 0x23}},
        {"é1", 2, false, {0x00, 0x00}},
        {"", 4, true, {0, 0, 0, 0}},
        // Of the right length but not hexadecimal throughout: the bad pair alone becomes 0.
        {"0102G304", 4, false, {0x01, 0x02, 0x00, 0x04}},
        {"0102G304", 4, true, {0x04, 0x00, 0x02, 0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Prefilled with 0x77 so any byte the call leaves unwritten shows.
        std::vector<uint8_t> field(c.size, 0x77);
        Hex_Text_To_Field(c.text, field, c.reversed);
        EXPECT_EQ(field, c.expected);
    }
}

TEST(HexConversion, PairsOfAnUnpaddedText) {
    std::array<uint8_t, 3> field{9, 9, 9};
    // Without padding, pairs are taken from the left, so the lone C becomes 0x0C. Bytes past the
    // text stay as they were, and the reversed form fills from the end.
    Hex_To_Bytes("ABC", field);
    EXPECT_EQ(v(field), (std::vector<uint8_t>{0xAB, 0x0C, 9}));
    field = {9, 9, 9};
    Hex_To_Bytes_Reversed("A1B2", field);
    EXPECT_EQ(v(field), (std::vector<uint8_t>{9, 0xB2, 0xA1}));
}

TEST(TestBytes, HexPairsOrOneBytePerCharacter) {
    struct Case {
        const char* value;
        bool hex;
        std::vector<uint8_t> expected;
    };
    // Non-hex values give one byte per character, the low eight bits of its code point: é is
    // U+00E9 and € is U+20AC. Hex values are paired by character, so éé gives a single 0.
    const Case cases[] = {
        {"ABC", true, {0x0A, 0xBC}},
        {"ABC", false, {0x41, 0x42, 0x43}},
        {"", true, {}},
        {"", false, {}},
        {"0a0B", true, {0x0A, 0x0B}},
        {"zz", true, {0x00}},
        {"é€", false, {0xE9, 0xAC}},
        {"0AG1", true, {0x0A, 0x00}},
        {"éé", true, {0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The leading 0xEE shows that bytes are appended after existing content; the return value
        // is the count added.
        std::vector<uint8_t> out{0xEE};
        EXPECT_EQ(Append_Test_Bytes(c.value, c.hex, out), c.expected.size());
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + 1, out.end()), c.expected);
    }
}
