#pragma once

#include "Cli.h"

#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace tessera::cli {

// One option a command accepts: "--out" with a value, or "--json" alone.
struct OptionSpec {
    const char* name;
    bool takes_value;
};

// A command line read by the rules every command shares:
// - a word that starts with '-' is an option, except "-" itself and every word after "--"; so a folder named
//   "-dash" is given as ./-dash or after "--", and no command takes it for an operand while another refuses it;
// - an option's value follows it ("--out DIR") or is joined by '=' ("--out=DIR"); a following word that starts
//   with '-' is never taken as the value;
// - a value may not be empty, and each option may be given once;
// - an option the command does not know is a usage error, wherever it stands.
// Every fault throws UsageError with a message naming it.
class ParsedArgs {
public:
    ParsedArgs(const Args& args, std::initializer_list<OptionSpec> options);

    // The words that are not options, in their order.
    const Args& operands() const { return operands_; }
    // The operands when there are exactly as many as `names` (shown in the message when one is missing).
    const Args& expect_operands(std::initializer_list<const char*> names) const;

    std::optional<std::string> value(const std::string& option) const;
    std::string value_or(const std::string& option, const std::string& fallback) const;
    bool flag(const std::string& option) const { return flags_.count(option) != 0; }

private:
    Args operands_;
    std::map<std::string, std::string> values_;
    std::set<std::string> flags_;
};

// An existing folder named on the command line, or tessera::Error naming the path and what it is instead
// (`role` is how the message calls it, e.g. "Project folder").
std::filesystem::path existing_folder(const std::string& argument, const std::string& role);

// An existing regular file named on the command line, or tessera::Error naming the path and what it is instead.
std::filesystem::path existing_file(const std::string& argument, const std::string& role);

} // namespace tessera::cli
