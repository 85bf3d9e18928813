/*
 * Tests update_command_xml, which turns an UpdateCommand into the XML of an Ethernet update, and
 * first_update_file_problem, which checks the image files that command would write. The option
 * chooses the operations: 0 gives the master folder's firmware then two banks from the project's
 * bin folder, 1 the firmware alone, and 2 the banks alone. read_back is copied into each
 * operation. The XML is parsed back with pugixml to compare chosen fields, and one test compares
 * the complete text.
 */
#include "core/update/UpdateCommandFile.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include <unistd.h>

using namespace tessera;

namespace {

// Keeps only the six fields that differ between cases; the others are covered by the exact-text
// test.
struct Op {
    std::string file, start, bank_type, read_back, write_css, go_to_app_after;
};

// Every child of Operations must be an Operation element with exactly 20 children, so an added or
// dropped field fails even where Op does not read it. A document that fails to parse is reported
// and yields an empty list.
std::vector<Op> operations(const std::string& xml) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml.c_str()));
    std::vector<Op> ops;
    for (pugi::xml_node op : doc.child("Ethernet_Update").child("Operations").children()) {
        EXPECT_STREQ(op.name(), "Operation");
        EXPECT_EQ(std::distance(op.children().begin(), op.children().end()), 20);
        ops.push_back({op.child_value("Ope_FileName"), op.child_value("Ope_Start_Address"),
                       op.child_value("Ope_Bank_Type"), op.child_value("Ope_Read_Back"),
                       op.child_value("Ope_Write_CSS"), op.child_value("Ope_GoToApp_After")});
    }
    return ops;
}

// The project folder contains a blank, which the expected file names show passed through
// unchanged.
UpdateCommand command(int option, bool read_back) {
    UpdateCommand c;
    c.ip_fields = {"192", "168", "1", "50"};
    c.option = option;
    c.read_back = read_back;
    c.dir_master = "/ws/MASTER";
    c.dir_project = "/ws/PROJECTS/Plant A";
    return c;
}

} // namespace

// Each file has a fixed start address and bank type: the firmware goes at 0x8000 as type 1 with
// Write_CSS 1, and each bank as type 2 with Write_CSS 0. GoToApp_After is 1 only on the last
// operation, so option 0 ends with bank2 and option 1 with the firmware.
TEST(UpdateCommandFile, OperationsFollowTheChosenItemAndReadBack) {
    const std::string fw = "/ws/MASTER/Img2231.sim", b1 = "/ws/PROJECTS/Plant A/bin/bank1.bin",
                      b2 = "/ws/PROJECTS/Plant A/bin/bank2.bin";
    const struct {
        int option;
        bool read_back;
        std::vector<Op> expected;
    } cases[] = {
        {0,
         true,
         {{fw, "0x8000", "1", "1", "1", "0"},
          {b1, "0x07000", "2", "1", "0", "0"},
          {b2, "0x80000", "2", "1", "0", "1"}}},
        {0,
         false,
         {{fw, "0x8000", "1", "0", "1", "0"},
          {b1, "0x07000", "2", "0", "0", "0"},
          {b2, "0x80000", "2", "0", "0", "1"}}},
        {1, true, {{fw, "0x8000", "1", "1", "1", "1"}}},
        {1, false, {{fw, "0x8000", "1", "0", "1", "1"}}},
        {2, true, {{b1, "0x07000", "2", "1", "0", "0"}, {b2, "0x80000", "2", "1", "0", "1"}}},
        {2, false, {{b1, "0x07000", "2", "0", "0", "0"}, {b2, "0x80000", "2", "0", "0", "1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << c.option << " read back " << c.read_back);
        const std::vector<Op> ops = operations(update_command_xml(command(c.option, c.read_back)));
        ASSERT_EQ(ops.size(), c.expected.size());
        for (size_t i = 0; i < ops.size(); ++i) {
            EXPECT_EQ(ops[i].file, c.expected[i].file);
            EXPECT_EQ(ops[i].start, c.expected[i].start);
            EXPECT_EQ(ops[i].bank_type, c.expected[i].bank_type);
            EXPECT_EQ(ops[i].read_back, c.expected[i].read_back);
            EXPECT_EQ(ops[i].write_css, c.expected[i].write_css);
            EXPECT_EQ(ops[i].go_to_app_after, c.expected[i].go_to_app_after);
        }
    }
}

// Because the whole string is compared, element order, self-closing empty elements, the missing
// XML declaration and the lack of whitespace all matter. The address fields appear joined by dots.
TEST(UpdateCommandFile, ExactTextOfHeaderAndOneOperation) {
    const std::string xml = update_command_xml(command(1, true));
    const std::string expected =
        "<Ethernet_Update><Version>1000</Version><Title>Norvane - KQ-2231 Ethernet Update</Title>"
        "<IP_Address_Dev>192.168.1.50</IP_Address_Dev><Application_Port>10000</Application_Port>"
        "<Boot_Port>2008</Boot_Port><Boot_Port_Sec>2007</Boot_Port_Sec>"
        "<Address_Protection>0x07800</Address_Protection><Protections><Protection>0x2D7</Protection></Protections>"
        "<Operations><Operation><Ope_Protection_Enabled/><Ope_GoToBoot_Before>0</Ope_GoToBoot_Before>"
        "<Ope_GoToApp_Before>0</Ope_GoToApp_Before><Ope_IP_Address/><Ope_Port>2008</Ope_Port>"
        "<Ope_Port_Sec>2007</Ope_Port_Sec><Ope_Erase_Memory>0</Ope_Erase_Memory>"
        "<Ope_FileName>/ws/MASTER/Img2231.sim</Ope_FileName><Ope_Start_Address>0x8000</Ope_Start_Address>"
        "<Ope_Memory_Type>0</Ope_Memory_Type><Ope_Bank_Type>1</Ope_Bank_Type><Ope_Read_Back>1</Ope_Read_Back>"
        "<Ope_Write_CSS>1</Ope_Write_CSS><Ope_Address_CSS>0x07A00</Ope_Address_CSS>"
        "<Ope_Command_CSS>0x02</Ope_Command_CSS><Ope_Write_Internal_Data>0</Ope_Write_Internal_Data>"
        "<Ope_WID_Address>0x07810</Ope_WID_Address><Ope_WID_Command>0x02</Ope_WID_Command>"
        "<Ope_WID_Data>0x00, 0x00, 0x00, 0x01</Ope_WID_Data><Ope_GoToApp_After>1</Ope_GoToApp_After>"
        "</Operation></Operations></Ethernet_Update>";
    EXPECT_EQ(xml, expected);
}

// The fields are joined with dots without trimming, checking or converting, so an empty field
// leaves two dots in a row.
TEST(UpdateCommandFile, AddressFieldsAreJoinedAsTyped) {
    UpdateCommand c = command(2, true);
    c.ip_fields = {" 10", "0x0A", "", "abc"};
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(update_command_xml(c).c_str()));
    EXPECT_STREQ(doc.child("Ethernet_Update").child_value("IP_Address_Dev"), " 10.0x0A..abc");
}

// The cases share one folder, and each arrange step stays in effect for the cases after it. The
// firmware is first absent, then a folder, then removed and written as a file. bank2 is deleted,
// then replaced by a link to nothing. missing is true when nothing usable exists at the path, a
// dangling link included, and false for a folder. A check of option 2 never looks at the firmware.
TEST(UpdateCommandFile, EveryFileOfTheChosenOperationsMustBeReadable) {
    namespace fs = std::filesystem;
    const fs::path ws = fs::temp_directory_path() / ("tessera_update_files_" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id left, so the firmware starts absent.
    fs::remove_all(ws);
    UpdateCommand c = command(0, true);
    c.dir_master = ws / "MASTER";
    c.dir_project = ws / "PROJECTS" / "P";
    const fs::path firmware = c.dir_master / "Img2231.sim", bank1 = c.dir_project / "bin" / "bank1.bin",
                   bank2 = c.dir_project / "bin" / "bank2.bin";
    fs::create_directories(c.dir_project / "bin");
    fs::create_directories(c.dir_master);
    const auto put = [](const fs::path& file) { std::ofstream(file) << "image"; };
    put(bank1);
    put(bank2);
    const struct {
        const char* name;
        int option;
        std::function<void()> arrange;
        std::optional<fs::path> problem;
        bool missing;
    } cases[] = {
        {"firmware missing, both", 0, [] {}, firmware, true},
        {"firmware missing, firmware only", 1, [] {}, firmware, true},
        {"firmware missing, configuration only", 2, [] {}, std::nullopt, false},
        {"firmware a folder", 1, [&] { fs::create_directory(firmware); }, firmware, false},
        {"firmware present", 0, [&] { fs::remove(firmware), put(firmware); }, std::nullopt, false},
        {"bank 2 missing", 0, [&] { fs::remove(bank2); }, bank2, true},
        {"bank 2 a dangling link", 2, [&] { fs::create_symlink(ws / "nowhere.bin", bank2); }, bank2, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // This runs before the check and is never undone, which is what gives later cases their
        // starting state.
        k.arrange();
        c.option = k.option;
        const std::optional<UpdateFileProblem> p = first_update_file_problem(c);
        ASSERT_EQ(p.has_value(), k.problem.has_value());
        if (p) {
            EXPECT_EQ(p->file, *k.problem);
            EXPECT_EQ(p->missing, k.missing);
        }
    }
    fs::remove_all(ws);
}
