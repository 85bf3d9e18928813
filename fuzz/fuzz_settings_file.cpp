// Tessera.xml: whatever is read, writing it and reading that back gives the same document.
#include "FuzzSupport.h"

#include "core/shell/AppValues.h"
#include "core/shell/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = tessera::fuzz::work_folder() / "Tessera.xml";
    tessera::fuzz::write_file(file, std::string_view(reinterpret_cast<const char*>(data), size));
    tessera::AppValues app;
    // Unlike the ParGen load, there is no try here, so reading must not throw on any input bytes.
    tessera::read_settings(app, file);
    const std::string written = tessera::settings_document(app);
    // Whatever bytes were read, the written document must be valid UTF-8.
    FUZZ_CHECK(tessera::valid_utf8(written));
    tessera::fuzz::write_file(file, written);
    tessera::AppValues again;
    tessera::read_settings(again, file);
    // Comparing the written documents, not the values, demands byte-for-byte equality after one
    // round trip.
    FUZZ_CHECK(tessera::settings_document(again) == written);
    return 0;
}
