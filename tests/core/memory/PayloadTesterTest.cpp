/*
 * Checks the payload tester against hand-made devices. simulate_uplink gives an outcome per uplink
 * rule: a reason that formats through the string table, plus the memory writes the rule would
 * make. apply_writes puts those writes into a zeroed memory, and simulate_downlink builds a frame
 * per downlink rule from it. parse_payload_hex reads the payload texts and gives no value for text
 * it cannot read.
 */
#include "core/memory/PayloadTester.h"

#include "core/lang/StringTable.h"

#include <gtest/gtest.h>

using namespace tessera;

namespace {

const StringTable& english() {
    // Built once on first use and shared by every test, since the default strings do not change
    // here.
    static const StringTable table = [] {
        StringTable t;
        t.Build_Default_Strings();
        return t;
    }();
    return table;
}

TRuleLoRa rule(const std::string& port, const std::string& start, const std::string& count,
               const std::string& position) {
    TRuleLoRa r;
    r.FPort = port;
    r.FStartBit = start;
    r.FNumBits = count;
    r.FPosBit = position;
    return r;
}

// Takes the rule by value, so a base rule shared by several cases keeps its empty test.
TRuleLoRa tested(TRuleLoRa r, const std::string& start, const std::string& length, bool hex, const std::string& value) {
    r.FStartTest = start;
    r.FLenTest = length;
    r.FHexTest = hex;
    r.FValueTest = value;
    return r;
}

std::vector<uint8_t> bytes(const char* hex) {
    // Dereferences without a check, so only payload texts that parse may be passed.
    return *parse_payload_hex(hex);
}

} // namespace

TEST(PayloadTester, UplinkRulesInOrder) {
    struct Case {
        const char* name;
        TRuleLoRa rule;
        int port;
        const char* payload;
        std::string outcome; // the reason, then each write as "position:HEX"
    };
    // Port 2, copying 2 bytes from byte 1 to memory position 100. With payload 01 02 03 04 it
    // writes 02 03 at 100, and a payload needs at least 1 + 2 = 3 bytes.
    const TRuleLoRa plain = rule("2", "1", "2", "100");
    TRuleLoRa disabled = plain;
    disabled.FEnable = false;
    const Case cases[] = {
        {"no test: copies Number Bytes from Start Byte", plain, 2, "01 02 03 04", "applied 100:0203"},
        {"another port", plain, 3, "01020304", "not applied: the frame came on port 3, the rule takes port 2"},
        {"disabled", disabled, 2, "01020304", "not applied: the rule is disabled"},
        {"payload too short for the copy", plain, 2, "0102", "not applied: the payload has 2 bytes, the rule needs 3"},
        {"hex test passes", tested(plain, "0", "1", true, "01"), 2, "01020304", "applied 100:0203"},
        {"hex test in any case, odd digits read as the compiler does", tested(plain, "2", "2", true, "3aB"), 2,
         "01 02 03 AB", "applied 100:0203"},
        {"hex test fails", tested(plain, "0", "2", true, "0A1B"), 2, "01020304",
         "not applied: bytes 0 to 1 are 0102, the test expects 0A1B"},
        {"text test passes", tested(plain, "3", "2", false, "OK"), 2, "00 01 02 4F 4B", "applied 100:0102"},
        {"text test is case sensitive", tested(plain, "3", "2", false, "ok"), 2, "00 01 02 4F 4B",
         "not applied: bytes 3 to 4 are 4F4B, the test expects 6F6B"},
        {"payload too short for the test", tested(plain, "3", "2", false, "OK"), 2, "00010203",
         "not applied: the payload has 4 bytes, the rule needs 5"},
        {"empty Start Test: no test whatever the rest holds", tested(plain, " ", "9", true, "ZZ"), 2, "010203",
         "applied 100:0203"},
        {"numbers that are not valid", rule("2", "a", "2", "100"), 2, "010203",
         "not applied: a number of the rule is not valid"},
        {"a copy running past the memory is cut at its end", rule("2", "0", "4", "1534"), 2, "01020304",
         "applied 1534:0102"},
    };
    // The expectations fix three rules. "3aB" matches the bytes 03 AB, so an odd digit count gets
    // a leading zero. Text tests compare ASCII bytes, so "OK" is 4F4B and "ok" is 6F6B. A 4-byte
    // copy to 1534 writes 2 bytes, so the memory ends after byte 1535.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDeviceLoRa d;
        d.UpLinkRules = {c.rule};
        const std::vector<UplinkOutcome> out = simulate_uplink(d, c.port, bytes(c.payload));
        ASSERT_EQ(out.size(), 1u);
        std::string text = out[0].reason.format(english());
        for (const MemoryWrite& w : out[0].writes)
            text += ' ' + std::to_string(w.position) + ':' + bytes_hex(w.bytes);
        EXPECT_EQ(text, c.outcome);
        // A rule applies exactly when it writes something.
        EXPECT_EQ(out[0].applies, !out[0].writes.empty());
    }
}

TEST(PayloadTester, DownlinkFramesFromTheMemoryUplinksFilled) {
    TDeviceLoRa d;
    d.UpLinkRules = {rule("1", "0", "3", "10")};
    TRuleLoRa off = rule("5", "0", "1", "10");
    off.FEnable = false;
    d.DownLinkRules = {rule("7", "2", "2", "11"), off, rule("8", "0", "1", "x"), rule("9", "0", "3", "1535")};
    // The uplink on port 1 copies AA BB CC to memory 10 to 12; every other byte stays zero from
    // the {} initialiser.
    LoRaWANMemory memory{};
    apply_writes(simulate_uplink(d, 1, bytes("AABBCC")), memory);
    // Disabled and unreadable rules still give a frame, so the four frames follow the four rules
    // in order.
    const std::vector<DownlinkFrame> frames = simulate_downlink(d, memory);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_TRUE(frames[0].sent);
    EXPECT_EQ(frames[0].port, 7);
    // The port 7 rule reads 2 bytes from memory 11 and puts them at frame byte 2, giving 00 00 BB
    // CC; the bytes before Start Byte stay zero.
    EXPECT_EQ(bytes_hex(frames[0].payload), "0000BBCC");
    EXPECT_EQ(frames[0].reason.format(english()), "sent on port 7");
    EXPECT_FALSE(frames[1].sent);
    EXPECT_EQ(frames[1].reason.format(english()), "not applied: the rule is disabled");
    EXPECT_FALSE(frames[2].sent);
    // Reading 3 bytes from 1535 stops at the memory's end, leaving the one zero byte there.
    EXPECT_EQ(bytes_hex(frames[3].payload), "00");
}

TEST(PayloadTester, PayloadTexts) {
    // A 0x prefix, spaces, dashes and colons are skipped and case is ignored. An empty text is an
    // empty payload rather than a failure, while an odd digit count or a non-hex digit gives no
    // value.
    for (const auto& [text, expected] : {std::pair<const char*, const char*>{"0x01 0a-FF:10", "010AFF10"},
                                         {"", ""},
                                         {"010", nullptr},
                                         {"01 0G", nullptr}}) {
        const std::optional<std::vector<uint8_t>> parsed = parse_payload_hex(text);
        if (expected) {
            ASSERT_TRUE(parsed) << text;
            EXPECT_EQ(bytes_hex(*parsed), expected);
        } else {
            EXPECT_FALSE(parsed) << text;
        }
    }
}
