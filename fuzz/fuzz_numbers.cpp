// The whole-number and IPv4 readers: a value read is read again the same from its decimal form, and an
// accepted address gives the bytes that its dotted decimal form gives.
#include "FuzzSupport.h"

#include "core/common/IpAddress.h"
#include "core/common/WholeNumber.h"

#include <array>
#include <climits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessera;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const int64_t n64 = read_whole_number64(text, INT64_MIN);
    if (n64 != INT64_MIN)
        FUZZ_CHECK(read_whole_number64(std::to_string(n64), INT64_MIN + 1) == n64);
    const int32_t n32 = read_whole_number(text, INT32_MIN);
    if (n32 != INT32_MIN) {
        FUZZ_CHECK(read_whole_number(std::to_string(n32), INT32_MIN + 1) == n32);
        FUZZ_CHECK(n64 == n32);
    }
    if (is_byte_number(text))
        FUZZ_CHECK(n32 >= 0 && n32 <= 255);

    std::array<std::string, 4> parts;
    if (Split_IP_Address(text, parts))
        for (const std::string& p : parts)
            FUZZ_CHECK(is_byte_number(p));

    std::array<uint8_t, 4> bytes{};
    if (!Conv_IP_Address(text, bytes)) {
        const std::string dotted = std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
                                   std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
        std::array<uint8_t, 4> again{};
        FUZZ_CHECK(!Conv_IP_Address(dotted, again) && again == bytes);
    }
    return 0;
}
