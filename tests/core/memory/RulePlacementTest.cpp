/*
 * Tests rule placement and rule profiles. place_rules takes a source device's uplink and downlink
 * rules and the list indices of target devices. It returns either a block per target, with the
 * copied rules at their new positions, or a refusal message and no blocks. apply_placement writes
 * such blocks into a device list, which the placed cases then run through Check_Data and
 * LoRaWAN_Warnings. relative_rules, write_rule_profile, parse_csv and read_rule_profile carry a
 * device's rules to a CSV file and back.
 */
#include "core/memory/RulePlacement.h"

#include "core/lorawan/LoRaWAN_Check.h"
#include "core/lorawan/LoRaWAN_Warnings.h"
#include "core/memory/RuleProfile.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace tessera;

namespace tessera {
// Lets gtest print a refusal as its message number followed by each argument, so a failed
// comparison shows what differs.
void PrintTo(const TableMessage& m, std::ostream* os) {
    *os << m.message;
    for (const std::string& a : m.args)
        *os << " '" << a << "'";
}
} // namespace tessera

namespace {

using Spans = std::vector<std::pair<int, int>>; // Position Byte, Number Bytes

TRuleLoRa rule(int position, int count, bool enabled = true) {
    // Every rule is on port 2 and copies from byte 0, so cases differ by position and count alone.
    TRuleLoRa r;
    r.FEnable = enabled;
    r.FPort = "2";
    r.FStartBit = "0";
    r.FNumBits = std::to_string(count);
    r.FPosBit = std::to_string(position);
    return r;
}

std::vector<TRuleLoRa> rules(const Spans& spans) {
    std::vector<TRuleLoRa> out;
    for (const auto& [p, n] : spans)
        out.push_back(rule(p, n));
    return out;
}

struct Dev {
    Spans up;
    Spans down;
    bool enabled = true;
};

// Devices with valid identities, in list order.
LoRaWANDeviceList make_list(const std::vector<Dev>& devices) {
    // Each device gets an EUI and an address made from its index, so no two devices share them.
    LoRaWANDeviceList list;
    for (size_t i = 0; i < devices.size(); ++i) {
        TDeviceLoRa& d = list[static_cast<int>(i)];
        d.FEnable = devices[i].enabled;
        char eui[32];
        std::snprintf(eui, sizeof eui, "70B3D57ED000%04zX", i);
        d.FDeviceEUI = eui;
        d.FJoinEUI = "70B3D57ED0000000";
        d.FActMethod = Act_Meth_OTAA;
        d.FAppKey = std::string(32, 'A');
        char address[32];
        std::snprintf(address, sizeof address, "2601%04zX", i);
        d.FDevAdd = address;
        d.FDiagTimeOut = "0";
        d.UpLinkRules = rules(devices[i].up);
        d.DownLinkRules = rules(devices[i].down);
    }
    return list;
}

// A device's blocks as first and last byte, uplink then downlink; -1 where it has none.
struct Blocks {
    int device; // from 1
    int up_first, up_last, down_first, down_last;
    bool operator==(const Blocks&) const = default;
    friend void PrintTo(const Blocks& b, std::ostream* os) {
        *os << b.device << ": " << b.up_first << '-' << b.up_last << ", " << b.down_first << '-' << b.down_last;
    }
};

std::vector<Blocks> blocks_of(const Placement& p) {
    // An empty side of a block becomes -1 at both ends, so a case can state a device without
    // downlinks.
    std::vector<Blocks> out;
    for (const DeviceBlock& b : p.devices)
        out.push_back({b.device + 1, b.uplink.has_bytes() ? b.uplink.first : -1,
                       b.uplink.has_bytes() ? b.uplink.last : -1, b.downlink.has_bytes() ? b.downlink.first : -1,
                       b.downlink.has_bytes() ? b.downlink.last : -1});
    return out;
}

std::vector<int> positions(const std::vector<TRuleLoRa>& list) {
    std::vector<int> out;
    for (const TRuleLoRa& r : list)
        out.push_back(std::stoi(r.FPosBit));
    return out;
}

// source and targets are list indices, while blocks and refusal arguments count devices from 1.
struct Case {
    const char* name;
    std::vector<Dev> devices;
    int source; // list index
    std::vector<int> targets;
    PlacementOptions options;
    std::vector<Blocks> blocks;     // when placed
    std::optional<TableMessage> refusal; // when refused
};

} // namespace

// Case one: device 1 uses uplink bytes 0-5 and downlink 100-101, and device 2 uses uplink 6-15.
// With no options each kind starts after its own last used byte. Devices 3 and 4 get uplink 16-21
// and 22-27 and downlink 102-103 and 104-105, striding by the 6 and 2 bytes each block spans.
TEST(RulePlacement, PlacesBlocksOrRefusesTheWholeCopy) {
    // Case two: the source's rules run from 0 to 13 with the downlink right behind the uplink, so
    // both move together by 14. Device 2 gets 14-23 and 24-27, and device 3 starts at 28. The gap
    // case likewise moves 0-7 as a whole, keeping bytes 2-5 empty.
    const Case cases[] = {
        {"after the last used byte of each kind",
         {{{{0, 4}, {4, 2}}, {{100, 2}}}, {{{6, 10}}, {}}, {}, {}},
         0, {2, 3}, {}, {{3, 16, 21, 102, 103}, {4, 22, 27, 104, 105}}, {}},
        {"downlink behind uplink keeps clear of the next uplink block",
         {{{{0, 10}}, {{10, 4}}}, {}, {}},
         0, {1, 2}, {}, {{2, 14, 23, 24, 27}, {3, 28, 37, 38, 41}}, {}},
        {"a source whose rules have gaps keeps them",
         {{{{0, 2}, {6, 2}}, {}}, {}, {}},
         0, {1, 2}, {}, {{2, 8, 15, -1, -1}, {3, 16, 23, -1, -1}}, {}},
        {"given start and stride move all rules together",
         {{{{0, 4}}, {{8, 2}}}, {}, {}},
         0, {1, 2}, {200, 16, false}, {{2, 200, 203, 208, 209}, {3, 216, 219, 224, 225}}, {}},
        {"a start alone strides by the span of the rules",
         {{{{0, 4}}, {{8, 2}}}, {}, {}},
         0, {1, 2}, {100, std::nullopt, false}, {{2, 100, 103, 108, 109}, {3, 110, 113, 118, 119}}, {}},
        {"a stride alone starts after the last used byte",
         {{{{0, 4}}, {{8, 2}}}, {}, {}},
         0, {1, 2}, {std::nullopt, 20, false}, {{2, 10, 13, 18, 19}, {3, 30, 33, 38, 39}}, {}},
        {"a block that does not fit",
         {{{{0, 600}}, {}}, {}, {}, {}},
         0, {1, 2, 3}, {}, {}, TableMessage{Msg_Place_Past_End, {"3", "600", "1200", "1536"}}},
        {"a start too close to the end",
         {{{{0, 40}}, {}}, {}},
         0, {1}, {1500, std::nullopt, false}, {}, TableMessage{Msg_Place_Past_End, {"2", "40", "1500", "1536"}}},
        {"a collision with a device outside the list",
         {{{{0, 8}}, {}}, {}, {}, {{{300, 4}}, {}}},
         0, {1, 2}, {292, 8, false}, {}, TableMessage{Msg_Place_Collision, {"3", "1", "300", "307", "4", "1"}}},
        {"a disabled device outside the list writes nothing",
         {{{{0, 8}}, {}}, {}, {}, {{{300, 4}}, {}, false}},
         0, {1, 2}, {292, 8, false}, {{2, 292, 299, -1, -1}, {3, 300, 307, -1, -1}}, {}},
        {"copies that overlap each other",
         {{{{0, 8}}, {}}, {}, {}},
         0, {1, 2}, {100, 4, false}, {}, TableMessage{Msg_Place_Collision, {"2", "1", "100", "107", "3", "1"}}},
        {"downlinks reading the same bytes are no collision",
         {{{}, {{0, 8}}}, {}, {}},
         0, {1, 2}, {0, 0, false}, {{2, -1, -1, 0, 7}, {3, -1, -1, 0, 7}}, {}},
        {"replace frees the target's own bytes",
         {{{{0, 4}}, {}}, {{{4, 4}}, {}}},
         0, {1}, {}, {{2, 4, 7, -1, -1}}, {}},
        {"keep places the copies after the target's rules",
         {{{{0, 4}}, {}}, {{{4, 4}}, {}}},
         0, {1}, {std::nullopt, std::nullopt, true}, {{2, 8, 11, -1, -1}}, {}},
        {"the source among the targets",
         {{{{0, 4}}, {}}, {}},
         0, {1, 0}, {}, {}, TableMessage{Msg_Place_Source_Target, {"1"}}},
        {"no rules to copy",
         {{}, {}},
         0, {1}, {}, {}, TableMessage{Msg_Place_No_Rules, {}}},
    };
    // Options are start, stride and keep. Start 200 and stride 16 give 200 and 216. Start 100
    // alone strides by the 0-9 span, 10. Stride 20 alone starts at 10, after the last used byte 9.
    // A 600-byte block for devices 2, 3 and 4 puts device 3 at 1200-1799, past 1535, so the whole
    // copy is refused though device 2 fits.
    for (const Case& c : cases) {
        // With start 292 and stride 8, device 3 lands on 300-307, over device 4's 300-303, unless
        // device 4 is disabled. Stride 4 overlaps 100-107 with 104-111, while two downlinks at 0-7
        // are accepted.
        SCOPED_TRACE(c.name);
        // Without keep, the target's own 4-7 is freed and the copy lands there; with keep it stays
        // and the copy goes to 8-11.
        const LoRaWANDeviceList list = make_list(c.devices);
        const TDeviceLoRa& src = list[c.source];
        const Placement p = place_rules(list, {src.UpLinkRules, src.DownLinkRules}, c.targets, c.options, c.source);
        EXPECT_EQ(p.refusal, c.refusal);
        EXPECT_EQ(blocks_of(p), c.blocks);
        if (p.refusal)
            continue;
        // Placed copies are what OK accepts, without an overlap warning.
        LoRaWANDeviceList after = list;
        // apply_placement changes the list it is given, hence the copy.
        apply_placement(after, p);
        EXPECT_EQ(Check_Data(after, true), std::nullopt);
        for (const RowWarning& w : LoRaWAN_Warnings(after, true))
            EXPECT_NE(w.message, Msg_Uplink_Overlap) << w.args[0] << ' ' << w.args[1];
    }
}

TEST(RulePlacement, CopiesKeepTheLayoutOfTheSourceAndKeepOrReplaceTheTargetsRules) {
    // Device 1 uses uplink 10-11 and 16-17 and downlink 40; device 2 has one rule of each kind, at
    // 100 and 200.
    LoRaWANDeviceList list = make_list({{{{10, 2}, {16, 2}}, {{40, 1}}}, {{{100, 1}}, {{200, 1}}}});
    list[0].UpLinkRules[1].FEnable = false;
    list[0].UpLinkRules[1].FMnemonic = "spare";
    const int targets[] = {1};
    // Without keep, device 2's rules are dropped and the copy follows device 1's last used bytes:
    // uplinks at 18 and 18 + 6 = 24, downlink at 41. With keep, device 2's rules stay first and
    // the copies follow them at 101 and 107, then 201.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        const Placement p = place_rules(list, {list[0].UpLinkRules, list[0].DownLinkRules}, targets,
                                        {std::nullopt, std::nullopt, keep}, 0);
        ASSERT_FALSE(p.refusal);
        const DeviceBlock& b = p.devices.at(0);
        // The disabled rule is copied and keeps its place in the block.
        EXPECT_EQ(positions(b.uplink_rules), keep ? std::vector<int>({100, 101, 107}) : std::vector<int>({18, 24}));
        EXPECT_EQ(positions(b.downlink_rules), keep ? std::vector<int>({200, 201}) : std::vector<int>({41}));
        EXPECT_EQ(b.uplink_rules.back().FMnemonic, "spare");
        EXPECT_FALSE(b.uplink_rules.back().FEnable);
        // The block counts both copied uplink rules, the disabled one included.
        EXPECT_EQ(b.uplink.rules, 2);
    }
}

TEST(RulePlacement, RefusesRulesItCannotMoveOrTheListCannotHold) {
    LoRaWANDeviceList list = make_list({{{{0, 4}}, {}}, {}});
    const int targets[] = {1};
    struct {
        const char* name;
        std::function<void(RuleSet&, LoRaWANDeviceList&)> change;
        std::optional<TableMessage> refusal;
    } cases[] = {
        {"an enabled rule without a readable position",
         [](RuleSet& s, LoRaWANDeviceList&) { s.uplink.push_back(rule(0, 4)), s.uplink.back().FPosBit = "x"; },
         TableMessage{Msg_Place_Unreadable_Up, {"2"}}},
        {"a disabled one is copied as it is",
         [](RuleSet& s, LoRaWANDeviceList&) {
             // Comma operator: the rule is pushed, then its Number Bytes emptied; the case expects
             // this disabled rule to place without refusal.
             s.downlink.push_back(rule(0, 4, false)), s.downlink.back().FNumBits = "";
         },
         std::nullopt},
        {"a copy that fails the check of OK",
         [](RuleSet& s, LoRaWANDeviceList&) { s.uplink[0].FPort = "70000"; },
         TableMessage{5498, {"2", "1"}}},
        {"a disabled copy without Port would end the table's list",
         [](RuleSet& s, LoRaWANDeviceList&) { s.downlink.push_back(rule(0, 4, false)), s.downlink.back().FPort = " "; },
         TableMessage{5508, {"2", "1"}}},
        {"more rules than a table holds",
         [](RuleSet&, LoRaWANDeviceList& l) { l[1].UpLinkRules.assign(TDeviceLoRa::Max_Rules, rule(1000, 1)); },
         TableMessage{Msg_Place_Rule_Limit, {"2", "1025", "1024"}}},
    };
    // The limit case fills device 2 with Max_Rules kept rules, so one copy makes 1025 against the
    // 1024 the refusal names. The two check failures carry the check's own message numbers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoRaWANDeviceList l = list;
        RuleSet set{l[0].UpLinkRules, l[0].DownLinkRules};
        c.change(set, l);
        // Keep is on, which the limit case needs, since replacing would free the target's rules
        // first.
        const Placement p = place_rules(l, set, targets, {std::nullopt, std::nullopt, true}, 0);
        EXPECT_EQ(p.refusal, c.refusal);
        EXPECT_EQ(p.devices.empty(), c.refusal.has_value());
    }
}

TEST(RuleProfile, SavedRulesReadBackFromTheBlockStart) {
    // Rules at 300, 306 and 310: relative_rules takes 300 off each, giving 0, 6 and 10.
    LoRaWANDeviceList list = make_list({{{{300, 2}, {306, 4}}, {{310, 1}}}});
    TRuleLoRa& up = list[0].UpLinkRules[0];
    up.FStartTest = "0";
    up.FLenTest = "2";
    up.FHexTest = true;
    up.FValueTest = "01A0";
    // A mnemonic holding the ';' delimiter and a non-ASCII sign tests quoting and encoding in the
    // round trip.
    up.FMnemonic = "temperature; °C";
    TRuleLoRa& down = list[0].DownLinkRules[0];
    down.FOnTimer = true;
    down.FEnable = false;
    const RuleSet relative = relative_rules(list[0]);
    EXPECT_EQ(positions(relative.uplink), std::vector<int>({0, 6}));
    EXPECT_EQ(positions(relative.downlink), std::vector<int>({10}));

    for (const char delimiter : {';', ',', '\t'}) {
        // parse_csv gets no delimiter, so it must find each of the three from the text itself.
        const CsvParse parsed = parse_csv(write_rule_profile(relative, delimiter));
        ASSERT_FALSE(parsed.error);
        EXPECT_EQ(parsed.document.header, rule_profile_header());
        const ProfileRead read = read_rule_profile(parsed.document);
        EXPECT_FALSE(read.error);
        EXPECT_TRUE(read.refused.empty());
        EXPECT_EQ(read.rules, relative);
    }
}

TEST(RuleProfile, ReadsWhatASpreadsheetWritesAndNamesTheRowsItCannot) {
    // Table titles as column names, columns of the other kind left out, rows in any order.
    const std::string file = "Link,Enable,Port,Start Byte,Number Bytes,Position Byte,On Timer,Time (ms)\r\n"
                             "downlink,Y,5,0,2,10,yes,60000\r\n"
                             "UPLINK,,2,0,4,0,,\r\n"
                             "sideways,Y,2,0,4,0,,\r\n"
                             "uplink,maybe,2,0,4,0,,\r\n";
    // Header names may be table titles, and the link value is read in any case. An empty Enable
    // reads as enabled, and a bad row is refused alone while the others are kept.
    const ProfileRead read = read_rule_profile(parse_csv(file).document);
    ASSERT_FALSE(read.error);
    ASSERT_EQ(read.rules.uplink.size(), 1u);
    ASSERT_EQ(read.rules.downlink.size(), 1u);
    EXPECT_TRUE(read.rules.uplink[0].FEnable);
    EXPECT_EQ(read.rules.uplink[0].FNumBits, "4");
    EXPECT_TRUE(read.rules.downlink[0].FOnTimer);
    EXPECT_EQ(read.rules.downlink[0].FTime, "60000");
    EXPECT_EQ(read.rules.downlink[0].FPosBit, "10");
    ASSERT_EQ(read.refused.size(), 2u);
    EXPECT_EQ(read.refused[0], (ImportRefusal{4, {TableMessage{Msg_Profile_Bad_Link, {"sideways"}}}}));
    EXPECT_EQ(read.refused[1], (ImportRefusal{5, {TableMessage{Msg_Import_Bad_Flag, {"enable", "maybe"}}}}));

    // Without a link column the whole file fails rather than single rows, and the column is named
    // in lower case.
    const ProfileRead no_link = read_rule_profile(parse_csv("port;position_byte\r\n1;0\r\n").document);
    EXPECT_EQ(no_link.error, (TableMessage{Msg_Csv_Missing_Column, {"link"}}));
}
