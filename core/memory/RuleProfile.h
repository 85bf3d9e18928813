#pragma once

#include "core/editing/CsvImport.h"
#include "core/memory/RulePlacement.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessera {

constexpr int Msg_Profile_Bad_Link = 5581; // column link: "%s" is neither uplink nor downlink

// Where profiles are kept: PROFILES in the workspace.
constexpr const char* Profiles_Folder_Name = "PROFILES";

// A rule profile: the uplink and downlink rules of one kind of device, as a CSV file a spreadsheet can write.
// One row per rule: `link` ("uplink" or "downlink") and the columns of the rule CSV files without `dev_eui`;
// Position Byte counts from the start of the device's block. Columns of the other kind are left empty.
std::vector<std::string> rule_profile_header();

// The profile of `rules`, their positions as they are (relative_rules gives them from the block's start).
std::string write_rule_profile(const RuleSet& rules, char delimiter = ';');

// A profile as read: its rules in file order, or the rows that could not be read (by line), or the reason the
// file as a whole cannot be taken (no `link` column). Rule values are checked where the rules are placed.
struct ProfileRead {
    RuleSet rules;
    std::vector<ImportRefusal> refused;
    std::optional<TableMessage> error;
};
ProfileRead read_rule_profile(const CsvDocument& csv);

} // namespace tessera
