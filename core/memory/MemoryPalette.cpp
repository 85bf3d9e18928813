/*
 * Derives the map colours: owner_colour spreads owner groups around the HSV colour wheel and turns
 * them into RGB, and colour_hex formats any colour for SVG or other "#rrggbb" use.
 */
#include "core/memory/MemoryPalette.h"

#include <cmath>
#include <cstdio>

namespace tessera {
namespace {

Rgb from_hsv(double h, double s, double v) {
    const double c = v * s;
    // This is the standard HSV-to-RGB step: c is the chroma, x the second-largest component, and m
    // lifts all three channels to the brightness v.
    const double x = c * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1));
    const double m = v - c;
    double r = 0, g = 0, b = 0;
    if (h < 60)
        r = c, g = x;
    else if (h < 120)
        r = x, g = c;
    else if (h < 180)
        g = c, b = x;
    else if (h < 240)
        g = x, b = c;
    else if (h < 300)
        r = x, b = c;
    else
        r = c, b = x;
    const auto byte = [m](double u) { return static_cast<uint8_t>(std::lround((u + m) * 255.0)); };
    return {byte(r), byte(g), byte(b)};
}

} // namespace

Rgb owner_colour(int group, MemoryAccess access) {
    // The golden angle keeps neighbouring groups far apart on the colour wheel; red is left to the warnings.
    const double hue = std::fmod(30.0 + group * 137.50776, 300.0) + 30.0;
    return access == MemoryAccess::Write ? from_hsv(hue, 0.70, 0.78) : from_hsv(hue, 0.28, 0.97);
}

std::string colour_hex(Rgb c) {
    char text[8];
    // Seven characters plus the terminator fill the 8-byte buffer exactly.
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

} // namespace tessera
