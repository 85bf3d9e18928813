#include "core/compiler/BankUsage.h"

#include "core/common/Text.h"
#include "core/common/Xml.h"
#include "core/compiler/ConcentratorText.h"
#include "core/compiler/ImageBytes.h"
#include "core/compiler/LoRaWAN_Area.h"
#include "core/lang/StringTable.h"
#include "core/lorawan/DeviceLoRa.h"

#include <algorithm>

namespace tessera {
namespace {

// The compiler's reading of the settings, which decide the mode and the concentrator text.
void read_settings(const ProjectFiles& files, TLoRaWAN_ParGen& par_gen, TLoRaWAN_Infos& infos) {
    General_Block block{};
    par_gen = Default_LoRaWAN_ParGen();
    Init_General_Block(block);
    Read_ParGen(files.ParGen, block, par_gen, infos);
}

} // namespace

// The S7comm table has a fixed size whatever it holds; the LoRaWAN area follows the compiler's own reading.
size_t Bank2_Size(const ProjectFiles& files) {
    TLoRaWAN_ParGen par_gen;
    TLoRaWAN_Infos infos;
    std::vector<std::string> conf_text;
    read_settings(files, par_gen, infos);
    Read_LoRaWAN_Gateway(files.LoRaWAN_Gateway, LoRaWAN_Area_Address, par_gen, infos, conf_text);
    return S7_Table_Size + LoRaWAN_Area_Size(infos, conf_text);
}

size_t Bank2_Size(const ProjectFiles& files, const LoRaWANDeviceList& devices) {
    TLoRaWAN_ParGen par_gen;
    TLoRaWAN_Infos infos;
    read_settings(files, par_gen, infos);
    // What the compiler takes from the file that saving these devices writes: the devices up to the first
    // without a Device EUI (in gateway mode the enabled ones), their enabled rules and the uplink test bytes.
    // Counted from the list itself: writing and parsing the file for each figure made opening the window and
    // every table change cost as much as a save.
    size_t device_count = 0;
    size_t rule_count = 0;
    size_t test_bytes = 0;
    for (const TDeviceLoRa& d : devices.devices()) {
        if (trim_view(d.FDeviceEUI).empty())
            break;
        if (par_gen.ModeMaster && !d.FEnable)
            continue;
        ++device_count;
        for (const TRuleLoRa& r : d.UpLinkRules) {
            if (!r.FEnable)
                continue;
            ++rule_count;
            // As many as Append_Test_Bytes gives, counted without the bytes: a pair of digits each (an odd
            // count padded), or one per character.
            if (r.FHexTest) {
                const size_t digits = code_point_count(trim_view(r.FValueTest));
                test_bytes += (digits + digits % 2) / 2;
            } else {
                test_bytes += code_point_count(r.FValueTest);
            }
        }
        rule_count += static_cast<size_t>(
            std::count_if(d.DownLinkRules.begin(), d.DownLinkRules.end(), [](const TRuleLoRa& r) { return r.FEnable; }));
    }
    infos.Devices_List.resize(device_count);
    infos.Rules_List.resize(rule_count);
    infos.Test_Data.resize(test_bytes);
    return S7_Table_Size + LoRaWAN_Area_Size(infos, Build_Concentrator_Text(par_gen, infos.Freq_SubBand));
}

int BankUsage::percent() const {
    return capacity == 0 ? 0 : static_cast<int>((size * 100 + capacity / 2) / capacity);
}

std::string BankUsage::label(const StringTable& strings) const {
    return format_text(strings.text(Msg_Bank2_Use),
                       {group_digits(size), group_digits(capacity), std::to_string(percent())});
}

std::optional<RowWarning> BankUsage::warning() const {
    if (too_large())
        return RowWarning{0, 0, 0, 0, Msg_Bank2_Too_Large, {group_digits(size), group_digits(capacity)}};
    if (nearly_full())
        return RowWarning{
            0, 0, 0, 0, Msg_Bank2_Nearly_Full, {group_digits(size), group_digits(capacity), std::to_string(percent())}};
    return std::nullopt;
}

std::string group_digits(size_t value, std::string_view separator) {
    const std::string digits = std::to_string(value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

} // namespace tessera
