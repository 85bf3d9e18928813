/*
 * Writes rule profiles as CSV text and reads them back into a RuleSet. Both directions use the
 * column table from names(), whose order must match the Col enum. Writing emits every uplink rule
 * and then every downlink rule, one row each, with the other kind's columns left empty. Reading
 * finds the columns through CsvColumns and sorts each row into uplink or downlink by its `link`
 * cell. A row with a bad link or flag is refused on its own, and reading goes on with the next
 * row.
 */
#include "core/memory/RuleProfile.h"

#include "core/common/Text.h"

namespace tessera {
namespace {

// The written names of the rule CSV files, so a spreadsheet of either table reads alike; a column is also found
// by its table title ("Position Byte"), since column names are compared by their letters and digits alone.
enum Col : size_t { Link, Enable, Port, StartTest, LenTest, Hex, Value, Start, Num, Change, Cmd, Timer, Time, Pos, Mnemonic };
// Each inner list holds the accepted names of one column, in Col order; the first name is the one
// written. The table is built once, on the first call.
const std::vector<std::vector<const char*>>& names() {
    static const std::vector<std::vector<const char*>> n{
        {"link"},       {"enable"},       {"port"},          {"start_test"}, {"len_test"},
        {"hex", "hex_test"}, {"value_test"}, {"start_byte", "start_bit"}, {"number_bytes", "number_bits"},
        {"on_change"},  {"on_cmd", "on_command"}, {"on_timer"}, {"time_ms", "time"},
        {"position_byte", "position_bit"}, {"mnemonic"},
    };
    return n;
}

std::string flag(bool on) {
    return on ? "Y" : "N";
}

} // namespace

// The header uses the first name of each column, so a written profile always uses the first
// spelling, such as "start_byte" rather than "start_bit".
std::vector<std::string> rule_profile_header() {
    std::vector<std::string> header;
    for (const auto& n : names())
        header.emplace_back(n.front());
    return header;
}

std::string write_rule_profile(const RuleSet& rules, char delimiter) {
    std::vector<std::vector<std::string>> rows;
    // Cells follow the Col order, fifteen per row. An uplink row leaves the four downlink columns,
    // from on_change to time_ms, empty.
    for (const TRuleLoRa& r : rules.uplink)
        rows.push_back({"uplink", flag(r.FEnable), r.FPort, r.FStartTest, r.FLenTest, flag(r.FHexTest), r.FValueTest,
                        r.FStartBit, r.FNumBits, "", "", "", "", r.FPosBit, r.FMnemonic});
    // A downlink row leaves the four uplink test columns, from start_test to value_test, empty.
    for (const TRuleLoRa& r : rules.downlink)
        rows.push_back({"downlink", flag(r.FEnable), r.FPort, "", "", "", "", r.FStartBit, r.FNumBits,
                        flag(r.FOnChange), flag(r.FOnCMD), flag(r.FOnTimer), r.FTime, r.FPosBit, r.FMnemonic});
    return write_csv(rule_profile_header(), rows, delimiter);
}

ProfileRead read_rule_profile(const CsvDocument& csv) {
    ProfileRead out;
    const CsvColumns cols(csv.header, names());
    // Without a link column no row can be sorted into uplink or downlink, so the whole file is
    // refused and no rules are returned.
    if (!cols.present(Link)) {
        out.error = TableMessage{Msg_Csv_Missing_Column, {"link"}};
        return out;
    }
    for (const CsvRecord& rec : csv.records) {
        const std::string& link = cols.get(rec, Link);
        // The cell is trimmed and upper-cased before the comparison, so " up " and "Uplink" both
        // count as uplink.
        const std::string kind = to_upper_ascii(trim_view(link));
        const bool uplink = kind == "UPLINK" || kind == "UP";
        if (!uplink && kind != "DOWNLINK" && kind != "DOWN") {
            // The refusal keeps the record's line and the cell as written, and only this row is
            // skipped.
            out.refused.push_back({rec.line, {TableMessage{Msg_Profile_Bad_Link, {link}}}});
            continue;
        }
        TRuleLoRa r;
        r.FPort = cols.get(rec, Port);
        r.FStartBit = cols.get(rec, Start);
        r.FNumBits = cols.get(rec, Num);
        r.FPosBit = cols.get(rec, Pos);
        r.FMnemonic = cols.get(rec, Mnemonic);
        // One flag of the rule: the column it is read from, the `empty` argument passed to
        // read_csv_flag (true only for Enable), and where the result goes.
        struct FlagColumn {
            size_t column;
            bool empty;
            bool* value;
        };
        // Enable is read for both kinds, hex only for uplink, and the three trigger flags only for
        // downlink. Flag columns of the other kind are ignored even when filled.
        std::vector<FlagColumn> flags{{Enable, true, &r.FEnable}};
        if (uplink) {
            r.FStartTest = cols.get(rec, StartTest);
            r.FLenTest = cols.get(rec, LenTest);
            r.FValueTest = cols.get(rec, Value);
            flags.push_back({Hex, false, &r.FHexTest});
        } else {
            r.FTime = cols.get(rec, Time);
            flags.insert(flags.end(), {{Change, false, &r.FOnChange}, {Cmd, false, &r.FOnCMD}, {Timer, false, &r.FOnTimer}});
        }
        bool ok = true;
        // The first unreadable flag refuses the row. Only that flag is reported, and flags after
        // it are not looked at.
        for (const FlagColumn& f : flags) {
            const std::string& text = cols.get(rec, f.column);
            if (!read_csv_flag(text, f.empty, *f.value)) {
                out.refused.push_back(
                    {rec.line, {TableMessage{Msg_Import_Bad_Flag, {names()[f.column].front(), text}}}});
                ok = false;
                break;
            }
        }
        // Accepted rules keep their file order within each list.
        if (ok)
            (uplink ? out.rules.uplink : out.rules.downlink).push_back(std::move(r));
    }
    return out;
}

} // namespace tessera
