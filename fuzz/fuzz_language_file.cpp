// The language-file reader: every text it yields for an entry is valid UTF-8. Reads without a string table, so
// no input pays for building the 5600 default texts.
#include "FuzzSupport.h"

#include "core/lang/StringTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const tessera::LngEntries entries =
        tessera::read_lng_entries(std::string_view(reinterpret_cast<const char*>(data), size));
    FUZZ_CHECK(entries.text.size() == tessera::StringTable::Size && entries.present.size() == entries.text.size());
    for (size_t i = 0; i < entries.text.size(); ++i)
        FUZZ_CHECK(entries.present[i] ? tessera::valid_utf8(entries.text[i]) : entries.text[i].empty());
    return 0;
}
