/*
 * Reads a command's words into operands, option values and flags in one pass, and checks that
 * paths named on the command line exist as the right kind. The ParsedArgs constructor does all the
 * checking against the command's OptionSpec list and throws UsageError on the first fault.
 * expect_operands, value, value_or and flag then only look up what it stored.
 */
#include "Arguments.h"

#include "core/common/Error.h"
#include "core/common/FileKind.h"

#include <algorithm>

namespace tessera::cli {
namespace {

// A negative number ("--stride -5") is a value or an operand, for its own check to name.
bool looks_like_option(const std::string& word) {
    // "-" alone is too short to be an option, and a digit after the dash makes "-5" a value or an
    // operand; "--" passes this test and is handled by the loop.
    return word.size() > 1 && word[0] == '-' && !(word[1] >= '0' && word[1] <= '9');
}

} // namespace

ParsedArgs::ParsedArgs(const Args& args, std::initializer_list<OptionSpec> options) {
    bool options_ended = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // After "--", every word is an operand, even one that starts with '-'.
        if (options_ended || !looks_like_option(word)) {
            operands_.push_back(word);
            continue;
        }
        if (word == "--") {
            options_ended = true;
            continue;
        }
        // "--out=DIR" splits into the name "--out" and the value "DIR"; with no '=', find returns
        // npos and substr keeps the whole word as the name.
        const size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const auto spec =
            std::find_if(options.begin(), options.end(), [&](const OptionSpec& o) { return name == o.name; });
        if (spec == options.end()) {
            std::string message = "unknown option '" + name + "'";
            // Only single-dash names get the hint, since such a word is more likely a file or
            // folder name than a mistyped option.
            if (name.compare(0, 2, "--") != 0)
                message += " (a name that starts with '-' is written ./" + word + " or after --)";
            throw UsageError(message);
        }
        // Looked up in both containers, so repeating an option fails whether it takes a value or
        // not.
        if (values_.count(name) != 0 || flags_.count(name) != 0)
            throw UsageError("option " + name + " is given more than once");
        if (!spec->takes_value) {
            if (equals != std::string::npos)
                throw UsageError("option " + name + " takes no value");
            flags_.insert(name);
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = word.substr(equals + 1);
        } else {
            // A following word that looks like an option is not taken, but "--stride -5" does take
            // "-5" because of its digit.
            if (i + 1 == args.size() || looks_like_option(args[i + 1]))
                throw UsageError("option " + name + " needs a value");
            // The value word is consumed here, so the loop does not read it again as an operand.
            value = args[++i];
        }
        // Rejects both "--out=" and an empty following word.
        if (value.empty())
            throw UsageError("option " + name + " needs a value, and it is empty");
        values_.emplace(name, value);
    }
}

const Args& ParsedArgs::expect_operands(std::initializer_list<const char*> names) const {
    // Indexing names at the operand count names the first missing one: names {"PROJECT_DIR",
    // "FILE"} with one operand gives "missing FILE".
    if (operands_.size() < names.size())
        throw UsageError(std::string("missing ") + names.begin()[operands_.size()]);
    // Names the first surplus operand, the one at index names.size().
    if (operands_.size() > names.size())
        throw UsageError("unexpected argument '" + operands_[names.size()] + "'");
    return operands_;
}

std::optional<std::string> ParsedArgs::value(const std::string& option) const {
    const auto it = values_.find(option);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

std::string ParsedArgs::value_or(const std::string& option, const std::string& fallback) const {
    return value(option).value_or(fallback);
}

// file_kind decides the result: a folder is returned as given, a missing path is "not found", and
// any other kind is named by file_kind_text.
std::filesystem::path existing_folder(const std::string& argument, const std::string& role) {
    const FileKind kind = file_kind(argument);
    if (kind == FileKind::Folder)
        return argument;
    if (kind == FileKind::Missing)
        throw Error(role + " " + argument + " not found");
    throw Error(role + " " + argument + " is " + file_kind_text(kind) + ", not a folder");
}

// Same as existing_folder, except that only a regular file is accepted.
std::filesystem::path existing_file(const std::string& argument, const std::string& role) {
    const FileKind kind = file_kind(argument);
    if (kind == FileKind::Regular)
        return argument;
    if (kind == FileKind::Missing)
        throw Error(role + " " + argument + " not found");
    throw Error(role + " " + argument + " is " + file_kind_text(kind) + ", not a regular file");
}

} // namespace tessera::cli
