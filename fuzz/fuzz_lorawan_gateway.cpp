// LoRaWAN_Gateway.xml in both modes (the first byte chooses): what loads writes a document that loads back to
// the same bytes, the check runs to its end, and a text the direct reader takes reads the same through the
// document.
#include "FuzzSupport.h"

#include "core/common/Error.h"
#include "core/lorawan/LoRaWAN_Check.h"
#include "core/lorawan/LoRaWAN_Gateway_Read.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const bool master = (data[0] & 1) == 0;
    const std::filesystem::path file = tessera::fuzz::work_folder() / "LoRaWAN_Gateway.xml";
    tessera::fuzz::write_file(file, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    static tessera::LoRaWANDeviceList list;
    {
        const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        static tessera::LoRaWANDeviceList direct;
        direct.reset();
        tessera::LoRaWANLoadResult direct_result;
        direct_result.mode_master = master;
        if (tessera::read_lorawan_gateway_text(text, master, direct, direct_result)) {
            list.reset();
            tessera::LoRaWANLoadResult result;
            result.mode_master = master;
            tessera::read_lorawan_gateway_document(file, master, list, result);
            FUZZ_CHECK(result == direct_result && list == direct);
        }
    }
    try {
        tessera::load_lorawan_gateway(file, master, list);
    } catch (const tessera::Error&) {
        return 0;
    }
    const std::string written = tessera::lorawan_gateway_xml(list);
    tessera::fuzz::write_file(file, written);
    tessera::load_lorawan_gateway(file, master, list);
    FUZZ_CHECK(tessera::lorawan_gateway_xml(list) == written);
    return 0;
}
