/*
 * Checks that the bank-2 size estimate agrees with the compiler. Bank2_Size is computed from the
 * project files alone, and also from the files plus a device list as the window holds it; each
 * must equal the byte count of a real compile. compiled_size gives the reference figure in every
 * test. The last test checks how BankUsage words the figure and when it warns.
 */
#include "core/compiler/BankUsage.h"

#include "core/common/AtomicFile.h"
#include "core/lang/StringTable.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"
#include "tests/core/compiler/CompilerTestSupport.h"
#include "tests/support/LargestProject.h"

#include <gtest/gtest.h>

using namespace tessera;
using compiler_test::TempDir;

namespace {

const std::filesystem::path Full_Project = std::filesystem::path(TESSERA_TEST_DATA_DIR) / "compiler" / "full";

size_t compiled_size(const ProjectFiles& files) {
    ConfigurationCompiler compiler;
    compiler.Compile_Configuration(files);
    return compiler.Bank2().size();
}

// The window's figure: the devices as loaded into the window's list.
size_t window_size(const ProjectFiles& files, bool mode_master) {
    LoRaWANDeviceList list;
    load_lorawan_gateway(files.LoRaWAN_Gateway, mode_master, list);
    return Bank2_Size(files, list);
}

} // namespace

TEST(BankUsage, FigureEqualsWhatTheCompilerWrites) {
    const TempDir empty("bank_usage_empty");
    const TempDir largest("bank_usage_largest");
    const ProjectFiles big = test_projects::write_largest(largest.path());
    struct Case {
        const char* name;
        ProjectFiles files;
        bool fits_window; // the largest project has more rules on one device than a rule table holds
    };
    const Case cases[] = {
        {"no files", ProjectFiles::In_Folder(empty.path()), true},
        {"small fixture", ProjectFiles::In_Folder(Full_Project), true},
        {"largest project", big, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t compiled = compiled_size(c.files);
        // Both figures come from the same files, so any change to the compiled layout must be
        // matched in Bank2_Size.
        EXPECT_EQ(Bank2_Size(c.files), compiled);
        if (c.fits_window) {
            EXPECT_EQ(window_size(c.files, true), compiled);
        }
    }
    // This keeps the largest project near the limit, so the equality above covers a nearly full
    // bank and not only small images.
    EXPECT_GT(Bank2_Size(big), Bank2_Buffer_Size * 99 / 100);
}

TEST(BankUsage, WindowFigureEqualsWhatTheSavedDevicesCompileToInBothModes) {
    for (const char* mode : {"Gateway", "End Node"}) {
        SCOPED_TRACE(mode);
        const TempDir dir("bank_usage_mode");
        std::string par_gen = read_file_bytes(Full_Project / "ParGen.xml");
        const std::string gateway = "<LoRaWAN_Mode>Gateway</LoRaWAN_Mode>";
        // The fixture's ParGen.xml must hold the Gateway element exactly as written. It is swapped
        // for the mode under test, so the compile runs in that mode.
        par_gen.replace(par_gen.find(gateway), gateway.size(), std::string("<LoRaWAN_Mode>") + mode + "</LoRaWAN_Mode>");
        write_file_atomically(dir.path() / "ParGen.xml", par_gen);
        write_file_atomically(dir.path() / "S7_Protocol.xml", read_file_bytes(Full_Project / "S7_Protocol.xml"));
        const ProjectFiles files = ProjectFiles::In_Folder(dir.path());
        LoRaWANDeviceList list;
        // The devices are read from the fixture because the temporary folder has no gateway file
        // yet. save_lorawan_gateway below writes them there, so compile and estimate see the same
        // list.
        load_lorawan_gateway(Full_Project / "LoRaWAN_Gateway.xml", std::string(mode) == "Gateway", list);
        // Test values of every kind: hexadecimal with blanks around and an odd number of digits, characters
        // beyond ASCII, nothing.
        const struct {
            bool hex;
            const char* value;
        } tests[] = {{true, " 0A1 "}, {true, "0a1b"}, {false, "Z\xC3\xBCrich "}, {false, "\xE2\x82\xAC"}, {true, ""}};
        for (const auto& t : tests) {
            TRuleLoRa& r = list[0].UpLinkRules.emplace_back();
            r.FPort = "7";
            r.FStartTest = "0";
            r.FLenTest = "2";
            r.FHexTest = t.hex;
            r.FValueTest = t.value;
            r.FStartBit = "0";
            r.FNumBits = "1";
            r.FPosBit = "0";
        }
        // Saving first means the compile reads back exactly the rules just appended, odd test
        // values included, and the estimate must size their test bytes the same way.
        save_lorawan_gateway(files.LoRaWAN_Gateway, list);
        EXPECT_EQ(Bank2_Size(files, list), compiled_size(files));
    }
}

TEST(BankUsage, WindowFigureFollowsTheTables) {
    const ProjectFiles files = ProjectFiles::In_Folder(Full_Project);
    LoRaWANDeviceList list;
    load_lorawan_gateway(files.LoRaWAN_Gateway, true, list);
    const size_t before = Bank2_Size(files, list);
    // One more enabled uplink rule with two test bytes on an enabled device: 24 bytes of rule, 2 of test.
    int enabled = 0;
    while (!list[enabled].FEnable)
        ++enabled;
    TRuleLoRa rule;
    rule.FPort = "5";
    rule.FStartTest = "0";
    rule.FLenTest = "2";
    rule.FHexTest = true;
    rule.FValueTest = "0A1B";
    rule.FStartBit = "0";
    rule.FNumBits = "2";
    rule.FPosBit = "0";
    list[enabled].UpLinkRules.push_back(rule);
    EXPECT_EQ(Bank2_Size(files, list), before + 26);
}

TEST(BankUsage, LabelAndWarnings) {
    const StringTable strings = [] {
        StringTable t;
        t.Build_Default_Strings();
        return t;
    }();
    struct Case {
        size_t size;
        const char* label;
        const char* warning; // "" for none
    };
    const Case cases[] = {
        {312480, "Bank 2: 312 480 of 524 288 bytes (60 %)", ""},
        {471859, "Bank 2: 471 859 of 524 288 bytes (90 %)", ""},
        {471860, "Bank 2: 471 860 of 524 288 bytes (90 %)", "Warning!! Bank 2 would take 471 860 of its 524 288 bytes (90 %)"},
        {524288, "Bank 2: 524 288 of 524 288 bytes (100 %)",
         "Warning!! Bank 2 would take 524 288 of its 524 288 bytes (100 %)"},
        {524289, "Bank 2: 524 289 of 524 288 bytes (100 %)",
         "Warning!! Bank 2 would take 524 289 bytes, more than the 524 288 it holds: the configuration cannot be "
         "compiled"},
        {999, "Bank 2: 999 of 524 288 bytes (0 %)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Worked thresholds: 90 % of 524 288 is 471 859.2. So 471 859 gets no warning although its
        // label rounds to 90 %, and 471 860 is the first warned size. 312 480 is 59.6 % and shows
        // as 60. Above 524 288 the warning says the configuration cannot be compiled.
        const BankUsage usage{c.size};
        EXPECT_EQ(usage.label(strings), c.label);
        const std::optional<RowWarning> w = usage.warning();
        EXPECT_EQ(w ? w->format(strings) : "", c.warning);
    }
}
