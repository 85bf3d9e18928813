#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tessera {

// A source of cryptographically secure random bytes; tests put their own in its place.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Fills every byte or throws tessera::Error; never returns a partial fill.
    virtual void fill(std::span<uint8_t> bytes) = 0;
};

// The operating system's source (getrandom(2) on Linux, the system generator elsewhere).
RandomSource& os_random_source();

// `digits` upper-case hexadecimal digits (an even number) drawn from `source`: a key of digits / 2 bytes.
std::string random_hex(RandomSource& source, int digits);

} // namespace tessera
