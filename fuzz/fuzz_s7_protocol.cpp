// S7_Protocol.xml: what loads writes a document that loads back to the same bytes; the check never fails hard.
#include "FuzzSupport.h"

#include "core/common/Error.h"
#include "core/s7/S7Check.h"
#include "core/s7/S7Rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = tessera::fuzz::work_folder() / "S7_Protocol.xml";
    tessera::fuzz::write_file(file, std::string_view(reinterpret_cast<const char*>(data), size));
    static tessera::S7Tables tables;
    try {
        tessera::load_s7_protocol(file, tables);
    } catch (const tessera::Error&) {
        return 0;
    }
    const std::string written = tessera::s7_protocol_xml(tables);
    tessera::fuzz::write_file(file, written);
    tessera::load_s7_protocol(file, tables);
    FUZZ_CHECK(tessera::s7_protocol_xml(tables) == written);
    return 0;
}
