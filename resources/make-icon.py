#!/usr/bin/env python3
"""Draws Kippwerk's icon: a window lifted in front of another, with an arrow
pointing up (into the topmost band). Writes Kippwerk.ico: the 16x16 picture in
16 colours, and the larger sizes that high-DPI trays and Explorer ask for
(20 to 256 pixels) in 32-bit colour with alpha, stored as PNG.

The shapes are given on a 16x16 grid; smooth_icon.py draws them at the larger
sizes. Standard library only.
"""

import struct
import sys
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import smooth_icon  # noqa: E402

# The 32-bit pictures beside the 16-colour 16x16 one.
SMOOTH_SIZES = (20, 24, 32, 40, 48, 64, 256)

# The 16-colour palette of Windows, in its usual order.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, GRAY, SILVER, RED, BLUE, WHITE, NAVY = 0, 8, 7, 9, 12, 15, 4
CLEAR = None


def window(canvas, scale, left, top, right, bottom, frame, title, body):
    """A window from grid cell (left, top) to (right, bottom), both included:
    a one-pixel frame, a title bar two cells high, and the body."""
    x0, y0 = left * scale, top * scale
    x1, y1 = (right + 1) * scale - 1, (bottom + 1) * scale - 1
    title_end = (top + 2) * scale
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if x in (x0, x1) or y in (y0, y1):
                canvas[y][x] = frame
            else:
                canvas[y][x] = title if y <= title_end else body


def arrow(canvas, scale, colour):
    """An arrow pointing up in the front window's body."""
    size = 16 * scale
    for y in range(size):
        for x in range(size):
            cx, cy = (x + 0.5) / scale, (y + 0.5) / scale
            head = 8.0 <= cy <= 12.0 and abs(cx - 10.5) <= 3.5 * (cy - 8.0) / 4.0
            shaft = 9.0 <= cx <= 12.0 and 12.0 <= cy <= 14.0
            if head or shaft:
                canvas[y][x] = colour


def draw(scale):
    size = 16 * scale
    canvas = [[CLEAR] * size for _ in range(size)]
    window(canvas, scale, 0, 1, 10, 10, GRAY, GRAY, SILVER)  # behind
    window(canvas, scale, 5, 5, 15, 15, BLACK, BLUE, WHITE)  # in front, on top
    arrow(canvas, scale, RED)
    return canvas


def icon_image(canvas):
    """One image of an .ico: header, palette, 4-bit colours and the mask, bottom-up."""
    size = len(canvas)
    colour_row = (size * 4 + 31) // 32 * 4
    mask_row = (size + 31) // 32 * 4
    colours, mask = bytearray(), bytearray()
    for row in reversed(canvas):
        packed = bytearray(colour_row)
        bits = bytearray(mask_row)
        for x, index in enumerate(row):
            if index is CLEAR:
                bits[x // 8] |= 0x80 >> (x % 8)
                index = 0
            packed[x // 2] |= index << (0 if x % 2 else 4)
        colours += packed
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0,
                         len(colours) + len(mask), 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + bytes(colours) + bytes(mask)


def ico(canvas, smooth):
    """The .ico file: the 16-colour picture, then one PNG per 32-bit picture."""
    images = [(16, 4, icon_image(canvas))]
    images += [(len(rows), 32, png_rgba(rows)) for rows in smooth]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, bits, image in images:
        colours = 16 if bits == 4 else 0
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bits,
                               len(image), offset)
        offset += len(image)
    return directory + entries + b"".join(image for _, _, image in images)


def png_rgba(rows):
    """A PNG of rows of (r, g, b, a) pixels."""
    size = len(rows)
    raw = bytearray()
    for row in rows:
        raw.append(0)  # no filter
        for pixel in row:
            raw += bytes(pixel)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def png(canvas):
    """A PNG of a palette drawing; clear cells stay transparent."""
    return png_rgba([[(0, 0, 0, 0) if index is CLEAR else PALETTE[index] + (255,)
                      for index in row] for row in canvas])


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else HERE
    smooth = [smooth_icon.draw(size) for size in SMOOTH_SIZES]
    (out / "Kippwerk.ico").write_bytes(ico(draw(1), smooth))


if __name__ == "__main__":
    main()
