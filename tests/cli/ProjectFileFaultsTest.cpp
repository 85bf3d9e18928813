/*
 * Damages one project file at a time and checks that validate, resave and compile stop with an
 * error naming the file and what is wrong. None of them may overwrite the damaged file or the
 * compiled banks. Other tests cover ParGen.xml roots that still load, S7 rule tables larger than
 * the converter's 1024 rules, read-only folders and a full file system. Each test copies the
 * fixture's three project files into a fresh temporary folder. snapshot records the whole project
 * tree, so "nothing written" is checked as an equal snapshot.
 */
#include "cli/Cli.h"
#include "tests/cli/CliTestSupport.h"

#include "core/common/AtomicFile.h"
#include "tests/support/SmallFileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

using namespace tessera::cli;
namespace fs = std::filesystem;

namespace {

const fs::path Full_Project = fs::path(TESSERA_TEST_DATA_DIR) / "compiler" / "full";

using test::Result;
using test::run;

class ProjectFileFaults : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // Two random numbers keep concurrent runs apart.
        root_ = fs::temp_directory_path() / ("tessera-faults-" + std::to_string(rd()) + std::to_string(rd()));
        project_ = root_ / "Plant";
        fs::create_directories(project_ / "bin");
        for (const char* name : {"ParGen.xml", "S7_Protocol.xml", "LoRaWAN_Gateway.xml"})
            fs::copy_file(Full_Project / name, project_ / name);
    }
    void TearDown() override {
        std::error_code ec;
        // Folders made read-only by a test get their owner bits back first, since remove_all could
        // not delete inside them otherwise. Errors go to ec so that teardown never throws.
        for (const auto& e : fs::recursive_directory_iterator(root_, ec))
            if (e.is_directory(ec))
                fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::permissions(project_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    // Every entry of the project with what it is and, for files, its bytes: "nothing written" compares these.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> s;
        for (const auto& e : fs::recursive_directory_iterator(project_)) {
            const auto st = e.symlink_status();
            // Each value starts with the numeric file type, so replacing a file by a folder or a
            // link changes the value even when there are no bytes to compare.
            std::string v = std::to_string(static_cast<int>(st.type()));
            // Only regular files are read. A link is judged by symlink_status, not by its target,
            // and a FIFO is never opened.
            if (fs::is_regular_file(st))
                v += tessera::read_file_bytes(e.path());
            s[fs::relative(e.path(), project_).string()] = v;
        }
        return s;
    }

    fs::path root_, project_;
};

} // namespace

// A project file that exists as something else is an error naming it and what it is; nothing is written.
TEST_F(ProjectFileFaults, UnusableProjectFilesStopEveryCommand) {
    const std::string foreign = tessera::read_file_bytes(project_ / "LoRaWAN_Gateway.xml");
    struct Case {
        const char* file;
        std::function<void(const fs::path&)> make;
        const char* message;
    } const cases[] = {
        {"ParGen.xml", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); }, "is a FIFO, not a regular file"},
        {"ParGen.xml", [](const fs::path& p) { fs::create_directory(p); }, "is a folder, not a regular file"},
        {"ParGen.xml", [&](const fs::path& p) { std::ofstream(p) << foreign; },
         "its root element is LoRaWAN_Gateway instead of Par_Gen, and it holds none of the settings"},
        {"S7_Protocol.xml", [](const fs::path& p) { fs::create_symlink("/nonexistent/share/S7.xml", p); },
         "is a symbolic link whose target is missing"},
        {"LoRaWAN_Gateway.xml", [](const fs::path& p) { fs::create_directory(p); }, "is a folder"},
    };
    // Bank files with known contents show whether any command overwrote them.
    tessera::write_file_atomically(project_ / "bin" / "bank1.bin", "old 1");
    tessera::write_file_atomically(project_ / "bin" / "bank2.bin", "old 2");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.message);
        const fs::path file = project_ / c.file;
        fs::remove(file);
        // The old file is removed first so that the faulty object can be created at the same path.
        c.make(file);
        const auto before = snapshot();
        for (const char* command : {"validate", "resave"}) {
            // Each command must name the full path of the faulty file and the reason for the
            // fault.
            const Result r = run({command, project_.string()});
            EXPECT_EQ(r.status, Exit_Failure) << command;
            // validate reports what it found; resave's refusals are failures, on standard error.
            const std::string& said = std::string(command) == "resave" ? r.err : r.out;
            EXPECT_NE(said.find(std::string(c.file) + ": File " + file.string()), std::string::npos) << said;
            EXPECT_NE(said.find(c.message), std::string::npos) << said;
        }
        const Result compiled = run({"compile", project_.string()});
        EXPECT_EQ(compiled.status, Exit_Failure);
        EXPECT_NE(compiled.err.find("File " + file.string()), std::string::npos) << compiled.err;
        EXPECT_NE(compiled.err.find(c.message), std::string::npos) << compiled.err;
        // resave rewrites the other files in their current format; the faulty one stays as it is.
        auto after = snapshot();
        // bank1.bin still holding "old 1" shows that compile wrote no bank.
        EXPECT_EQ(after[c.file], before.at(c.file));
        EXPECT_EQ(after["bin/bank1.bin"], before.at("bin/bank1.bin"));
        // remove_all also deletes a folder made by the case, and the original file is copied back
        // for the next case.
        fs::remove_all(file);
        fs::copy_file(Full_Project / c.file, file);
    }
}

TEST_F(ProjectFileFaults, ParGenRootsThatStillLoad) {
    for (const char* text :
         {"<Par_Gen/>", "<Settings><Eth_Conn_Device_Name>Boiler</Eth_Conn_Device_Name></Settings>"}) {
        SCOPED_TRACE(text);
        std::ofstream(project_ / "ParGen.xml", std::ios::trunc) << text;
        EXPECT_EQ(run({"validate", project_.string()}).out.find("not a communication settings file"),
                  std::string::npos);
        const Result r = run({"compile", project_.string()});
        EXPECT_EQ(r.status, Exit_OK) << r.err;
    }
}

TEST_F(ProjectFileFaults, RulesBeyondTheConverterTableAreNamed) {
    // Builds an S7_Protocol.xml with the given numbers of enabled read and write rules, plus one
    // disabled read rule that does not count toward the limit.
    const auto rules = [](int read, int write) {
        std::string xml = "<S7_Protocol><S7_Protocol_Read>";
        for (int i = 0; i < read; ++i)
            xml += "<Rule Enable=\"Y\" PLC_Address=\"10.0.0.1\" PLC_Add=\"" + std::to_string(i) + "\"/>";
        xml += "<Rule Enable=\"N\"/></S7_Protocol_Read><S7_Protocol_Write>";
        for (int i = 0; i < write; ++i)
            xml += "<Rule Enable=\"Y\" PLC_Address=\"10.0.0.2\" PLC_Add=\"" + std::to_string(i) + "\"/>";
        return xml + "</S7_Protocol_Write></S7_Protocol>";
    };
    // 600 read rules plus 424 write rules fill the 1024-entry table exactly, so there is no
    // warning.
    std::ofstream(project_ / "S7_Protocol.xml", std::ios::trunc) << rules(600, 424);
    const Result fitting = run({"compile", project_.string()});
    ASSERT_EQ(fitting.status, Exit_OK) << fitting.err;
    EXPECT_EQ(fitting.err, "");
    const std::string bank2 = tessera::read_file_bytes(project_ / "bin" / "bank2.bin");

    // With 600 write rules, 600 + 600 - 1024 = 176 write rules are left out. Compile still
    // succeeds, and bank2.bin is byte for byte the same as before, since the first 424 write rules
    // are unchanged.
    std::ofstream(project_ / "S7_Protocol.xml", std::ios::trunc) << rules(600, 600);
    const Result over = run({"compile", project_.string()});
    EXPECT_EQ(over.status, Exit_OK);
    EXPECT_EQ(over.err, "tessera-cli compile: warning: S7_Protocol.xml: 176 enabled rules of S7_Protocol_Write left "
                        "out: the converter's S7comm table holds 1024 rules\n");
    EXPECT_EQ(tessera::read_file_bytes(project_ / "bin" / "bank2.bin"), bank2);

    // Read rules are placed first: 1025 read rules leave out 1 read rule and both write rules.
    std::ofstream(project_ / "S7_Protocol.xml", std::ios::trunc) << rules(1025, 2);
    EXPECT_EQ(run({"compile", project_.string()}).err,
              "tessera-cli compile: warning: S7_Protocol.xml: 1 enabled rule of S7_Protocol_Read left out: the "
              "converter's S7comm table holds 1024 rules\n"
              "tessera-cli compile: warning: S7_Protocol.xml: 2 enabled rules of S7_Protocol_Write left out: the "
              "converter's S7comm table holds 1024 rules\n");
}

TEST_F(ProjectFileFaults, ReadOnlyFoldersKeepThePreviousFiles) {
    ASSERT_EQ(run({"compile", project_.string()}).status, Exit_OK);
    // A new valid ParGen.xml gives resave and compile something to write.
    std::ofstream(project_ / "ParGen.xml", std::ios::trunc)
        << "<Par_Gen><Eth_Conn_Device_Name>x</Eth_Conn_Device_Name></Par_Gen>";
    const auto before = snapshot();
    // No write bit at all, which holds also for root.
    fs::permissions(project_ / "bin", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(project_, fs::perms::owner_read | fs::perms::owner_exec);

    // resave names the file and reports the project folder as read-only.
    const Result resaved = run({"resave", project_.string()});
    EXPECT_EQ(resaved.status, Exit_Failure);
    EXPECT_NE(resaved.err.find("ParGen.xml: Cannot write file " + (project_ / "ParGen.xml").string() + ": the folder " +
                               project_.string() + " is read-only"),
              std::string::npos)
        << resaved.err;
    // compile reports the read-only bin folder against bank1.bin.
    const Result compiled = run({"compile", project_.string()});
    EXPECT_EQ(compiled.status, Exit_Failure);
    EXPECT_NE(compiled.err.find("bank1.bin: the folder " + (project_ / "bin").string() + " is read-only"),
              std::string::npos)
        << compiled.err;
    // Neither command changed any entry of the project tree.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ProjectFileFaults, FullFileSystemFailsNamingTheFile) {
    // Runs the body on a 160 KiB tmpfs. The body returns an int instead of using test assertions:
    // 0 on success, and 10, 11 or 12 to tell which step failed.
    const int status = tessera::test::run_on_small_tmpfs(root_ / "mnt", 160 * 1024, [](const fs::path& mnt) {
        const fs::path project = mnt / "Plant";
        fs::create_directories(project / "bin");
        fs::copy_file(Full_Project / "ParGen.xml", project / "ParGen.xml");
        if (run({"compile", project.string()}).status != Exit_OK)
            return 10;
        const std::string bank1 = tessera::read_file_bytes(project / "bin" / "bank1.bin");
        const std::string bank2 = tessera::read_file_bytes(project / "bin" / "bank2.bin");
        // Fill what is left, leaving room for neither a new bank 2 nor a second ParGen.xml beside the first.
        std::ofstream filler(mnt / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        // Writes 4 KiB blocks until the stream fails, which happens once the file system is full.
        while (filler.write(block.data(), block.size()))
            ;
        filler.close();
        // The second compile must fail with the system's no-space message and mention a bank file.
        const Result compiled = run({"compile", project.string()});
        if (compiled.status != Exit_Failure || compiled.err.find("No space left on device") == std::string::npos ||
            compiled.err.find("bank") == std::string::npos)
            return 11;
        // A failed write must leave both previous banks as they were.
        if (tessera::read_file_bytes(project / "bin" / "bank1.bin") != bank1 ||
            tessera::read_file_bytes(project / "bin" / "bank2.bin") != bank2)
            return 12;
        fs::remove(mnt / "filler");
        return 0;
    });
    // No_Namespace means the small mount could not be made here, so the test is skipped instead of
    // failing.
    if (status == tessera::test::No_Namespace)
        GTEST_SKIP() << "no mount namespace here; the core tests cover a full file system through a stubbed write";
    EXPECT_EQ(status, 0);
}
