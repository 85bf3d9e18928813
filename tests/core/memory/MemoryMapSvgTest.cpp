/*
 * Renders a MemoryMap as SVG and parses the result with pugixml to check that it is well-formed
 * XML. The picture should hold one group per memory, a hatched rectangle per overlap with a title
 * naming every writer, a rectangle for the diagnostic byte and a legend of device names.
 * MemoryMapSvgOptions then limit the picture to one memory, prefix its ids and drop the legend.
 */
#include "core/memory/MemoryMapSvg.h"

#include "core/lang/StringTable.h"
#include "core/lorawan/DeviceLoRa.h"
#include "core/s7/S7Rules.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>

using namespace tessera;

namespace {

const StringTable& english() {
    static const StringTable table = [] {
        StringTable t;
        t.Build_Default_Strings();
        return t;
    }();
    return table;
}

TRuleLoRa rule(const std::string& position, const std::string& count, const std::string& mnemonic) {
    TRuleLoRa r;
    r.FPort = "1";
    r.FStartBit = "0";
    r.FPosBit = position;
    r.FNumBits = count;
    r.FMnemonic = mnemonic;
    return r;
}

} // namespace

TEST(MemoryMapSvg, IsWellFormedAndNamesOwnersOverlapsAndTheDiagnosticByte) {
    auto devices = std::make_unique<LoRaWANDeviceList>();
    auto s7 = std::make_unique<S7Tables>();
    (*devices)[0].FDeviceEUI = "70B3D57ED0000001";
    (*devices)[0].FDeviceName = "Tank <A&B>";
    (*devices)[0].UpLinkRules = {rule("60", "8", "Level \"raw\" & 'scaled'")};
    (*devices)[1].FDeviceEUI = "70B3D57ED0000002";
    (*devices)[1].UpLinkRules = {rule("66", "4", "Pressure\x01")};
    // Device 1 writes bytes 60-67 and device 2 bytes 66-69, so bytes 66-67 are the one overlap.
    // The device name, the mnemonic and the control byte in "Pressure\x01" test how texts are
    // written into XML.
    const MemoryMap map = build_memory_map(*devices, true, *s7, "130");

    const std::string svg = memory_map_svg(map, english());
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_string(svg.c_str());
    ASSERT_TRUE(parsed) << parsed.description() << " at " << parsed.offset;
    const pugi::xml_node root = doc.child("svg");
    ASSERT_TRUE(root);
    EXPECT_STREQ(root.attribute("xmlns").value(), "http://www.w3.org/2000/svg");
    EXPECT_EQ(root.select_nodes("//g[@class='memory']").size(), 3u);

    // Bytes 60-65 and 66-67 of line 0 become two titled runs; the hatched overlap spans 66-67 of that line.
    const pugi::xpath_node_set overlaps = root.select_nodes("//rect[@class='overlap']");
    ASSERT_EQ(overlaps.size(), 1u);
    // The overlap covers two bytes and its rectangle is 24 wide, 12 per byte.
    EXPECT_EQ(overlaps[0].node().attribute("width").as_int(), 2 * 12);
    bool titled = false;
    // The title is compared after parsing, so its quotes, ampersand and apostrophe come back as
    // typed, while the control byte after "Pressure" comes back as a space.
    for (const pugi::xpath_node& t : root.select_nodes("//rect/title"))
        titled = titled || std::string(t.node().text().get()) ==
                               "Byte 66-67\nOverlap: written by more than one device or row\n"
                               "Device 1 (70B3D57ED0000001), UpLink Rule 1 - Level \"raw\" & 'scaled'\n"
                               "Device 2 (70B3D57ED0000002), UpLink Rule 1 - Pressure ";
    EXPECT_TRUE(titled);
    // Byte 130 sits on line 2 (64 bytes a line), column 2.
    const pugi::xml_node diagnostic = root.select_node("//rect[@class='diagnostic']").node();
    ASSERT_TRUE(diagnostic);
    EXPECT_STREQ(diagnostic.child("title").text().get(), "Diagnostic data from byte 130");
    // The legend text is matched after parsing, so the "<" and "&" in the device name must have
    // been escaped in the SVG.
    EXPECT_TRUE(root.select_node("//g[@class='legend']/text[.='Device 1: Tank <A&B>']"));

    // One memory alone, with its own ids, for pages holding several pictures.
    MemoryMapSvgOptions one;
    // memories is a bit mask with one bit per MemoryKind, and only the S7_Output bit is set here.
    one.memories = 1u << static_cast<unsigned>(MemoryKind::S7_Output);
    one.id_prefix = "out-";
    one.legend = false;
    pugi::xml_document single;
    ASSERT_TRUE(single.load_string(memory_map_svg(map, english(), one).c_str()));
    EXPECT_EQ(single.select_nodes("//g[@class='memory']").size(), 1u);
    EXPECT_TRUE(single.select_node("//g[@id='out-s7-output']"));
    EXPECT_FALSE(single.select_node("//g[@class='legend']"));
}
