"""Kippwerk's icon at the larger sizes: the drawing of make-icon.py (a window
lifted in front of another, an arrow pointing up) as shapes on its 16x16 grid,
drawn with thin frames and soft edges in 32-bit colour with alpha, and written
out as a scalable SVG. Standard library only.

Rectangle edges fall on whole pixels so the frames stay sharp; only the arrow's
slanted sides are smoothed, by sampling each pixel on a finer grid.
"""

GRAY = (0x80, 0x80, 0x80)
SILVER = (0xC0, 0xC0, 0xC0)
BLACK = (0x00, 0x00, 0x00)
BLUE = (0x00, 0x00, 0xFF)
WHITE = (0xFF, 0xFF, 0xFF)
RED = (0xFF, 0x00, 0x00)

# The two windows on the 16x16 grid: left, top, right, bottom (outer edges),
# then the colours of frame, title bar and body. The back one first.
WINDOWS = [
    (0, 1, 11, 11, GRAY, GRAY, SILVER),
    (5, 5, 16, 16, BLACK, BLUE, WHITE),
]
TITLE_HEIGHT = 2  # grid cells from a window's top edge to the body
# The arrow: a head from its tip down to its base line, and a shaft below.
ARROW_TIP = (10.5, 8.0)
ARROW_BASE = (7.0, 14.0, 12.0)  # left, right, y
ARROW_SHAFT = (9.0, 12.0, 12.0, 14.0)  # left, top, right, bottom


def frame_width(size):
    """The frame in pixels: one at 32 px and below, growing with the picture."""
    return max(1, round(size / 32))


def shapes(size):
    """Filled shapes in drawing order, in pixel coordinates of a size x size picture:
    ("rect", colour, x0, y0, x1, y1) or ("arrow", colour)."""
    scale = size / 16

    def edge(cell):
        return round(cell * scale)

    frame = frame_width(size)
    result = []
    for left, top, right, bottom, frame_colour, title, body in WINDOWS:
        x0, y0, x1, y1 = edge(left), edge(top), edge(right), edge(bottom)
        title_end = edge(top + TITLE_HEIGHT)
        result.append(("rect", frame_colour, x0, y0, x1, y1))
        result.append(("rect", title, x0 + frame, y0 + frame, x1 - frame, title_end))
        result.append(("rect", body, x0 + frame, title_end, x1 - frame, y1 - frame))
    result.append(("arrow", RED))
    return result


def inside_arrow(x, y):
    """Whether a point on the 16x16 grid lies in the arrow."""
    tip_x, tip_y = ARROW_TIP
    left, right, base_y = ARROW_BASE
    half_width = (right - left) / 2
    if tip_y <= y <= base_y and abs(x - tip_x) <= half_width * (y - tip_y) / (base_y - tip_y):
        return True
    shaft_left, shaft_top, shaft_right, shaft_bottom = ARROW_SHAFT
    return shaft_left <= x <= shaft_right and shaft_top <= y <= shaft_bottom


def draw(size, samples=4):
    """The picture as rows of (r, g, b, a) pixels."""
    order = shapes(size)
    scale = size / 16
    step = 1 / samples
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            red = green = blue = covered = 0
            for sy in range(samples):
                y = py + (sy + 0.5) * step
                for sx in range(samples):
                    x = px + (sx + 0.5) * step
                    colour = None
                    for shape in reversed(order):
                        if shape[0] == "arrow":
                            hit = inside_arrow(x / scale, y / scale)
                        else:
                            _, _, x0, y0, x1, y1 = shape
                            hit = x0 <= x < x1 and y0 <= y < y1
                        if hit:
                            colour = shape[1]
                            break
                    if colour is not None:
                        red, green, blue = red + colour[0], green + colour[1], blue + colour[2]
                        covered += 1
            if covered:
                row.append((round(red / covered), round(green / covered), round(blue / covered),
                            round(255 * covered / samples ** 2)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def svg():
    """The drawing as an SVG on a 256-unit canvas."""
    size = 256

    def hex_colour(colour):
        return "#%02x%02x%02x" % colour

    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
        f'viewBox="0 0 {size} {size}">',
        "  <title>Kippwerk</title>",
    ]
    for shape in shapes(size):
        if shape[0] == "rect":
            _, colour, x0, y0, x1, y1 = shape
            lines.append(f'  <rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" '
                         f'fill="{hex_colour(colour)}"/>')
    scale = size / 16
    tip_x, tip_y = ARROW_TIP
    left, right, base_y = ARROW_BASE
    shaft_left, _, shaft_right, shaft_bottom = ARROW_SHAFT
    points = [(tip_x, tip_y), (right, base_y), (shaft_right, base_y), (shaft_right, shaft_bottom),
              (shaft_left, shaft_bottom), (shaft_left, base_y), (left, base_y)]
    path = " ".join(f"{x * scale:g},{y * scale:g}" for x, y in points)
    lines.append(f'  <polygon points="{path}" fill="{hex_colour(RED)}"/>')
    lines.append("</svg>")
    return "\n".join(lines) + "\n"
