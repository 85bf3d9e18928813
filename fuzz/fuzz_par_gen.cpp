// ParGen.xml: a file that loads writes a document that loads back to the same bytes.
#include "FuzzSupport.h"

#include "core/common/Error.h"
#include "core/settings/ParGen.h"
#include "core/settings/ParGenCheck.h"

// Each input is one candidate ParGen.xml file; it is written into the work folder because loading
// works from a path, not from memory.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = tessera::fuzz::work_folder() / "ParGen.xml";
    tessera::fuzz::write_file(file, std::string_view(reinterpret_cast<const char*>(data), size));
    tessera::ParGenRecord record;
    try {
        record = tessera::load_par_gen(file);
    } catch (const tessera::Error&) {
        // A rejected file ends the run quietly with 0, as libFuzzer expects for input it merely
        // discards.
        return 0;
    }
    (void)tessera::Controllo_Dati(record);
    const std::string written = tessera::par_gen_xml(record);
    tessera::fuzz::write_file(file, written);
    // This load has no try, so a throw on a document the code wrote itself fails the run.
    FUZZ_CHECK(tessera::par_gen_xml(tessera::load_par_gen(file)) == written);
    return 0;
}
