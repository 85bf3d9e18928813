#include "cli/Cli.h"

#include "core/common/AtomicFile.h"
#include "core/lang/StringTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

using namespace tessera;
using namespace tessera::cli;
namespace fs = std::filesystem;

namespace {

const fs::path Workspace = fs::path(TESSERA_TEST_DATA_DIR) / "lang" / "workspace";

struct Result {
    int status;
    std::string out, err;
};

Result run(const Args& args) {
    std::ostringstream out, err;
    const int status = run_cli(args, out, err);
    return {status, out.str(), err.str()};
}

// The exported text as Read_Lng_File sees it, starting from a table that matches nothing.
StringTable read_back(const std::string& exported) {
    const fs::path file =
        fs::temp_directory_path() / ("tessera-language-export-" + std::to_string(std::random_device{}()) + ".lng");
    write_file_atomically(file, exported);
    StringTable table;
    table.Build_Default_Strings();
    for (int i = 0; i < StringTable::Size; ++i)
        table.set(i, "stale");
    table.Read_Lng_File(file);
    fs::remove(file);
    return table;
}

} // namespace

TEST(LanguageCommand, ExportReadsBackToTheLoadedTable) {
    struct Case {
        Args args;
        const char* language; // what Load_Language is given; nullptr: the built-in defaults
        bool note_on_stderr;
    };
    const std::string ws = Workspace.string();
    const Case cases[] = {
        {{"language", "export"}, nullptr, false},
        {{"language", "export", "--workspace", ws}, "English", false},
        {{"language", "export", "--workspace", ws, "--language", "Italiano"}, "Italiano", false},
        {{"language", "--language", "Francais", "export", "--workspace", ws}, "Francais", false},
        {{"language", "export", "--workspace", ws, "--language", "Klingon"}, "Klingon", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language ? c.language : "defaults");
        const Result r = run(c.args);
        ASSERT_EQ(r.status, Exit_OK) << r.err;
        EXPECT_EQ(r.err.empty(), !c.note_on_stderr) << r.err;

        StringTable expected;
        if (c.language) {
            std::string language = c.language;
            Load_Language(expected, Workspace / "LANGUAGE", language);
        } else {
            expected.Build_Default_Strings();
        }
        EXPECT_EQ(r.out, lng_file_text(expected));
        const StringTable back = read_back(r.out);
        for (int i = 0; i < StringTable::Size; ++i)
            ASSERT_EQ(back[i], expected[i]) << "entry " << i;
    }
}

TEST(LanguageCommand, BadUsageAndMissingWorkspace) {
    struct Case {
        Args args;
        int status;
    };
    const Case cases[] = {
        {{"language"}, Exit_Usage},
        {{"language", "import"}, Exit_Usage},
        {{"language", "export", "extra"}, Exit_Usage},
        {{"language", "export", "--workspace"}, Exit_Usage},
        {{"language", "export", "--language", "Italiano"}, Exit_Usage},
        {{"language", "export", "--workspace", (Workspace / "no-such-folder").string()}, Exit_Failure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.out.empty());
        EXPECT_FALSE(r.err.empty());
    }
}
