/*
 * Implements the rules command, which copies the uplink and downlink rules of one LoRaWAN device,
 * or reads them from a CSV profile, and places them on other devices of the same gateway file. The
 * --to targets are split out before the shared option parser runs. The rules are then placed,
 * applied to the loaded list, checked as a whole and saved, and nothing is written if any step
 * refuses. Each device written is reported on out with its new uplink and downlink blocks.
 */
#include "Arguments.h"
#include "Cli.h"
#include "ProjectArgument.h"
#include "ProjectFiles.h"

#include "core/common/AtomicFile.h"
#include "core/editing/CsvImport.h"
#include "core/common/Error.h"
#include "core/common/Text.h"
#include "core/common/WholeNumber.h"
#include "core/lorawan/LoRaWAN_Check.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"
#include "core/lorawan/LoRaWAN_ProjectFile.h"
#include "core/memory/RulePlacement.h"
#include "core/memory/RuleProfile.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>

namespace tessera::cli {
namespace {

// "--to" takes every word after it up to the next option; the words may also be joined by commas. Returns the
// other words, for the shared option rules.
Args take_targets(const Args& args, std::vector<std::string>& targets, bool& given) {
    Args rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Everything from -- on is passed through untouched, so words after it are never taken as
        // targets.
        if (a == "--") {
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        if (a != "--to" && a.rfind("--to=", 0) != 0) {
            rest.push_back(a);
            continue;
        }
        // A second --to, in either spelling, is refused.
        if (given)
            throw UsageError("--to given twice");
        given = true;
        std::vector<std::string> words;
        // For "--to=A,B" the text after the five characters of "--to=" is the first word; a bare
        // --to gives none.
        if (a.size() > 5)
            words.push_back(a.substr(5));
        // Following words are taken while they are empty or do not start with a dash, so "--to A B
        // --all" takes A and B.
        while (i + 1 < args.size() && (args[i + 1].empty() || args[i + 1][0] != '-'))
            words.push_back(args[++i]);
        for (const std::string& w : words) {
            size_t from = 0;
            // Each word is split at commas and each piece trimmed, so "A, B" and "A,B" both give
            // the targets A and B.
            for (size_t comma; (comma = w.find(',', from)) != std::string::npos; from = comma + 1)
                targets.emplace_back(trim_view(std::string_view(w).substr(from, comma - from)));
            targets.emplace_back(trim_view(std::string_view(w).substr(from)));
        }
        // Pieces left empty by stray commas are dropped, and a --to left with no target at all is
        // a usage error.
        std::erase_if(targets, [](const std::string& t) { return t.empty(); });
        if (targets.empty())
            throw UsageError("--to needs at least one Device EUI");
    }
    return rest;
}

// An absent option gives nullopt, leaving the placement option unset; a present one must read as a
// whole number in low..high.
std::optional<int> number_option(const ParsedArgs& args, const char* name, int low, int high) {
    const auto text = args.value(name);
    if (!text)
        return std::nullopt;
    const int32_t value = read_whole_number(*text, -1);
    if (value < low || value > high)
        throw UsageError(std::string(name) + " must be a number from " + std::to_string(low) + " to " +
                         std::to_string(high));
    return value;
}

// The saved devices, as the file save writes them.
int saved_devices(const LoRaWANDeviceList& list) {
    // Counts devices from the start of the list up to the first blank Device EUI, never beyond
    // LoRaWANDeviceList::Size.
    int n = 0;
    while (n < LoRaWANDeviceList::Size && !trim_view(list[n].FDeviceEUI).empty())
        ++n;
    return n;
}

int device_index(const LoRaWANDeviceList& list, const std::string& eui) {
    // The EUI as typed is cleaned and upper-cased, a stored one only trimmed and upper-cased, and
    // only saved devices are searched; no match throws the import's no-device message.
    const std::string key = to_upper_ascii(clean_hex_field(eui)); // as the CSV import reads a Device EUI
    const int saved = saved_devices(list);
    for (int i = 0; i < saved; ++i)
        if (to_upper_ascii(trim_view(list[i].FDeviceEUI)) == key)
            return i;
    throw Error(format_message(english_strings(), {Msg_Import_No_Device, {eui}}));
}

// Describes a block, e.g. "uplink bytes 10 to 19, 3 rules"; the byte part is left out when the
// block has no bytes, as in "downlink 1 rule".
std::string block_text(const char* kind, const LinkBlock& b) {
    std::string text = std::string(kind) + " ";
    if (b.has_bytes())
        text += "bytes " + std::to_string(b.first) + " to " + std::to_string(b.last) + ", ";
    return text + std::to_string(b.rules) + (b.rules == 1 ? " rule" : " rules");
}

// A profile named on the command line; a bare name that is no file here is looked up in PROFILES of the
// project's workspace (the folder holding its PROJECTS), where the desktop program keeps them, with or without
// the .csv it saves them with.
std::filesystem::path profile_file(const std::filesystem::path& project, const std::string& argument) {
    const std::filesystem::path given(argument);
    std::error_code ignored;
    // The workspace lookup happens only for a bare name that does not exist relative to the
    // current directory; anything else goes straight to existing_file.
    if (!std::filesystem::exists(given, ignored) && !given.has_parent_path()) {
        // A normalised path that ends in a separator has an empty filename, so its parent is the
        // project folder itself; two levels up from the project, past PROJECTS, is the workspace,
        // e.g. /w/PROJECTS/Plant gives /w.
        const std::filesystem::path workspace = std::filesystem::absolute(project, ignored).lexically_normal();
        const std::filesystem::path kept =
            (workspace.has_filename() ? workspace : workspace.parent_path()).parent_path().parent_path() /
            Profiles_Folder_Name / given;
        if (std::filesystem::is_regular_file(kept, ignored))
            return kept;
        // Without an extension, the name with .csv added is tried too, but only when the name
        // alone is no file.
        if (!given.has_extension() && std::filesystem::is_regular_file(kept.string() + ".csv", ignored))
            return kept.string() + ".csv";
    }
    // When neither place holds the profile, existing_file handles the argument as given.
    return existing_file(argument, "Profile");
}

} // namespace

int cmd_rules(const Args& arguments, std::ostream& out, std::ostream& err) {
    std::vector<std::string> to;
    bool to_given = false;
    // --to is removed first because its words run on after the option; the remaining words go
    // through the shared parser.
    const ParsedArgs args(take_targets(arguments, to, to_given),
                          {{"--from", true}, {"--start", true}, {"--stride", true}, {"--keep", false}, {"--all", false},
                           Workspace_Option});
    if (args.operands().empty() || (args.operands()[0] != "copy" && args.operands()[0] != "apply"))
        throw UsageError("give copy or apply");
    const bool copy = args.operands()[0] == "copy";
    const Args& operands =
        copy ? args.expect_operands({"copy", "PROJECT_DIR"}) : args.expect_operands({"apply", "PROJECT_DIR", "PROFILE"});
    if (copy && !args.value("--from"))
        throw UsageError("copy needs --from DEV_EUI");
    if (!copy && args.value("--from"))
        throw UsageError("--from belongs to copy; apply takes its rules from the profile");
    // Exactly one of --to and --all must be given: both or neither are refused.
    if (to_given == args.flag("--all"))
        throw UsageError("give either --to DEV_EUI... or --all");
    PlacementOptions options;
    // --start takes 0 to 1535 and --stride 1 to 1536; each is optional.
    options.start = number_option(args, "--start", 0, 1535);
    options.stride = number_option(args, "--stride", 1, 1536);
    options.keep = args.flag("--keep");

    const std::filesystem::path project = project_argument(operands[1], args);
    // End Node mode is refused before the gateway file is read.
    if (!Is_a_Master(project / "ParGen.xml"))
        throw Error("in End Node mode only device 1 is used: there are no devices to copy rules to");
    const std::filesystem::path file = project / LoRaWAN_Gateway_File_Name;
    auto list = std::make_unique<LoRaWANDeviceList>();
    // The file is loaded as master, and its first warning, if any, ends the command, so rules are
    // never placed on a list that loaded with warnings.
    for (const LoRaWANFailure& warning : load_lorawan_gateway(file, true, *list).warnings())
        throw Error(std::string(LoRaWAN_Gateway_File_Name) + ": " + warning.format(english_strings()));

    RuleSet rules;
    int source = -1;
    if (copy) {
        source = device_index(*list, *args.value("--from"));
        // Copy takes both rule tables of the source device; source stays -1 for apply, so no
        // device is skipped below.
        rules = {(*list)[source].UpLinkRules, (*list)[source].DownLinkRules};
    } else {
        const std::string profile = profile_file(project, operands[2]).string();
        const CsvParse parse = parse_csv(read_file_bytes(profile));
        if (parse.error) {
            err << profile << ": " << format_message(english_strings(), *parse.error) << '\n';
            return Exit_Failure;
        }
        const ProfileRead read = read_rule_profile(parse.document);
        if (read.error) {
            err << profile << ": " << format_message(english_strings(), *read.error) << '\n';
            return Exit_Failure;
        }
        // Every refused profile row is reported with its line number before the command fails, so
        // all of them show at once.
        for (const ImportRefusal& r : read.refused)
            err << profile << ':' << r.line << ": " << r.format(english_strings()) << '\n';
        if (!read.refused.empty()) {
            err << read.refused.size() << " rows refused; nothing was written\n";
            return Exit_Failure;
        }
        rules = read.rules;
    }

    std::vector<int> targets;
    if (args.flag("--all")) {
        // --all targets every saved device except the copy source.
        for (int i = 0; i < saved_devices(*list); ++i)
            if (i != source)
                targets.push_back(i);
    } else {
        // A device named more than once in --to is kept once, in the order first named; an unknown
        // EUI throws.
        for (const std::string& eui : to)
            if (const int i = device_index(*list, eui); std::find(targets.begin(), targets.end(), i) == targets.end())
                targets.push_back(i);
    }
    // place_rules only works out the placement; the list is changed by apply_placement, and only
    // when no refusal came back.
    const Placement placement = place_rules(*list, rules, targets, options, source);
    if (placement.refusal) {
        err << format_message(english_strings(), *placement.refusal) << "; nothing was written\n";
        return Exit_Failure;
    }
    apply_placement(*list, placement);
    // Saved only as the window's OK would save: the whole list must pass its check.
    if (const auto failure = Check_Data(*list, true)) {
        err << LoRaWAN_Gateway_File_Name << ": " << failure->format(english_strings()) << "; nothing was written\n";
        return Exit_Failure;
    }
    save_lorawan_gateway(file, *list);
    // Devices are numbered from 1 in this report, while placement counts them from 0.
    for (const DeviceBlock& b : placement.devices)
        out << "Device " << b.device + 1 << ' ' << trim_view((*list)[b.device].FDeviceEUI) << ": "
            << block_text("uplink", b.uplink) << "; " << block_text("downlink", b.downlink) << '\n';
    out << placement.devices.size() << " devices written to " << file.string() << '\n';
    return Exit_OK;
}

} // namespace tessera::cli
