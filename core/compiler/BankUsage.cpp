#include "core/compiler/BankUsage.h"

#include "core/common/Error.h"
#include "core/common/Xml.h"
#include "core/compiler/LoRaWAN_Area.h"
#include "core/lang/StringTable.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"

namespace tessera {
namespace {

// The compiler's steps that decide the size of bank 2: the settings (mode, band, concentrator text) and the
// LoRaWAN lists. The S7comm table has a fixed size whatever it holds.
size_t bank2_size(const ProjectFiles& files, const pugi::xml_document* lorawan) {
    General_Block block{};
    TLoRaWAN_ParGen par_gen = Default_LoRaWAN_ParGen();
    TLoRaWAN_Infos infos;
    std::vector<std::string> conf_text;
    Init_General_Block(block);
    Read_ParGen(files.ParGen, block, par_gen, infos);
    Read_LoRaWAN_Gateway(lorawan, files.LoRaWAN_Gateway, LoRaWAN_Area_Address, par_gen, infos, conf_text);
    return S7_Table_Size + LoRaWAN_Area_Size(infos, conf_text);
}

} // namespace

size_t Bank2_Size(const ProjectFiles& files) {
    pugi::xml_document doc;
    const bool found = load_xml_file(doc, files.LoRaWAN_Gateway);
    return bank2_size(files, found ? &doc : nullptr);
}

size_t Bank2_Size(const ProjectFiles& files, const LoRaWANDeviceList& devices) {
    const std::string xml = lorawan_gateway_xml(devices);
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single))
        throw Error("The LoRaWAN devices could not be measured");
    return bank2_size(files, &doc);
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
