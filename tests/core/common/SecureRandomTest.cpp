/*
 * Checks random_hex, which turns bytes from a RandomSource into upper-case hex digits with one
 * fill call per key. A counting source shows which bytes were used, and the operating-system
 * source is checked for length, digits and distinct keys.
 */
#include "core/common/SecureRandom.h"

#include <gtest/gtest.h>

#include <set>

using namespace tessera;

namespace {

// Counts up from a start byte, so the digits show which bytes were asked for and in what order.
class CountingSource : public RandomSource {
public:
    void fill(std::span<uint8_t> bytes) override {
        for (uint8_t& b : bytes)
            b = next_++;
        ++calls;
    }
    int calls = 0;

private:
    // Starting at 0xF0, the first 16 bytes run up to 0xFF and the uint8_t then wraps to 0x00.
    uint8_t next_ = 0xF0;
};

bool all_hex(const std::string& text) {
    return text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

} // namespace

TEST(SecureRandom, HexDigitsComeFromTheSource) {
    CountingSource source;
    // 32 digits take 16 bytes and the next 8 digits take 4 more, continuing from the wrap.
    EXPECT_EQ(random_hex(source, 32), "F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF");
    EXPECT_EQ(random_hex(source, 8), "00010203");
    EXPECT_EQ(source.calls, 2);
}

TEST(SecureRandom, OsSourceGivesDistinctKeys) {
    std::set<std::string> keys;
    for (int i = 0; i < 8; ++i) {
        const std::string key = random_hex(os_random_source(), 32);
        EXPECT_EQ(key.size(), 32u);
        EXPECT_TRUE(all_hex(key)) << key;
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), 8u);
}
