#pragma once

#include "core/memory/MemoryMap.h"

#include <cstdint>
#include <string>

namespace tessera {

// The colours of the memory map, shared by the window and the SVG pictures so both read alike.
struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

// One hue per owner group (a device, a PLC), strong where rules write and pale where they read.
Rgb owner_colour(int group, MemoryAccess access);

constexpr Rgb Free_Colour{255, 255, 255};
constexpr Rgb Grid_Colour{200, 200, 200};
constexpr Rgb Overlap_Colour{214, 40, 40}; // the warning colour: hatched over the owner's colour
constexpr Rgb Diagnostic_Colour{20, 20, 20};

// "#rrggbb".
std::string colour_hex(Rgb c);

} // namespace tessera
