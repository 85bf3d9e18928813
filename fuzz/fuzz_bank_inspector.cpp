// The bank inspector on any bytes: it decodes or refuses with an error, and every text it shows is UTF-8.
#include "FuzzSupport.h"

#include "core/common/Error.h"
#include "core/compiler/BankInspector.h"

namespace {

void check_texts(const tessera::DumpNode& node) {
    FUZZ_CHECK(tessera::valid_utf8(node.name));
    FUZZ_CHECK(tessera::valid_utf8(node.text));
    for (const tessera::DumpNode& c : node.children)
        check_texts(c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const tessera::BankDump dump = tessera::Inspect_Bank({data, size}, "bank.bin");
        check_texts(dump.root);
        for (const std::string& p : dump.problems)
            FUZZ_CHECK(tessera::valid_utf8(p));
    } catch (const tessera::Error&) {
    }
    return 0;
}
