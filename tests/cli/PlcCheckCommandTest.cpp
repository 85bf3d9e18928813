/*
 * Runs plc-check against a local S7 test server. The project folder holds only an S7_Protocol.xml
 * built from the shared plc_check_cases, and the output is compared one line per enabled rule.
 * Each line gives read or write, the row number, the address and the outcome. An ok line adds the
 * bytes and the value; any other outcome adds a colon and a message. The tests skip when the
 * server is not available.
 */
#include "CliTestSupport.h"

#include "core/s7/S7ProjectFile.h"
#include "tests/support/PlcCheckRules.h"
#include "tests/support/StrictJson.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

using namespace tessera;
using namespace tessera::cli::test;
namespace fs = std::filesystem;

namespace {

class PlcCheckCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tessera_plc_check_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(PlcCheckCommand, OneLinePerEnabledRuleAndFailureWhenAnyIsNotOk) {
    const tessera::test::S7TestServer server;
    if (!server.available())
        GTEST_SKIP() << server.error();
    const auto cases = tessera::test::plc_check_cases(server);
    save_s7_protocol(tessera::test::plc_check_tables(cases), dir_ / S7_Protocol_File_Name);

    // Any case whose outcome is not ok makes the run fail and puts "not ok" on standard error.
    const Result r = run({"plc-check", dir_.string(), "--timeout", "2000"});
    EXPECT_EQ(r.status, cli::Exit_Failure);
    EXPECT_NE(r.err.find("not ok"), std::string::npos) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    // Lines follow the order of the cases. The row number comes from plc_check_row, so read rows
    // and write rows are numbered separately.
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_TRUE(std::getline(lines, line)) << "line " << i;
        const std::string head = std::string(cases[i].write ? "write " : "read ") +
                                 std::to_string(tessera::test::plc_check_row(cases, i)) + ": " + cases[i].address +
                                 ' ' + cases[i].outcome;
        if (cases[i].outcome == "ok")
            EXPECT_EQ(line, head + ' ' + cases[i].bytes + " (" + cases[i].value + ')');
        else
            EXPECT_EQ(line.substr(0, head.size() + 2), head + ": ") << line;
    }
    // No line may follow the last case.
    EXPECT_FALSE(std::getline(lines, line)) << line;
    EXPECT_NE(r.out.find("read 1: DB5.DBW20 ok 0x01F4 (500)\n"), std::string::npos);

    // --timeout also accepts its value after an equals sign. With --json, each rule becomes an
    // object with table, row, address, outcome, message, bytes and value.
    const Result json = run({"plc-check", dir_.string(), "--json", "--timeout=2000"});
    EXPECT_EQ(json.status, cli::Exit_Failure);
    EXPECT_EQ(tessera::test::StrictJson::error(json.out), "") << json.out;
    EXPECT_NE(json.out.find(R"({"table": "read", "row": 1, "address": "DB5.DBW20", "outcome": "ok", "message": "", )"
                            R"("bytes": "0x01F4", "value": "500"})"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find(R"({"table": "read", "row": 11, "address": "DB9.DBW0", "outcome": "no-object", )"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find(R"({"table": "write", "row": 1, "address": "QB0", "outcome": "ok")"), std::string::npos);
}

TEST_F(PlcCheckCommand, AllOkSucceedsAndBadUsageIsRefused) {
    const tessera::test::S7TestServer server;
    if (!server.available())
        GTEST_SKIP() << server.error();
    auto cases = tessera::test::plc_check_cases(server);
    // Only the first two cases are kept; both read back ok, so the run succeeds.
    cases.resize(2);
    save_s7_protocol(tessera::test::plc_check_tables(cases), dir_ / S7_Protocol_File_Name);
    const Result r = run({"plc-check", dir_.string()});
    EXPECT_EQ(r.status, cli::Exit_OK) << r.err;
    EXPECT_EQ(r.out, "read 1: DB5.DBW20 ok 0x01F4 (500)\nread 2: DB1.DBX2.3 ok 0x01 (TRUE)\n");

    // A zero, a non-number and 600001 are refused as usage errors, while 2000 above is accepted.
    for (const char* bad : {"0", "x", "600001"})
        EXPECT_EQ(run({"plc-check", dir_.string(), "--timeout", bad}).status, cli::Exit_Usage) << bad;
    EXPECT_EQ(run({"plc-check"}).status, cli::Exit_Usage);
}

} // namespace
