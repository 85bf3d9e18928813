/*
 * Compiles fixture projects and compares each bank image byte for byte with one assembled here by
 * ByteWriter, field by field in file order. initial_bank1 and finish_bank1 bracket the bank-1
 * image: fixed fields first, then per-project fields, then the trailer and checksum, which must
 * come last. The remaining tests cover writing both bank files as a pair, keeping the previous
 * pair when a write fails, refusing to write after a failed compile, and the exact 524288-byte
 * limit of bank 2.
 */
#include "core/compiler/Compiler.h"

#include "core/common/Error.h"
#include "core/compiler/ConcentratorText.h"

#include "CompilerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tessera;
using compiler_test::ByteWriter;
using compiler_test::TempDir;

namespace {

const std::filesystem::path Full_Project = std::filesystem::path(TESSERA_TEST_DATA_DIR) / "compiler" / "full";

std::vector<uint8_t> to_vector(std::span<const uint8_t> s) {
    return {s.begin(), s.end()};
}

// The bank-1 image before ParGen.xml: fixed family fields and the initial Ethernet identity.
ByteWriter initial_bank1() {
    // Offsets 40 to 51 hold three four-byte addresses, which FullProjectImages overwrites with the
    // project's own.
    ByteWriter b(2048);
    b.u32(0, 250000);
    b.u32(4, 250000);
    b.u32(12, 9600);
    b.raw(40, {192, 168, 2, 205, 255, 255, 255, 0, 255, 255, 255, 255});
    b.u16(52, 10000);
    b.u16(54, 10001);
    b.u16(56, 10001);
    b.raw(436, {8, 8, 8, 8, 8, 8, 8, 8});
    return b;
}

// Must run after every other bank-1 write. It sets the bank-2 base, the S7 rule count and the
// LoRaWAN area address, then sums bytes 0 to 2043 into offset 2044, so any later write would leave
// the checksum stale.
void finish_bank1(ByteWriter& b, uint32_t s7_rules) {
    b.u32(1620, 0x80000);
    b.u32(1624, s7_rules);
    b.u32(1652, 0x87000);
    uint32_t sum = 0;
    for (size_t i = 0; i < 2044; ++i)
        sum += b.bytes()[i];
    b.u32(2044, sum);
}

// Each line gets a '\n' and the whole text one final NUL. The text therefore takes the sum of
// (length + 1) plus 1 bytes, the same count Bank2LimitIsExact uses.
void add_text(ByteWriter& b, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        b.add_text(line);
        b.add8('\n');
    }
    b.add8(0);
}

struct S7Entry {
    std::array<uint8_t, 4> ip;
    uint32_t poll;
    uint16_t plc_add, db, port, position;
    uint8_t bit, type, data_type, identifier, options, plc_bit, area, rack_slot, length;
};

// Entries are 28 bytes at index * 28. The IP is stored with its last octet first, bytes 16 and 17
// are left as they were and byte 22 is always zero.
void put_entry(ByteWriter& b, size_t index, const S7Entry& e) {
    const size_t o = index * 28;
    b.raw(o, {e.ip[3], e.ip[2], e.ip[1], e.ip[0]});
    b.u32(o + 4, e.poll);
    b.u16(o + 8, e.plc_add);
    b.u16(o + 10, e.db);
    b.u16(o + 12, e.port);
    b.u16(o + 14, e.position);
    b.raw(o + 18, {e.bit, e.type, e.data_type, e.identifier, 0, e.options, e.plc_bit, e.area, e.rack_slot, e.length});
}

void expect_same(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    const auto diff = std::mismatch(actual.begin(), actual.end(), expected.begin());
    if (diff.first != actual.end()) {
        const size_t at = static_cast<size_t>(diff.first - actual.begin());
        // The dump starts up to 8 bytes before the difference; min keeps the start from wrapping
        // below zero when the difference is near the beginning.
        ADD_FAILURE() << "first difference at offset " << at << ": "
                      << compiler_test::hex_dump(actual, at - std::min<size_t>(at, 8), 24) << "instead of "
                      << compiler_test::hex_dump(expected, at - std::min<size_t>(at, 8), 24);
    }
}

} // namespace

TEST(Compiler, NoProjectFiles) {
    TempDir dir("empty_project");
    ConfigurationCompiler compiler;
    compiler.Compile_Configuration(ProjectFiles::In_Folder(dir.path()));

    ByteWriter bank1 = initial_bank1();
    finish_bank1(bank1, 0);
    expect_same(to_vector(compiler.Bank1()), bank1.bytes());

    // Bank 2 opens with 28672 zero bytes for an empty S7 table, then a nine-word header: no
    // devices, no rules, and the device list at 0x87024. The rule list and the text are both at
    // 0x895A4 because there are neither rules nor test bytes between them.
    ByteWriter bank2(28672);
    for (uint32_t v : {0u, 0u, 0x87024u, 0x895A4u, 0x895A4u, 0u, 0u, 0u, 0u})
        bank2.add32(v);
    // These are 100 empty device slots of 96 bytes. With no ParGen.xml the text comes from the
    // defaults and sub-band 0.
    bank2.add_zeros(9600);
    add_text(bank2, Build_Concentrator_Text(Default_LoRaWAN_ParGen(), 0));
    expect_same(to_vector(compiler.Bank2()), bank2.bytes());
}

TEST(Compiler, FullProjectImages) {
    ConfigurationCompiler compiler;
    compiler.Compile_Configuration(ProjectFiles::In_Folder(Full_Project));

    ByteWriter bank1 = initial_bank1();
    bank1.raw(40, {10, 1, 2, 3, 255, 255, 0, 0, 10, 1, 0, 254});
    bank1.u32(276, 30000);
    bank1.u16(1256, 1);
    bank1.text(1300, "KQ-Plant-7");
    bank1.raw(1340, {9, 9, 9, 9});
    bank1.raw(1420, {1, 0, 0, 1});
    bank1.u16(1434, 250);
    bank1.text(1644, "1.000");
    finish_bank1(bank1, 3);
    expect_same(to_vector(compiler.Bank1()), bank1.bytes());

    ByteWriter bank2(28672);
    put_entry(bank2, 0, {{192, 168, 1, 10}, 500, 20, 5, 102, 100, 0, 30, 5, 10, 0x04, 0, 0x81, 1, 2});
    put_entry(bank2, 1, {{192, 168, 1, 12}, 2000, 300, 700, 102, 1400, 3, 40, 25, 15, 0x08, 7, 0x83, 35, 20});
    put_entry(bank2, 2, {{10, 0, 0, 2}, 0, 4, 9, 102, 8, 0, 20, 8, 10, 0x21, 0, 0x80, 3, 4});

    // Five 24-byte rules come before the test bytes. The four test bytes below end at tests + 4,
    // which is both the text address in the header and where rules without tests point.
    const uint32_t rules = 0x895A4, tests = rules + 5 * 24;
    // Header: 2 devices, 5 rules, addresses, gateway mode, US915, RX2 code 10, diagnostics at 40, sub-band 2.
    for (uint32_t v : {2u, 5u, 0x87024u, rules, tests + 4, 0x1111u})
        bank2.add32(v);
    bank2.add({1, 10, 0, 0});
    bank2.add32(40);
    bank2.add({2, 0, 0, 0});

    // First device, 96 bytes: EUIs, then the name zero-padded up to the key at offset 64, then
    // DevADDR 0, options, timeout and a final byte.
    bank2.add({0x30, 0x05, 0x1C, 0x00, 0x0B, 0xA3, 0x04, 0x00});
    bank2.add({0x01, 0x00, 0x00, 0xD0, 0x7E, 0xD5, 0xB3, 0x70});
    bank2.add_text("Tank level");
    bank2.add_zeros(6 + 16 + 16);
    bank2.add({0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6, 0xAB, 0xF7, 0x15, 0x88, 0x09, 0xCF, 0x4F, 0x3C});
    bank2.add32(0);
    bank2.add32(0x122);
    bank2.add32(60000);
    bank2.add({11, 0, 0, 0});

    // Second device: the same layout with two filled 16-byte keys and a zero one at 64. The 98
    // zero slots after it make up the 100.
    bank2.add({0xF2, 0xA1, 0x05, 0xD0, 0x7E, 0xD5, 0xB3, 0x70});
    bank2.add_zeros(8);
    bank2.add_text("Valve");
    bank2.add_zeros(11);
    bank2.add({0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F});
    bank2.add({0xF0, 0xE0, 0xD0, 0xC0, 0xB0, 0xA0, 0x90, 0x80, 0x70, 0x60, 0x50, 0x40, 0x30, 0x20, 0x10, 0x00});
    bank2.add_zeros(16);
    bank2.add({0xDA, 0x1B, 0x01, 0x26});
    bank2.add32(0x20);
    bank2.add32(0);
    bank2.add({10, 0, 0, 0});
    bank2.add_zeros(98 * 96);

    struct Rule {
        uint16_t device, port, start_test, len_test;
        uint32_t test_address, time_poll;
        uint16_t frame, memory, bytes, options;
    };
    // Rules 0 and 1 own two test bytes each, at tests and tests + 2. The other rules point at
    // tests + 4, the end of the test bytes.
    const Rule expected_rules[] = {
        {0, 2, 0, 2, tests, 0, 2, 10, 4, 0},
        {0, 3, 0, 2, tests + 2, 0, 2, 14, 1, 0},
        {0, 5, 0xFFFF, 0xFFFF, tests + 4, 0, 0, 16, 8, 0},
        {0, 20, 0, 0, tests + 4, 60000, 0, 0, 2, 0x0C},
        {1, 30, 0, 0, tests + 4, 0, 1, 32, 1, 0x0B},
    };
    for (const Rule& r : expected_rules) {
        for (uint16_t v : {r.device, r.port, r.start_test, r.len_test})
            bank2.add16(v);
        bank2.add32(r.test_address);
        bank2.add32(r.time_poll);
        for (uint16_t v : {r.frame, r.memory, r.bytes, r.options})
            bank2.add16(v);
    }
    bank2.add({0x0A, 0x1B, 'O', 'K'});

    // The expected text rebuilds ParGen.xml's LoRaWAN settings on top of the defaults, with
    // sub-band 2 as in the header.
    TLoRaWAN_ParGen pg = Default_LoRaWAN_ParGen();
    pg.RF_Band = 1;
    pg.Server_Add = "10.0.0.5";
    pg.Server_Port_Up = "1700";
    pg.Server_Port_Down = "1701";
    pg.NetworkType = "true";
    add_text(bank2, Build_Concentrator_Text(pg, 2));
    expect_same(to_vector(compiler.Bank2()), bank2.bytes());
}

TEST(Compiler, StoredConcentratorTextHoldsNoCarriageReturn) {
    TempDir dir("carriage_return");
    // &#13; puts a carriage return into the server address. It is expected to be gone from the
    // stored text, leaving "lns".
    compiler_test::write_text(dir / "ParGen.xml",
                              "<Par_Gen><LoRaWAN_Server_Address>lns&#13;</LoRaWAN_Server_Address></Par_Gen>");
    ConfigurationCompiler compiler;
    compiler.Compile_Configuration(ProjectFiles::In_Folder(dir.path()));
    const std::vector<uint8_t> bank2 = to_vector(compiler.Bank2());
    // With no S7 entries, devices or rules, the text starts at the rule list address; subtracting
    // 0x80000 turns that bank address into a file offset.
    const std::string text(bank2.begin() + 0x895A4 - 0x80000, bank2.end());
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_NE(text.find("        \"server_address\": \"lns\",\n"), std::string::npos);
    // The length argument keeps the embedded NUL, so the text must end with '}', a newline and its
    // NUL.
    EXPECT_EQ(text.substr(text.size() - 3), std::string("}\n\0", 3));
}

TEST(Compiler, WritesBothBankFilesAndReplacesLongerOnes) {
    TempDir dir("write");
    const auto bin = dir / "bin";
    std::filesystem::create_directory(bin);
    // Longer leftover files check that writing replaces each whole file rather than overwriting
    // only its start.
    compiler_test::write_text(bin / "bank1.bin", std::string(5000, 'x'));
    compiler_test::write_text(bin / "bank2.bin", std::string(600000, 'x'));

    ConfigurationCompiler compiler;
    compiler.Compile_Configuration(ProjectFiles::In_Folder(Full_Project));
    compiler.Write_Bank_Files(bin);
    const std::vector<uint8_t> bank1 = compiler_test::read_bytes(bin / "bank1.bin");
    const std::vector<uint8_t> bank2 = compiler_test::read_bytes(bin / "bank2.bin");
    EXPECT_EQ(bank1, to_vector(compiler.Bank1()));
    EXPECT_EQ(bank2, to_vector(compiler.Bank2()));

    compiler.Compile_Configuration(ProjectFiles::In_Folder(Full_Project));
    compiler.Write_Bank_Files(bin);
    EXPECT_EQ(compiler_test::read_bytes(bin / "bank1.bin"), bank1);
    EXPECT_EQ(compiler_test::read_bytes(bin / "bank2.bin"), bank2);
    // Exactly two entries means no temporary or extra files remain after writing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(bin), std::filesystem::directory_iterator()), 2);
}

TEST(Compiler, WriteFailuresAreReportedAndKeepThePreviousPair) {
    TempDir dir("write_fail");
    ConfigurationCompiler compiler;
    compiler.Compile_Configuration(ProjectFiles::In_Folder(Full_Project));

    // No bin folder: an error naming the file, and nothing created.
    try {
        // The missing folder must fail with an error naming bank1.bin, and the folder must not be
        // created.
        compiler.Write_Bank_Files(dir / "bin");
        FAIL() << "expected an error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("bank1.bin"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "bin"));

    // bank2.bin cannot be replaced: the error names it and bank1.bin keeps its previous content.
    const auto bin = dir / "bin";
    // A nonempty directory named bank2.bin cannot be replaced by a file, so the pair fails at
    // bank2.bin. bank1.bin must then still hold "previous".
    std::filesystem::create_directories(bin / "bank2.bin" / "blocker");
    compiler_test::write_text(bin / "bank1.bin", "previous");
    try {
        compiler.Write_Bank_Files(bin);
        FAIL() << "expected an error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("bank2.bin"), std::string::npos) << e.what();
    }
    const std::vector<uint8_t> previous = compiler_test::read_bytes(bin / "bank1.bin");
    EXPECT_EQ(std::string(previous.begin(), previous.end()), "previous");

    // Without an earlier bank1.bin, the new one does not stay behind alone.
    std::filesystem::remove(bin / "bank1.bin");
    // With no earlier bank1.bin to restore, the failed pair must leave no bank1.bin at all.
    EXPECT_THROW(compiler.Write_Bank_Files(bin), Error);
    EXPECT_FALSE(std::filesystem::exists(bin / "bank1.bin"));
}

TEST(Compiler, FailedCompilationLeavesNothingToWrite) {
    TempDir dir("failed");
    std::filesystem::create_directory(dir / "bin");
    ConfigurationCompiler compiler;
    // Before any compile there is nothing to write.
    EXPECT_THROW(compiler.Write_Bank_Files(dir / "bin"), Error);
    compiler.Compile_Configuration(ProjectFiles::In_Folder(Full_Project));
    compiler_test::write_text(dir / "S7_Protocol.xml", "<S7_Protocol>");
    // A truncated S7_Protocol.xml fails to compile, and the images from the earlier successful
    // compile must no longer be writable.
    EXPECT_THROW(compiler.Compile_Configuration(ProjectFiles::In_Folder(dir.path())), Error);
    EXPECT_THROW(compiler.Write_Bank_Files(dir / "bin"), Error);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "bin"));
}

TEST(Compiler, Bank2LimitIsExact) {
    // One device whose rules and test bytes fill bank 2 exactly to 524288 bytes, then one byte more.
    const size_t text = [] {
        size_t n = 1;
        for (const std::string& line : Build_Concentrator_Text(Default_LoRaWAN_ParGen(), 0))
            n += line.size() + 1;
        return n;
    }();
    // Space left for rules and tests: 524288 minus the 28672-byte S7 area, the 36-byte header, 100
    // device slots of 96 bytes and the text. Each rule takes 24 bytes, and the remainder, under
    // 24, becomes the first rule's test value, one byte per character, so the image ends exactly
    // at 524288.
    const size_t room = 524288 - 28672 - 36 - 100 * 96 - text;
    const size_t rules = room / 24;
    const size_t rest = room % 24;
    const auto project = [&](size_t extra) {
        std::string xml = R"(<LoRaWAN_Gateway><LoRaWAN_Devices_List><LoRaWAN_Device Enable="Y" DeviceEUI="1" )"
                          R"(JoinEUI="" DeviceName="" ActivationMethod="" NetworkSessionKey="" )"
                          R"(ApplicationSessionKey="" ApplicationKey="" DeviceAddress=""><LoRaWAN_Rules>)"
                          "<LoRaWAN_UpLink_Rules>";
        // Only the first rule carries test characters. With extra = 1 the image would be 524289
        // bytes, which must fail with an error naming both sizes.
        for (size_t i = 0; i < rules; ++i)
            xml += "<Rule Enable=\"Y\" Port=\"1\" ValueTest=\"" + std::string(i == 0 ? rest + extra : 0, 'v') +
                   "\" StartBit=\"0\" NumberBits=\"1\" PositionBit=\"0\"/>";
        return xml + "</LoRaWAN_UpLink_Rules><LoRaWAN_DownLink_Rules/></LoRaWAN_Rules></LoRaWAN_Device>"
                     "</LoRaWAN_Devices_List></LoRaWAN_Gateway>";
    };
    TempDir dir("limit");
    ConfigurationCompiler compiler;
    compiler_test::write_text(dir / "LoRaWAN_Gateway.xml", project(0));
    compiler.Compile_Configuration(ProjectFiles::In_Folder(dir.path()));
    EXPECT_EQ(compiler.Bank2().size(), 524288u);
    // The last byte is the text's NUL, so nothing was cut to make the image fit.
    EXPECT_EQ(compiler.Bank2().back(), 0);

    compiler_test::write_text(dir / "LoRaWAN_Gateway.xml", project(1));
    try {
        compiler.Compile_Configuration(ProjectFiles::In_Folder(dir.path()));
        FAIL() << "expected an error";
    } catch (const Error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("524289"), std::string::npos) << what;
        EXPECT_NE(what.find("524288"), std::string::npos) << what;
    }
}
