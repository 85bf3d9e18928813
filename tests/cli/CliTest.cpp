#include "cli/Cli.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace tessera::cli;

namespace {
struct Result {
    int status;
    std::string out, err;
};
Result run(const Args& args) {
    std::ostringstream out, err;
    const int status = run_cli(args, out, err);
    return {status, out.str(), err.str()};
}
} // namespace

TEST(Cli, HelpVersionAndBadUsage) {
    const Result help = run({"--help"});
    EXPECT_EQ(help.status, Exit_OK);
    EXPECT_NE(help.out.find("compile PROJECT_DIR"), std::string::npos);
    const Result version = run({"--version"});
    EXPECT_EQ(version.status, Exit_OK);
    EXPECT_EQ(version.out, "tessera-cli 1.000\n");
    for (const Args& bad : {Args{}, Args{"frobnicate"}, Args{"--frobnicate"}}) {
        const Result r = run(bad);
        EXPECT_EQ(r.status, Exit_Usage);
        EXPECT_FALSE(r.err.empty());
        EXPECT_TRUE(r.out.empty());
    }
}
