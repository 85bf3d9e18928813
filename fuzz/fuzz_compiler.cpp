// The compiler on a project made from the input (ParGen.xml, S7_Protocol.xml and LoRaWAN_Gateway.xml separated
// by NUL bytes; a part that is absent is a missing file): every image it compiles passes the inspector, and a
// LoRaWAN_Gateway.xml that the direct reader takes compiles as it does through a document.
#include "FuzzSupport.h"

#include "core/common/Error.h"
#include "core/compiler/BankInspector.h"
#include "core/compiler/Compiler.h"
#include "core/lorawan/LoRaWAN_Gateway_Read.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The images, or the message that stopped the compilation.
std::string compile(tessera::ConfigurationCompiler& compiler, const tessera::ProjectFiles& files) {
    try {
        compiler.Compile_Configuration(files);
    } catch (const tessera::Error& e) {
        return std::string("stopped: ") + e.what();
    }
    const auto bank1 = compiler.Bank1();
    const auto bank2 = compiler.Bank2();
    return std::string(bank1.begin(), bank1.end()) + std::string(bank2.begin(), bank2.end());
}

bool direct_reader_takes(std::string_view text) {
    const auto list = std::make_unique<tessera::LoRaWANDeviceList>();
    tessera::LoRaWANLoadResult result;
    return tessera::read_lorawan_gateway_text(std::string(text), true, *list, result, SIZE_MAX);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path dir = tessera::fuzz::work_folder();
    const tessera::ProjectFiles files = tessera::ProjectFiles::In_Folder(dir);
    const std::filesystem::path paths[] = {files.ParGen, files.S7_Protocol, files.LoRaWAN_Gateway};
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::optional<std::string_view> gateway_text;
    for (const std::filesystem::path& p : paths) {
        std::error_code ec;
        std::filesystem::remove(p, ec);
        if (rest.empty())
            continue;
        const size_t end = rest.find('\0');
        tessera::fuzz::write_file(p, rest.substr(0, end));
        if (p == files.LoRaWAN_Gateway)
            gateway_text = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    static tessera::ConfigurationCompiler compiler;
    const std::string result = compile(compiler, files);
    if (gateway_text && direct_reader_takes(*gateway_text)) {
        // A declaration in front sends the same text through the document reader.
        tessera::fuzz::write_file(files.LoRaWAN_Gateway, "<?xml version=\"1.0\"?>" + std::string(*gateway_text));
        FUZZ_CHECK(compile(compiler, files) == result);
    }
    if (result.starts_with("stopped: "))
        return 0;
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
