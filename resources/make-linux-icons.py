#!/usr/bin/env python3
"""Draws Kippwerk's icon at the sizes of the hicolor theme that Linux panels and
menus ask for, and as a scalable SVG. Writes kippwerk-<size>.png and kippwerk.svg.

16, 22 and 24 pixels are the drawing of make-icon.py on its 16x16 grid, with
cell edges rounded to whole pixels so the frames stay one pixel sharp; the
larger sizes come from smooth_icon.py, with thin frames and a soft arrow.
Standard library only.
"""

import importlib.util
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
module_file = importlib.util.spec_from_file_location("make_icon", HERE / "make-icon.py")
icon = importlib.util.module_from_spec(module_file)
module_file.loader.exec_module(icon)
smooth_icon = icon.smooth_icon

PIXEL_SIZES = (16, 22, 24)
SMOOTH_SIZES = (32, 48, 64, 128, 256)


def edge(cell, scale):
    return int(round(cell * scale))


def window(canvas, scale, left, top, right, bottom, frame, title, body):
    x0, y0 = edge(left, scale), edge(top, scale)
    x1, y1 = edge(right + 1, scale) - 1, edge(bottom + 1, scale) - 1
    title_end = edge(top + 2, scale)
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if x in (x0, x1) or y in (y0, y1):
                canvas[y][x] = frame
            else:
                canvas[y][x] = title if y <= title_end else body


def arrow(canvas, scale, colour):
    size = len(canvas)
    for y in range(size):
        for x in range(size):
            cx, cy = (x + 0.5) / scale, (y + 0.5) / scale
            head = 8.0 <= cy <= 12.0 and abs(cx - 10.5) <= 3.5 * (cy - 8.0) / 4.0
            shaft = 9.0 <= cx <= 12.0 and 12.0 <= cy <= 14.0
            if head or shaft:
                canvas[y][x] = colour


def draw(size):
    scale = size / 16
    canvas = [[icon.CLEAR] * size for _ in range(size)]
    window(canvas, scale, 0, 1, 10, 10, icon.GRAY, icon.GRAY, icon.SILVER)
    window(canvas, scale, 5, 5, 15, 15, icon.BLACK, icon.BLUE, icon.WHITE)
    arrow(canvas, scale, icon.RED)
    return canvas


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else HERE
    for size in PIXEL_SIZES:
        (out / f"kippwerk-{size}.png").write_bytes(icon.png(draw(size)))
    for size in SMOOTH_SIZES:
        (out / f"kippwerk-{size}.png").write_bytes(icon.png_rgba(smooth_icon.draw(size)))
    (out / "kippwerk.svg").write_text(smooth_icon.svg(), encoding="utf-8")


if __name__ == "__main__":
    main()
