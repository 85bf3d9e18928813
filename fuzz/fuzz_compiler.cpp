// The compiler on a project made from the input (ParGen.xml, S7_Protocol.xml and LoRaWAN_Gateway.xml separated
// by NUL bytes; a part that is absent is a missing file): every image it compiles passes the inspector.
#include "FuzzSupport.h"

#include "core/common/Error.h"
#include "core/compiler/BankInspector.h"
#include "core/compiler/Compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path dir = tessera::fuzz::work_folder();
    const tessera::ProjectFiles files = tessera::ProjectFiles::In_Folder(dir);
    const std::filesystem::path paths[] = {files.ParGen, files.S7_Protocol, files.LoRaWAN_Gateway};
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (const std::filesystem::path& p : paths) {
        std::error_code ec;
        std::filesystem::remove(p, ec);
        if (rest.empty())
            continue;
        const size_t end = rest.find('\0');
        tessera::fuzz::write_file(p, rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    static tessera::ConfigurationCompiler compiler;
    try {
        compiler.Compile_Configuration(files);
    } catch (const tessera::Error&) {
        return 0;
    }
    FUZZ_CHECK(compiler.Bank1().size() == 2048);
    FUZZ_CHECK(tessera::Inspect_Bank(compiler.Bank1(), "bank1.bin").problems.empty());
    const tessera::BankDump bank2 = tessera::Inspect_Bank(compiler.Bank2(), "bank2.bin");
    if (!bank2.problems.empty()) {
        for (const std::string& p : bank2.problems)
            std::fprintf(stderr, "inspector: %s\n", p.c_str());
        FUZZ_CHECK(bank2.problems.empty());
    }
    return 0;
}
