/*
 * Checks build_memory_map, which turns the LoRaWAN device list and the S7 read and write tables
 * into one Memory per MemoryKind. Each Memory holds ranges with their owner and access, overlaps
 * holding indexes into those ranges, free gaps and the diagnostic position. summary reduces a
 * Memory to one line, so each case compares a single string. Further tests check the owner and
 * byte texts, check that every rule warned by LoRaWAN_Warnings or S7_Warnings owns an overlap, and
 * check that load_memory_map builds the same map from saved project files.
 */
#include "core/memory/MemoryMap.h"

#include "core/lang/StringTable.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"
#include "core/lorawan/LoRaWAN_Warnings.h"
#include "core/memory/MemoryMapTexts.h"
#include "core/s7/S7Rules.h"
#include "core/s7/S7Warnings.h"
#include "core/settings/ParGen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include <unistd.h>

using namespace tessera;
namespace fs = std::filesystem;

namespace {

const StringTable& english() {
    static const StringTable table = [] {
        StringTable t;
        t.Build_Default_Strings();
        return t;
    }();
    return table;
}

// number is 1-based and maps to list[number - 1]. The EUI makes the device count as present, since
// a blank EUI ends the list.
TDeviceLoRa& device(LoRaWANDeviceList& list, int number) {
    TDeviceLoRa& d = list[number - 1];
    d.FDeviceEUI = "70B3D57ED000000" + std::to_string(number);
    d.FDeviceName = "Sensor " + std::to_string(number);
    return d;
}

TRuleLoRa rule(const std::string& position, const std::string& count, bool enabled = true) {
    TRuleLoRa r;
    r.FEnable = enabled;
    r.FPort = "1";
    r.FStartBit = "0";
    r.FPosBit = position;
    r.FNumBits = count;
    return r;
}

// The write table is told apart by its 22 columns. S7_PLC_Add gets row * 8, Str Len is "10" only
// for String, and the last column holds "Row n" as the mnemonic.
void s7_rule(RuleGrid& t, int row, const std::string& type, const std::string& position, const std::string& bit = "0",
             const std::string& plc = "192.168.1.10") {
    const S7TableLayout& layout = t.column_count() == 22 ? s7_write_layout() : s7_read_layout();
    t.set_text(row, S7_Enable, "Y");
    t.set_text(row, S7_PLC_Address, plc);
    t.set_text(row, S7_Data_Type, type);
    t.set_text(row, S7_String_Len, type == "String" ? "10" : "");
    t.set_text(row, S7_PLC_Add, std::to_string(row * 8));
    t.set_text(row, layout.position, position);
    t.set_text(row, layout.start_bit, bit);
    t.set_text(row, layout.columns() - 1, "Row " + std::to_string(row));
}

// A memory in a few words: its ranges ("uplink 1.2 w 10+4"), overlaps ("12+2 [0 1]") and free ranges.
std::string summary(const Memory& m) {
    std::string s;
    for (const MemoryRange& r : m.ranges) {
        s += std::string(owner_table_name(r.owner.table)) + ' ';
        // S7 owners have device 0, so their ranges print as "s7-read 1" with no device part, while
        // uplinks print as "uplink 1.2". The ".bit" suffix appears only on ranges with a bit, that
        // is, Bit rules.
        if (r.owner.device)
            s += std::to_string(r.owner.device) + '.';
        s += std::to_string(r.owner.rule) + (r.access == MemoryAccess::Write ? " w " : " r ") +
             std::to_string(r.start) + '+' + std::to_string(r.length);
        if (r.bit >= 0)
            s += '.' + std::to_string(r.bit);
        s += "; ";
    }
    s += "| overlaps";
    for (const MemoryOverlap& o : m.overlaps) {
        s += ' ' + std::to_string(o.start) + '+' + std::to_string(o.length) + " [";
        for (size_t i = 0; i < o.ranges.size(); ++i)
            s += (i ? " " : "") + std::to_string(o.ranges[i]);
        s += ']';
    }
    s += " | free";
    for (const FreeRange& f : m.free)
        s += ' ' + std::to_string(f.start) + '+' + std::to_string(f.length);
    return s;
}

// Defaults to master mode with diagnostic text "0". Each case changes what it needs before build.
struct Project {
    std::unique_ptr<LoRaWANDeviceList> devices = std::make_unique<LoRaWANDeviceList>();
    std::unique_ptr<S7Tables> s7 = std::make_unique<S7Tables>();
    bool mode_master = true;
    std::string diagnostic = "0";
    MemoryMap build() const { return build_memory_map(*devices, mode_master, *s7, diagnostic); }
};

} // namespace

TEST(MemoryMap, RangesOverlapsAndFreeBytes) {
    struct Case {
        const char* name;
        MemoryKind memory;
        std::function<void(Project&)> fill;
        std::string expected;
    };
    // In the first case device 1 writes bytes 10-13 and device 2 bytes 12-15, so the overlap is
    // 12+2, listing ranges 0 and 1. The free gaps 0+10 and 16+1520 end at byte 1535, because the
    // LoRaWAN memory holds 1536 bytes.
    const Case cases[] = {
        {"uplinks of two devices overlap", MemoryKind::LoRaWAN,
         [](Project& p) {
             device(*p.devices, 1).UpLinkRules = {rule("10", "4")};
             device(*p.devices, 2).UpLinkRules = {rule("12", "4")};
         },
         "uplink 1.1 w 10+4; uplink 2.1 w 12+4; | overlaps 12+2 [0 1] | free 0+10 16+1520"},
        {"touching ranges do not overlap", MemoryKind::LoRaWAN,
         [](Project& p) {
             device(*p.devices, 1).UpLinkRules = {rule("10", "4")};
             device(*p.devices, 2).UpLinkRules = {rule("14", "2")};
         },
         "uplink 1.1 w 10+4; uplink 2.1 w 14+2; | overlaps | free 0+10 16+1520"},
        {"one device's rules tell frames apart by their tests", MemoryKind::LoRaWAN,
         [](Project& p) {
             // Both ranges belong to device 1 and share bytes 2-3, but no overlap is reported
             // between rules of one device.
             device(*p.devices, 1).UpLinkRules = {rule("0", "4"), rule("2", "4")};
         },
         "uplink 1.1 w 0+4; uplink 1.2 w 2+4; | overlaps | free 6+1530"},
        {"a downlink reads what an uplink writes", MemoryKind::LoRaWAN,
         [](Project& p) {
             device(*p.devices, 1).UpLinkRules = {rule("0", "2")};
             // Downlinks appear as reads ("r"). Reading bytes that an uplink writes, or bytes that
             // another downlink reads, makes no overlap.
             device(*p.devices, 2).DownLinkRules = {rule("0", "2"), rule("1", "2")};
         },
         "uplink 1.1 w 0+2; downlink 2.1 r 0+2; downlink 2.2 r 1+2; | overlaps | free 3+1533"},
        {"three writers: the overlap names every writer of the byte", MemoryKind::LoRaWAN,
         [](Project& p) {
             // Byte 2 is written by all three ranges, so the overlap lists 0, 1 and 2, including
             // device 1's own two rules. Byte 3 has only device 2's range and is not part of the
             // overlap.
             device(*p.devices, 1).UpLinkRules = {rule("0", "3"), rule("2", "1")};
             device(*p.devices, 2).UpLinkRules = {rule("2", "2")};
         },
         "uplink 1.1 w 0+3; uplink 1.2 w 2+1; uplink 2.1 w 2+2; | overlaps 2+1 [0 1 2] | free 4+1532"},
        {"disabled rules and disabled devices are ignored", MemoryKind::LoRaWAN,
         [](Project& p) {
             device(*p.devices, 1).UpLinkRules = {rule("0", "2", false), rule("4", "2")};
             TDeviceLoRa& d = device(*p.devices, 2);
             d.FEnable = false;
             d.UpLinkRules = {rule("4", "2")};
         },
         "uplink 1.2 w 4+2; | overlaps | free 0+4 6+1530"},
        {"devices after the first empty Device EUI are ignored", MemoryKind::LoRaWAN,
         [](Project& p) {
             device(*p.devices, 1).UpLinkRules = {rule("0", "2")};
             // Device 2's EUI is set to blanks below, so the list ends at device 2 and device 3's
             // rule on the same bytes is never read.
             device(*p.devices, 3).UpLinkRules = {rule("0", "2")};
             (*p.devices)[1].FDeviceEUI = "  ";
         },
         "uplink 1.1 w 0+2; | overlaps | free 2+1534"},
        {"end-node mode takes device 1 only, enabled or not", MemoryKind::LoRaWAN,
         [](Project& p) {
             p.mode_master = false;
             TDeviceLoRa& d = device(*p.devices, 1);
             d.FEnable = false;
             d.UpLinkRules = {rule("0", "2")};
             device(*p.devices, 2).UpLinkRules = {rule("0", "2")};
         },
         "uplink 1.1 w 0+2; | overlaps | free 2+1534"},
        {"ranges end at the memory's end; texts giving no bytes take none", MemoryKind::LoRaWAN,
         [](Project& p) {
             // 1534+4 is cut to 1534+2 at the end of the 1536-byte memory. Position "x", count "0"
             // and start 1536 give no range at all.
             device(*p.devices, 1).UpLinkRules = {rule("1534", "4"), rule("x", "2"), rule("7", "0"), rule("1536", "1")};
         },
         "uplink 1.1 w 1534+2; | overlaps | free 0+1534"},
        {"S7comm read: value lengths by data type, a String by Str Len", MemoryKind::S7_Input,
         [](Project& p) {
             s7_rule(p.s7->read, 1, "Int", "0");
             s7_rule(p.s7->read, 2, "Real", "2");
             // A String takes its Str Len, here "10", so it covers bytes 6-15. Int takes 2 bytes,
             // Real 4 and Byte 1, and with free 17+1483 this makes the S7 input memory 1500 bytes
             // long.
             s7_rule(p.s7->read, 3, "String", "6");
             s7_rule(p.s7->read, 4, "Byte", "16");
         },
         "s7-read 1 w 0+2; s7-read 2 w 2+4; s7-read 3 w 6+10; s7-read 4 w 16+1; | overlaps | free 17+1483"},
        {"S7comm read: overlaps by bytes, Bit rules by their bit", MemoryKind::S7_Input,
         [](Project& p) {
             s7_rule(p.s7->read, 1, "Int", "100");
             s7_rule(p.s7->read, 2, "Byte", "101");
             s7_rule(p.s7->read, 3, "Bit", "200", "0");
             s7_rule(p.s7->read, 4, "Bit", "200", "1");
             s7_rule(p.s7->read, 5, "Bit", "201", "3");
             // Bits 0 and 1 of byte 200 share nothing, while two rules on bit 3 of byte 201
             // overlap as ranges 4 and 5. The Int at bytes 100-101 and the Byte at 101 overlap on
             // byte 101.
             s7_rule(p.s7->read, 6, "Bit", "201", "3");
         },
         "s7-read 1 w 100+2; s7-read 2 w 101+1; s7-read 3 w 200+1.0; s7-read 4 w 200+1.1; s7-read 5 w 201+1.3; "
         "s7-read 6 w 201+1.3; | overlaps 101+1 [0 1] 201+1 [4 5] | free 0+100 102+98 202+1298"},
        {"S7comm rows after the table's end and inactive rows are ignored", MemoryKind::S7_Input,
         [](Project& p) {
             s7_rule(p.s7->read, 1, "Word", "0");
             s7_rule(p.s7->read, 2, "Word", "0");
             p.s7->read.set_text(2, S7_Enable, "N");
             // Row 2 is switched off with "N" and row 3 stays empty, so the table ends there and
             // row 4 is never read. Only row 1 gives a range.
             s7_rule(p.s7->read, 4, "Word", "0");
         },
         "s7-read 1 w 0+2; | overlaps | free 2+1498"},
        {"S7comm write rules read the output area and never overlap", MemoryKind::S7_Output,
         [](Project& p) {
             // The ranges are cut at the 1500-byte end to 1498+2 and 1499+1, and their shared byte
             // 1499 gives no overlap.
             s7_rule(p.s7->write, 1, "DInt", "1498");
             s7_rule(p.s7->write, 2, "Word", "1499");
         },
         "s7-write 1 r 1498+2; s7-write 2 r 1499+1; | overlaps | free 0+1498"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        c.fill(p);
        EXPECT_EQ(summary(p.build().memory(c.memory)), c.expected);
    }
}

TEST(MemoryMap, OwnersBytesAndDiagnosticPosition) {
    Project p;
    TDeviceLoRa& d = device(*p.devices, 1);
    d.UpLinkRules = {rule("4", "2")};
    d.UpLinkRules[0].FMnemonic = "Temperature";
    device(*p.devices, 2).UpLinkRules = {rule("5", "1")};
    s7_rule(p.s7->read, 1, "Int", "0", "0", " 192.168.1.20 ");
    s7_rule(p.s7->write, 1, "Int", "0", "0", "192.168.1.30");
    s7_rule(p.s7->write, 2, "Int", "2", "0", "192.168.1.20");
    p.diagnostic = "100";
    const MemoryMap map = p.build();
    const Memory& lorawan = map.memory(MemoryKind::LoRaWAN);

    // ranges[0] is device 1's rule on bytes 4-5, and its mnemonic ends the owner text.
    const MemoryOwner& owner = lorawan.ranges[0].owner;
    EXPECT_EQ(owner.dev_eui, "70B3D57ED0000001");
    EXPECT_EQ(owner.mnemonic, "Temperature");
    EXPECT_EQ(owner_text(owner, english()), "Device 1 (70B3D57ED0000001), UpLink Rule 1 - Temperature");
    // Byte 5 is written by device 1 (bytes 4-5) and device 2 (byte 5), so its text lists both
    // owners. Device 2's line has no mnemonic part because its rule has none.
    EXPECT_EQ(byte_text(lorawan, 5, english()),
              "Byte 5\nOverlap: written by more than one device or row\n"
              "Device 1 (70B3D57ED0000001), UpLink Rule 1 - Temperature\nDevice 2 (70B3D57ED0000002), UpLink Rule 1");
    EXPECT_EQ(byte_text(lorawan, 100, english()), "Byte 100: free\nDiagnostic data from byte 100");
    EXPECT_TRUE(lorawan.ranges_at(-1).empty());
    EXPECT_TRUE(lorawan.ranges_at(1536).empty());
    // Only bytes 4 and 5 lie under a range, and the shared byte 5 counts once, giving 2.
    EXPECT_EQ(lorawan.used_bytes(), 2);

    // One colour per PLC connection over both tables, the first address met first.
    EXPECT_EQ(map.memory(MemoryKind::S7_Input).ranges[0].owner.plc_address, "192.168.1.20");
    // Groups number the PLC addresses in the order they are met, read table first. The read row's
    // address, whose blanks are trimmed away, is group 1. Write row 1's other address is group 2,
    // and write row 2, with the read row's address, is group 1 again.
    EXPECT_EQ(map.memory(MemoryKind::S7_Input).ranges[0].owner.group, 1);
    EXPECT_EQ(map.memory(MemoryKind::S7_Output).ranges[0].owner.group, 2);
    EXPECT_EQ(map.memory(MemoryKind::S7_Output).ranges[1].owner.group, 1);

    // "0" and "1535" are the first and last byte and keep their value. "1536" lies past the memory
    // and "x" is not a number, and both give -1.
    for (const auto& [text, expected] : {std::pair{"100", 100}, {"0", 0}, {"1535", 1535}, {"1536", -1}, {"x", -1}}) {
        p.diagnostic = text;
        EXPECT_EQ(p.build().memory(MemoryKind::LoRaWAN).diagnostic_position, expected) << text;
    }
}

// The map's overlaps and the warnings of OK come from one rule: every warned rule is an overlap's owner.
TEST(MemoryMap, OverlapsAgreeWithTheWarnings) {
    Project p;
    // Device i has one rule at i * 7 % 50 for 1 + i % 4 bytes and one at 100 + 3i for 2 bytes. For
    // example, device 1 writes bytes 7-8 and device 15 writes bytes 5-8, so warnings are sure to
    // appear, while the second rules, 3 bytes apart, never meet.
    for (int i = 1; i <= 30; ++i)
        device(*p.devices, i).UpLinkRules = {rule(std::to_string(i * 7 % 50), std::to_string(1 + i % 4)),
                                             rule(std::to_string(100 + i * 3), "2")};
    // Rows 1 and 13 are both Int rules at byte 5 (13 * 5 % 60 = 5), so the read table has
    // overlapping rows as well.
    for (int r = 1; r <= 40; ++r)
        s7_rule(p.s7->read, r, r % 3 ? "Int" : "Bit", std::to_string(r * 5 % 60), std::to_string(r % 8));
    const MemoryMap map = p.build();
    // Collects the (device, rule) pair of every range listed in any overlap. S7 ranges have device
    // 0, so their pairs are (0, row).
    const auto owners = [](const Memory& m) {
        std::set<std::pair<int, int>> set;
        for (const MemoryOverlap& o : m.overlaps)
            for (const int i : o.ranges)
                set.insert(
                    {m.ranges[static_cast<size_t>(i)].owner.device, m.ranges[static_cast<size_t>(i)].owner.rule});
        return set;
    };
    const auto lorawan = owners(map.memory(MemoryKind::LoRaWAN));
    const std::vector<RowWarning> up = LoRaWAN_Warnings(*p.devices, true);
    ASSERT_FALSE(up.empty());
    // Only this direction is checked: every uplink warning's device and rule must own an overlap,
    // while an overlap without a warning passes.
    for (const RowWarning& w : up) {
        if (w.table == Warn_Uplink) {
            EXPECT_TRUE(lorawan.count({w.owner, w.row})) << w.owner << '.' << w.row;
        }
    }
    const auto s7 = owners(map.memory(MemoryKind::S7_Input));
    const std::vector<RowWarning> read = S7_Warnings(*p.s7);
    ASSERT_FALSE(read.empty());
    for (const RowWarning& w : read)
        EXPECT_TRUE(s7.count({0, w.row})) << w.row;
}

TEST(MemoryMap, LoadsTheProjectFilesAsTheWindowsDo) {
    // The process id in the folder name keeps separate test processes apart. Removing the folder
    // first clears files left by an earlier run that got the same id.
    const fs::path dir = fs::temp_directory_path() / ("tessera_memory_map_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Project p;
    device(*p.devices, 1).UpLinkRules = {rule("10", "4")};
    device(*p.devices, 1).DownLinkRules = {rule("20", "2")};
    s7_rule(p.s7->read, 1, "String", "30");
    s7_rule(p.s7->write, 1, "Word", "40");
    // The files go under the names load_memory_map reads from the folder. The diagnostic position
    // "64" reaches it only through the ParGen settings.
    save_lorawan_gateway(dir / "LoRaWAN_Gateway.xml", *p.devices);
    save_s7_protocol(*p.s7, dir / "S7_Protocol.xml");
    ParGenRecord settings;
    settings.LoRaWAN_Diagostic_Position = "64";
    save_par_gen(settings, dir / "ParGen.xml");
    p.diagnostic = "64";

    const MemoryMap loaded = load_memory_map(dir);
    const MemoryMap built = p.build();
    // summary leaves out owner names and texts, so the comparison covers the ranges, overlaps and
    // free bytes of every memory.
    for (int k = 0; k < Memory_Count; ++k)
        EXPECT_EQ(summary(loaded.memories[static_cast<size_t>(k)]), summary(built.memories[static_cast<size_t>(k)]));
    EXPECT_EQ(loaded.memory(MemoryKind::LoRaWAN).diagnostic_position, 64);

    // An empty folder is an empty project, with the settings' default diagnostic position.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // With no files present, the LoRaWAN memory is all free, 0+1536, and the diagnostic position
    // is 0.
    const MemoryMap empty = load_memory_map(dir);
    EXPECT_EQ(summary(empty.memory(MemoryKind::LoRaWAN)), "| overlaps | free 0+1536");
    EXPECT_EQ(empty.memory(MemoryKind::LoRaWAN).diagnostic_position, 0);
    fs::remove_all(dir);
}
