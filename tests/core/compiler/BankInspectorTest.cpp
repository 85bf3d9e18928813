/*
 * Hand-built bank images are fed to Inspect_Bank, and the resulting BankDump is checked in two
 * ways: decoded fields are read back by dotted path from dump.root, and the problems list is
 * searched for expected messages. sound_bank1 and sound_bank2 build clean images with
 * little-endian helpers. Each problem test copies one of them, damages a single spot and expects
 * the matching report. A bank-1 image must be resealed with seal_checksum after any edit, or the
 * checksum mismatch becomes an extra problem. The last test inspects the compiler's own images, so
 * any layout change must keep compiler and inspector in step.
 */
#include "core/compiler/BankInspector.h"
#include "core/common/Error.h"
#include "core/compiler/Compiler.h"
#include "core/compiler/ConcentratorText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace tessera;

namespace {

using Image = std::vector<uint8_t>;

// Low byte first: 10000 (0x2710) at offset 52 becomes 0x10, 0x27. Only the low 16 bits of v are
// kept.
void set_u16(Image& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Four bytes, lowest first: 250000 (0x3D090) is written as 0x90, 0xD0, 0x03, 0x00. Like the other
// setters it indexes with operator[], so offsets must lie inside the image.
void set_u32(Image& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void set_bytes(Image& b, size_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t c : bytes)
        b[at++] = c;
}

// The checksum is the plain byte sum of offsets 0 to 2043, wrapping at 32 bits, stored in the last
// four bytes of the 2048-byte image. Call it after every other edit; the checksum case below skips
// it on purpose, so the mismatch is the only problem.
void seal_checksum(Image& b) {
    uint32_t sum = 0;
    for (size_t i = 0; i < 2044; ++i)
        sum += b[i];
    set_u32(b, 2044, sum);
}

// A bank1.bin as a ParGen.xml with a few settings gives it.
Image sound_bank1() {
    // Bank 1 is exactly 2048 bytes, and every offset not set below stays zero; a nonzero stray
    // byte is expected to be reported by its offset and value.
    Image b(2048, 0);
    set_u32(b, 0, 250000);
    set_u32(b, 4, 250000);
    set_u32(b, 12, 9600);
    set_bytes(b, 40, {10, 1, 2, 3, 255, 255, 0, 0, 255, 255, 255, 255});
    set_u16(b, 52, 10000);
    set_u16(b, 54, 10001);
    set_u16(b, 56, 10001);
    set_u32(b, 276, 5000);
    set_bytes(b, 436, {8, 8, 8, 8, 8, 8, 8, 8});
    set_u16(b, 1256, 1);
    set_bytes(b, 1300, {'P', 'l', 'a', 'n', 't', 0xE9}); // one byte per character: "Planté"
    set_bytes(b, 1340, {8, 8, 4, 4});
    set_bytes(b, 1420, {8, 8, 8, 8});
    set_u16(b, 1434, 100);
    // 0x80000 (524288) is the expected Bank2_Base. The value 0x87000 at 1652 is that base plus
    // 0x7000, where the LoRaWAN area of bank2.bin begins, and any other value is reported.
    set_u32(b, 1620, 0x80000);
    set_u32(b, 1624, 2);
    set_bytes(b, 1644, {'1', '.', '0', '0', '0'});
    set_u32(b, 1652, 0x87000);
    seal_checksum(b);
    return b;
}

// The first 0x7000 (28672) bytes of bank2.bin are S7 entries, room for 1024 entries of 28 bytes.
// Next come a 36-byte LoRaWAN header, then 100 device slots of 96 bytes, then the rule list.
constexpr size_t Area = 0x7000;
constexpr size_t Dev_List = Area + 36;
// Rule_List is 38308 (0x95A4), so with Bank2_Base 0x80000 the rule list's bank address is 0x895A4,
// the value the header and rules below use.
constexpr size_t Rule_List = Dev_List + 100 * 96;

// A bank2.bin with a read and a write S7 entry, two devices, an uplink rule with two test bytes, a downlink
// rule and a two-line text.
Image sound_bank2() {
    // Sized to end exactly at the text's NUL: two 24-byte rules, two test bytes, then the five
    // text bytes '{', '\n', '}', '\n', 0. One byte more is reported as text going on after the
    // NUL.
    Image b(Rule_List + 2 * 24 + 2 + 5, 0);
    // Each S7 entry is 28 bytes at index * 28. The table is checked past the used entries, so
    // entries 2 onward must stay zero (see the gap case). Byte 23 of an entry holds its option
    // bits, and a read entry with write bits set there is reported.
    set_bytes(b, 0, {0x0A, 0x01, 0xA8, 0xC0, 0xF4, 0x01, 0x00, 0x00, 0x14, 0x00, 0x05, 0x00, 0x66, 0x00,
                     0x64, 0x00, 0x00, 0x00, 0x00, 0x1E, 0x05, 0x0A, 0x00, 0x04, 0x00, 0x81, 0x01, 0x02});
    set_bytes(b, 28, {0x0A, 0x01, 0xA8, 0xC0, 0xF4, 0x01, 0x00, 0x00, 0x14, 0x00, 0x05, 0x00, 0x66, 0x00,
                      0x64, 0x00, 0x00, 0x00, 0x00, 0x1E, 19,   12,   0x00, 0x35, 0x00, 0x83, 34,   20});

    // Header words in order: device count, rule count, device list address (0x87000 + 36), rule
    // list address, and text address. The text address is the rule list plus 48 bytes of rules and
    // 2 of tests. Each address is checked against what the counts imply, so a count changed
    // without moving the addresses is reported.
    set_u32(b, Area + 0, 2);
    set_u32(b, Area + 4, 2);
    set_u32(b, Area + 8, 0x87024);
    set_u32(b, Area + 12, 0x895A4);
    set_u32(b, Area + 16, 0x895A4 + 48 + 2);
    set_u32(b, Area + 20, 0x1111);
    set_bytes(b, Area + 24, {1, 11, 0, 0});
    set_u32(b, Area + 28, 300);
    b[Area + 32] = 3;

    size_t d = Dev_List;
    // Device slot layout as these writes use it: EUIs at 0 and 8, name from 16, AppKey at 64,
    // DevADDR at 80, options at 84, timeout at 88 and one more byte at 92. The expected DevEUI,
    // JoinEUI and DevADDR strings are these bytes read in reverse order.
    set_bytes(b, d, {0x30, 0x05, 0x1C, 0x00, 0x0B, 0xA3, 0x04, 0x00});
    set_bytes(b, d + 8, {0x01, 0, 0, 0, 0, 0, 0, 0x70});
    set_bytes(b, d + 16, {'S', 'e', 'n', 's', 'o', 'r'});
    // i * 17 gives 0x00, 0x11, ..., 0xFF, so AppKey reads back in stored order as 00112233...EEFF.
    for (uint8_t i = 0; i < 16; ++i)
        b[d + 64 + i] = static_cast<uint8_t>(i * 17);
    set_bytes(b, d + 80, {0xDA, 0x1B, 0x01, 0x26});
    // A nonzero options word is expected on every used device. The second slot gets only this
    // word, and zeroing it is reported as options lacking.
    set_u32(b, d + 84, 0x122);
    set_u32(b, d + 88, 600);
    b[d + 92] = 3;
    // Slot 1 is the second device. Slots 2 to 99 stay zero, and any nonzero byte there is reported
    // as an unused slot.
    d += 96;
    set_u32(b, d + 84, 0x20);

    // Each rule is 24 bytes: num_device, port, start_test and len_test as u16, then test address
    // and time_poll as u32, then four more u16 fields. Rule 0 leaves num_device at 0, the first
    // device; a num_device at or past the device count is reported.
    size_t r = Rule_List;
    set_u16(b, r + 2, 10);
    set_u16(b, r + 4, 0);
    set_u16(b, r + 6, 2);
    // Rule 0's two test bytes sit right after the two rules, at 0x895A4 + 48 (0x895D4). Pointing
    // one byte further is reported.
    set_u32(b, r + 8, 0x895A4 + 48);
    set_u16(b, r + 16, 1);
    set_u16(b, r + 18, 40);
    set_u16(b, r + 20, 2);
    r += 24;
    set_u16(b, r + 0, 1);
    set_u16(b, r + 2, 11);
    // A rule without test bytes points at the end of the test area, which is also the text
    // address: 0x895A4 + 50 = 0x895D6.
    set_u32(b, r + 8, 0x895A4 + 48 + 2);
    set_u32(b, r + 12, 60);
    set_u16(b, r + 22, 0x0D);
    set_bytes(b, Rule_List + 48, {0x0A, 0xBC, '{', '\n', '}', '\n', 0});
    return b;
}

// Renders a node by kind so EXPECT_EQ compares plain strings: numbers through std::to_string,
// flags as true or false, groups as "<group>". A missing path yields "<no path>" instead of a null
// dereference, so the failure shows which field was absent.
std::string text_at(const BankDump& dump, const char* path) {
    const DumpNode* n = dump.root.find(path);
    if (n == nullptr)
        return std::string("<no ") + path + ">";
    switch (n->kind) {
    case DumpNode::Kind::Text:
        return n->text;
    case DumpNode::Kind::Number:
        return std::to_string(n->number);
    case DumpNode::Kind::Bool:
        return n->flag ? "true" : "false";
    default:
        return "<group>";
    }
}

struct Expect {
    const char* path;
    std::string value;
};

void expect_fields(const BankDump& dump, std::initializer_list<Expect> fields) {
    for (const Expect& e : fields)
        EXPECT_EQ(text_at(dump, e.path), e.value) << e.path;
}

// Joins the problems one per line, both for failure messages and for substring searches that need
// not know which problem comes first.
std::string all_problems(const BankDump& dump) {
    std::string s;
    for (const std::string& p : dump.problems)
        s += p + "\n";
    return s;
}

} // namespace

TEST(BankInspector, DecodesGeneralBlock) {
    const Image b = sound_bank1();
    const BankDump dump = Inspect_Bank(b, "bank1.bin");
    EXPECT_EQ(dump.bank, 1);
    EXPECT_TRUE(dump.problems.empty()) << all_problems(dump);
    expect_fields(dump, {
                            {"General_Block.Family_12", "9600"},
                            {"General_Block.Family_436.7", "8"},
                            {"General_Block.IP_Address", "10.1.2.3"},
                            {"General_Block.Subnet_Mask", "255.255.0.0"},
                            {"General_Block.Gateway", "255.255.255.255"},
                            {"General_Block.Reset_TimeOut_ms", "5000"},
                            {"General_Block.DHCP", "true"},
                            {"General_Block.Device_Name", "Plant\xC3\xA9"},
                            {"General_Block.Secondary_DNS", "8.8.4.4"},
                            {"General_Block.Primary_DNS", "8.8.8.8"},
                            {"General_Block.S7_TimeOut", "100"},
                            {"General_Block.Bank2_Base", "524288"},
                            {"General_Block.S7_Rule_Count", "2"},
                            {"General_Block.Version", "1.000"},
                            {"General_Block.LoRaWAN_Area_Address", "552960"},
                            {"Checksum.Valid", "true"},
                        });
    EXPECT_EQ(dump.root.find("Checksum.Stored")->number, dump.root.find("Checksum.Computed")->number);
}

TEST(BankInspector, GeneralBlockProblems) {
    struct Case {
        const char* what;
        std::function<void(Image&)> damage;
        // reseal recomputes the checksum after the damage, so the damage is the only problem. The
        // checksum case leaves it off, and then Checksum.Valid must read false.
        bool reseal;
        const char* problem;
    } const cases[] = {
        {"checksum", [](Image& b) { b[2044] ^= 1; }, false, "checksum is"},
        {"stray byte", [](Image& b) { b[100] = 7; }, true, "offset 100 is 7"},
        {"family field", [](Image& b) { set_u32(b, 12, 19200); }, true, "offset 12 is 19200"},
        {"area address", [](Image& b) { set_u32(b, 1652, 0x88000); }, true, "LoRaWAN_Area_Address is 0x88000"},
        {"name without NUL", [](Image& b) { b[1331] = 'x'; }, true, "not NUL-terminated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image b = sound_bank1();
        c.damage(b);
        if (c.reseal)
            seal_checksum(b);
        const BankDump dump = Inspect_Bank(b, "bank1.bin");
        // ASSERT rather than EXPECT: with any other count, problems[0] below could be missing or
        // could come from another check.
        ASSERT_EQ(dump.problems.size(), 1u) << all_problems(dump);
        EXPECT_NE(dump.problems[0].find(c.problem), std::string::npos) << dump.problems[0];
        EXPECT_EQ(text_at(dump, "Checksum.Valid"), c.reseal ? "true" : "false");
    }
}

// Entry 1's data type code 19 has no name, so the dump is expected to give "unknown" together with
// the raw code.
TEST(BankInspector, DecodesS7EntriesBackToNames) {
    const BankDump dump = Inspect_Bank(sound_bank2(), "bank2.bin");
    EXPECT_EQ(dump.bank, 2);
    EXPECT_TRUE(dump.problems.empty()) << all_problems(dump);
    expect_fields(dump, {
                            {"S7_Table.Used_Entries", "2"},
                            {"S7_Table.Entries.0.Kind", "read"},
                            {"S7_Table.Entries.0.PLC_Address", "192.168.1.10"},
                            {"S7_Table.Entries.0.PollTime", "500"},
                            {"S7_Table.Entries.0.PLC_Add", "20"},
                            {"S7_Table.Entries.0.DB_Number", "5"},
                            {"S7_Table.Entries.0.PLC_Port", "102"},
                            {"S7_Table.Entries.0.Position", "100"},
                            {"S7_Table.Entries.0.PLC_Type", "S71200"},
                            {"S7_Table.Entries.0.Data_Type", "Int"},
                            {"S7_Table.Entries.0.Data_Identifier", "DB"},
                            {"S7_Table.Entries.0.PLC_Area", "Inputs (I)"},
                            {"S7_Table.Entries.0.Swap", "true"},
                            {"S7_Table.Entries.0.SwapWord", "false"},
                            {"S7_Table.Entries.0.Rack", "0"},
                            {"S7_Table.Entries.0.Slot", "1"},
                            {"S7_Table.Entries.0.Length", "2"},
                            {"S7_Table.Entries.1.Kind", "write"},
                            {"S7_Table.Entries.1.OnChange", "true"},
                            {"S7_Table.Entries.1.OnCMD", "true"},
                            {"S7_Table.Entries.1.Data_Type", "unknown"},
                            {"S7_Table.Entries.1.Data_Type_Code", "19"},
                            {"S7_Table.Entries.1.Data_Identifier", "FC"},
                            {"S7_Table.Entries.1.PLC_Area", "Flags (M) (Merker)"},
                            {"S7_Table.Entries.1.Rack", "1"},
                            {"S7_Table.Entries.1.Slot", "2"},
                            {"S7_Table.Entries.1.Length", "20"},
                        });
}

TEST(BankInspector, DecodesLoRaWANArea) {
    const BankDump dump = Inspect_Bank(sound_bank2(), "bank2.bin");
    EXPECT_TRUE(dump.problems.empty()) << all_problems(dump);
    expect_fields(dump, {
                            {"LoRaWAN_Header.Num_Devices", "2"},
                            {"LoRaWAN_Header.Address_RuleList", std::to_string(0x895A4)},
                            {"LoRaWAN_Header.Operating_Mode", "gateway"},
                            {"LoRaWAN_Header.RF_Band_Name", "US915"},
                            {"LoRaWAN_Header.DataRate_Name", "SF9BW500"},
                            {"LoRaWAN_Header.position_diagnostic", "300"},
                            {"LoRaWAN_Header.Freq_SubBand", "3"},
                            {"Devices.0.DevEUI", "0004A30B001C0530"},
                            {"Devices.0.JoinEUI", "7000000000000001"},
                            {"Devices.0.DevNAME", "Sensor"},
                            {"Devices.0.AppKey", "00112233445566778899AABBCCDDEEFF"},
                            {"Devices.0.NwkSKey", "00000000000000000000000000000000"},
                            {"Devices.0.DevADDR", "26011BDA"},
                            {"Devices.0.Class", "C"},
                            {"Devices.0.Activation", "OTAA"},
                            {"Devices.0.timeout", "600"},
                            {"Devices.0.DL_settings_Name", "SF9BW125"},
                            {"Devices.1.Class", "A"},
                            {"Devices.1.Activation", "ABP"},
                            {"Rules.0.Direction", "uplink"},
                            {"Rules.0.port", "10"},
                            {"Rules.0.len_test", "2"},
                            {"Rules.0.byte_offset_memory", "40"},
                            {"Rules.0.Test_Bytes", "0A BC"},
                            {"Rules.1.Direction", "downlink"},
                            {"Rules.1.num_device", "1"},
                            {"Rules.1.time_poll", "60"},
                            {"Rules.1.OnChange", "true"},
                            {"Rules.1.OnCommand", "false"},
                            {"Rules.1.OnTimer", "true"},
                            {"Rules.1.Test_Bytes", ""},
                            {"Concentrator_Text.Line_Count", "2"},
                            {"Concentrator_Text.Lines.0", "{"},
                            {"Concentrator_Text.Lines.1", "}"},
                        });
}

TEST(BankInspector, Bank2Problems) {
    struct Case {
        const char* what;
        std::function<void(Image&)> damage;
        const char* problem;
    } const cases[] = {
        {"rule list address", [](Image& b) { set_u32(b, Area + 12, 0x895A4 + 96); }, "Address_RuleList is 0x89604"},
        {"gap in the S7 table", [](Image& b) { b[5 * 28 + 4] = 1; }, "S7 entry 5 is not zero"},
        {"read entry with write bits", [](Image& b) { b[23] = 0x05; }, "S7 entry 0: option bits 0x5"},
        {"unused device slot", [](Image& b) { b[Dev_List + 99 * 96] = 1; }, "unused device slot 99"},
        {"device not compiled", [](Image& b) { set_u32(b, Dev_List + 96 + 84, 0); }, "device 1: options lack"},
        {"rule of a missing device", [](Image& b) { set_u16(b, Rule_List, 2); }, "num_device 2 is not"},
        {"test address", [](Image& b) { set_u32(b, Rule_List + 8, 0x895A4 + 49); }, "rule 0: data_test_add 0x895D5"},
        {"downlink with a test", [](Image& b) { set_u16(b, Rule_List + 24 + 6, 1); }, "a downlink rule has test"},
        {"rules left out", [](Image& b) { set_u32(b, Area + 4, 0); }, "Address_ConfFile is 0x895D6"},
        {"carriage return", [](Image& b) { b[b.size() - 2] = '\r'; }, "carriage returns"},
        {"no final NUL", [](Image& b) { b.back() = '\n'; }, "no final NUL"},
        {"bytes after the NUL", [](Image& b) { b.push_back(0); }, "goes on for 1 bytes"},
        {"device list beyond the file", [](Image& b) { set_u32(b, Area, 5000); }, "does not fit the file"},
    };
    // Bank 2 has no checksum to reseal, and one damage may set off follow-on problems, so only the
    // presence of the expected text among all problems is checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image b = sound_bank2();
        c.damage(b);
        const BankDump dump = Inspect_Bank(b, "bank2.bin");
        ASSERT_FALSE(dump.problems.empty());
        EXPECT_NE(all_problems(dump).find(c.problem), std::string::npos) << all_problems(dump);
    }
}

TEST(BankInspector, RefusesFilesThatAreNeitherBank) {
    // Bank 1 must be exactly 2048 bytes. 0x7000 + 35 is one byte short of the S7 area plus the
    // 36-byte header. Every refusal must name the file.
    for (size_t size : {size_t{0}, size_t{2047}, size_t{2049}, size_t{0x7000 + 35}}) {
        SCOPED_TRACE(size);
        const Image b(size, 0);
        try {
            Inspect_Bank(b, "odd.bin");
            FAIL() << "expected an error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("odd.bin"), std::string::npos);
        }
    }
    // An unreadable path is reported with the same Error type.
    EXPECT_THROW(Inspect_Bank_File("/nonexistent/bank1.bin"), Error);
}

// The compiler's images and the inspector's reading of the layouts must agree on every address and list.
TEST(BankInspector, CompiledImagesHaveNoProblems) {
    // The second folder does not exist, so that pass compiles without any project files.
    const std::string projects[] = {std::string(TESSERA_TEST_DATA_DIR) + "/inspect/project",
                                    std::string(TESSERA_TEST_DATA_DIR) + "/inspect/no_such_project"};
    ConfigurationCompiler compiler;
    for (const std::string& project : projects) {
        SCOPED_TRACE(project);
        compiler.Compile_Configuration(ProjectFiles::In_Folder(project));
        const BankDump b1 = Inspect_Bank(compiler.Bank1(), "bank1.bin");
        const BankDump b2 = Inspect_Bank(compiler.Bank2(), "bank2.bin");
        EXPECT_TRUE(b1.problems.empty()) << all_problems(b1);
        EXPECT_TRUE(b2.problems.empty()) << all_problems(b2);
        // Bank 1 counts S7 rules and bank 2 counts used S7 entries. Both come from one compile and
        // must agree.
        EXPECT_EQ(b1.root.find("General_Block.S7_Rule_Count")->number, b2.root.find("S7_Table.Used_Entries")->number);

        // The stored text must match, line by line, what Build_Concentrator_Text yields for the
        // compiled ParGen and sub-band.
        const std::vector<std::string> expected =
            Build_Concentrator_Text(compiler.LoRaWAN_ParGen(), compiler.LoRaWAN_Infos().Freq_SubBand);
        const DumpNode* lines = b2.root.find("Concentrator_Text.Lines");
        ASSERT_NE(lines, nullptr);
        ASSERT_EQ(lines->children.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(lines->children[i].text, expected[i]) << "line " << i + 1;
    }
}
