/*
 * Checks Diff_Projects on two project folders holding LoRaWAN_Gateway.xml. Devices are paired by
 * EUI, ignoring case and surrounding blanks, so their order in the file does not matter; uplink
 * rules are paired by position.
 */
#include "core/compiler/ConfigurationDiff.h"

#include "core/lorawan/LoRaWAN_Gateway_Xml.h"
#include "tests/core/compiler/CompilerTestSupport.h"

#include <gtest/gtest.h>

using namespace tessera;
using compiler_test::TempDir;
using Change = DiffEntry::Change;

namespace {

TRuleLoRa rule(const std::string& port) {
    TRuleLoRa r;
    r.FPort = port;
    return r;
}

} // namespace

TEST(ConfigurationDiff, DevicesByEuiAndTheirRulesByPosition) {
    const TempDir a("diff_a"), b("diff_b");
    LoRaWANDeviceList list;
    list[0].FDeviceEUI = "0004A30B001C0530";
    list[0].UpLinkRules = {rule("1"), rule("2")};
    list[1].FDeviceEUI = "0004A30B001C0531";
    save_lorawan_gateway(a / "LoRaWAN_Gateway.xml", list);

    // The same devices in the other order, one EUI in lower case with blanks, rule 2 changed and a rule added.
    LoRaWANDeviceList other;
    other[0] = list[1];
    other[1] = list[0];
    other[1].FDeviceEUI = " 0004a30b001c0530 ";
    other[1].UpLinkRules = {rule("1"), rule("3"), rule("4")};
    save_lorawan_gateway(b / "LoRaWAN_Gateway.xml", other);

    const std::string file = "LoRaWAN_Gateway.xml";
    const std::string device = "device 0004A30B001C0530";
    // The EUI texts still differ, so the change is reported with both raw values. Rule numbers in
    // labels are 1-based, and a rule that only the second project has is reported as Added with
    // empty field and values.
    EXPECT_EQ(Diff_Projects(a.path(), b.path()),
              (std::vector<DiffEntry>{
                  {file, device, "DeviceEUI", Change::Changed, "0004A30B001C0530", " 0004a30b001c0530 "},
                  {file, device + ", uplink rule 2", "Port", Change::Changed, "2", "3"},
                  {file, device + ", uplink rule 3", "", Change::Added, "", ""},
              }));
    // Comparing a folder with itself yields no entries.
    EXPECT_TRUE(Diff_Projects(a.path(), a.path()).empty());
}
