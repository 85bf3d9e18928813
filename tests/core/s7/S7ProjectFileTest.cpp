/*
 * Tests the check-then-save pair that runs on S7_Protocol.xml in a project directory. Every case
 * starts from a fresh directory and optionally writes the file. Both validate_s7_protocol_file and
 * resave_s7_protocol_file must return the case's message, or none when it is empty. The bytes on
 * disk are then compared, which shows that the resave rewrites the file only when the check
 * passes.
 */
#include "core/s7/S7ProjectFile.h"

#include "core/common/AtomicFile.h"
#include "core/lang/StringTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tessera;

namespace {

const fs::path Data = fs::path(TESSERA_TEST_DATA_DIR) / "s7";

// Builds count identical read rules without an Enable attribute, to go past the 512-row table.
std::string many_read_rules(int count) {
    std::string xml = "<S7_Protocol><S7_Protocol_Read>";
    for (int i = 0; i < count; ++i)
        xml += "<row PLC_Address=\"10.0.0.1\" PLC_Port=\"102\" PLC_Type=\"S7300\" Data_Type=\"Int\" "
               "Data_Identifier=\"DB\" DB_Number=\"1\" PLC_Area=\"Inputs (I)\" PLC_Add=\"0\" PLC_Bit=\"0\" "
               "PollTime=\"500\" Position=\"0\" Bit=\"0\" Swap=\"N\" SwapWord=\"N\" Mnemonic=\"\"/>";
    return xml + "</S7_Protocol_Read><S7_Protocol_Write/></S7_Protocol>";
}

} // namespace

TEST(S7ProjectFile, ValidateAndResaveLikeTheWindowsOk) {
    StringTable strings;
    strings.Build_Default_Strings();
    const std::string saved = read_file_bytes(Data / "saved.xml");
    std::string bad_port = saved;
    // 14 is the length of PLC_Port="102". The first rule's port becomes "x", which fails the port
    // range check.
    bad_port.replace(bad_port.find("PLC_Port=\"102\""), 14, "PLC_Port=\"x\"");
    struct Case {
        const char* name;
        std::optional<std::string> content; // nothing: no file
        const char* message;                // "" when the check passes
        std::optional<std::string> after_resave;
    };
    const Case cases[] = {
        {"missing file is written empty", std::nullopt, "",
         "<S7_Protocol><S7_Protocol_Read/><S7_Protocol_Write/></S7_Protocol><!--SW_VERSION = 1.000-->"},
        {"valid file is rewritten in the current format", "<?xml version=\"1.0\"?>\n" + saved, "", saved},
        {"failing check leaves the file", bad_port, "Error row 1!! [S7comm Read] PLC Port must be between 0 and 65535",
         bad_port},
        {"rules beyond 512 are not dropped", many_read_rules(513),
         "The file holds 513 S7comm Read rules: only the first 512 were loaded, the others will not be saved",
         many_read_rules(513)},
    };
    // The process id keeps concurrent test runs from sharing the directory.
    const fs::path dir = fs::temp_directory_path() / ("tessera_s7_project_" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty directory, so a file written by the previous case cannot
        // leak in.
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.content)
            write_file_atomically(dir / "S7_Protocol.xml", *c.content);
        EXPECT_EQ(validate_s7_protocol_file(dir, strings).value_or(""), c.message);
        EXPECT_EQ(resave_s7_protocol_file(dir, strings).value_or(""), c.message);
        // With no file, nothing left on disk would compare unequal to an engaged after_resave.
        EXPECT_EQ(read_file_bytes(dir / "S7_Protocol.xml"), c.after_resave);
    }
    fs::remove_all(dir);
}
