#!/usr/bin/env python3
"""Draws the flag pictures of the shipped languages as 48 x 32 24-bit BMP files (the size of the options
dialog's language slots) into translations/, or into the folder given as the only argument.

Plain stripe geometry only: tricolours in equal thirds, the Spanish flag in 1:2:1 bands without the coat of
arms, which would not read at this size. A one-pixel dark frame keeps white stripes visible on a white page.
"""
import os
import struct
import sys

WIDTH, HEIGHT = 48, 32
FRAME = (0x40, 0x40, 0x40)

# Each flag: "v" (vertical stripes, left to right) or "h" (horizontal, top to bottom), then (weight, RGB) stripes.
FLAGS = {
    "Italiano": ("v", [(1, (0x00, 0x92, 0x46)), (1, (0xFF, 0xFF, 0xFF)), (1, (0xCE, 0x2B, 0x37))]),
    "Deutsch": ("h", [(1, (0x00, 0x00, 0x00)), (1, (0xDD, 0x00, 0x00)), (1, (0xFF, 0xCE, 0x00))]),
    "Français": ("v", [(1, (0x00, 0x55, 0xA4)), (1, (0xFF, 0xFF, 0xFF)), (1, (0xEF, 0x41, 0x35))]),
    "Español": ("h", [(1, (0xAA, 0x15, 0x1B)), (2, (0xF1, 0xBF, 0x00)), (1, (0xAA, 0x15, 0x1B))]),
}


def stripe_colour(stripes, position, length):
    """The colour of the stripe covering pixel `position` of `length` along the stripes' direction."""
    total = sum(weight for weight, _ in stripes)
    edge = 0
    for weight, colour in stripes:
        edge += weight
        if position * total < edge * length:
            return colour
    return stripes[-1][1]


def pixel(direction, stripes, x, y):
    if x in (0, WIDTH - 1) or y in (0, HEIGHT - 1):
        return FRAME
    if direction == "v":
        return stripe_colour(stripes, x, WIDTH)
    return stripe_colour(stripes, y, HEIGHT)


def bmp(direction, stripes):
    row_size = (WIDTH * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in range(HEIGHT - 1, -1, -1):  # BMP rows run bottom-up
        row = bytearray()
        for x in range(WIDTH):
            r, g, b = pixel(direction, stripes, x, y)
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        pixels += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "translations")
    for name, (direction, stripes) in FLAGS.items():
        with open(os.path.join(out, name + ".bmp"), "wb") as f:
            f.write(bmp(direction, stripes))


if __name__ == "__main__":
    main()
