#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessera::cli {

// Exit statuses: 0 success, 1 the work failed, 2 bad usage.
constexpr int Exit_OK = 0;
constexpr int Exit_Failure = 1;
constexpr int Exit_Usage = 2;

// Thrown by a command for bad arguments; run_cli prints it with the usage hint and returns Exit_Usage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Args = std::vector<std::string>;

// Runs one command line (without the program name), writing only to `out` and `err`.
int run_cli(const Args& args, std::ostream& out, std::ostream& err);

// Commands: `args` are the words after the command name.
int cmd_language(const Args& args, std::ostream& out, std::ostream& err);
int cmd_new(const Args& args, std::ostream& out, std::ostream& err);
int cmd_validate(const Args& args, std::ostream& out, std::ostream& err);
int cmd_resave(const Args& args, std::ostream& out, std::ostream& err);
int cmd_compile(const Args& args, std::ostream& out, std::ostream& err);
int cmd_inspect(const Args& args, std::ostream& out, std::ostream& err);
int cmd_diff(const Args& args, std::ostream& out, std::ostream& err);
int cmd_export(const Args& args, std::ostream& out, std::ostream& err);
int cmd_import(const Args& args, std::ostream& out, std::ostream& err);
int cmd_rules(const Args& args, std::ostream& out, std::ostream& err);
int cmd_map(const Args& args, std::ostream& out, std::ostream& err);
int cmd_simulate(const Args& args, std::ostream& out, std::ostream& err);
int cmd_report(const Args& args, std::ostream& out, std::ostream& err);
int cmd_plc_check(const Args& args, std::ostream& out, std::ostream& err);

} // namespace tessera::cli
