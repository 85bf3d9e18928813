/*
 * Fills buffers with random bytes from the operating system behind RandomSource, and spells bytes
 * from any source as upper-case hexadecimal; os_random_source hands out one shared instance.
 */
#include "core/common/SecureRandom.h"

#include "core/common/Error.h"

#include <cerrno>
#include <cstring>
#include <vector>

#if defined(__linux__)
#include <sys/random.h>
#else
#include <random>
#endif

namespace tessera {
namespace {

class OsRandomSource final : public RandomSource {
public:
    void fill(std::span<uint8_t> bytes) override {
#if defined(__linux__)
        size_t done = 0;
        // getrandom can return fewer bytes than asked, so the loop runs until `done` covers the
        // whole span.
        while (done < bytes.size()) {
            // Blocks only until the kernel's pool is first seeded; a signal may cut a request short.
            const ssize_t n = getrandom(bytes.data() + done, bytes.size() - done, 0);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw Error(std::string("The system's random source failed: ") + std::strerror(errno));
            }
            done += static_cast<size_t>(n);
        }
#else
        std::random_device device;
        // Each byte keeps only the low eight bits of one generator result.
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(device());
#endif
    }
};

} // namespace

RandomSource& os_random_source() {
    static OsRandomSource source;
    return source;
}

std::string random_hex(RandomSource& source, int digits) {
    // Odd counts round down: 5 digits draws two bytes and gives 4 characters.
    std::vector<uint8_t> bytes(static_cast<size_t>(digits / 2));
    source.fill(bytes);
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t b : bytes) {
        // High nibble first, so the byte 0x3C becomes "3C".
        text.push_back(Hex[b >> 4]);
        text.push_back(Hex[b & 0x0F]);
    }
    return text;
}

} // namespace tessera
