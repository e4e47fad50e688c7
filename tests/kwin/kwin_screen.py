"""What a person sees on a screenshot of the session: the words on it
(tesseract) and its colours."""

import subprocess
from pathlib import Path

# Tesseract reads the small menu font only when enlarged.
READ_SCALE = 3


def words(shot: Path):
    """Each word read on the screenshot: (text, left, top, width, height)."""
    big = shot.with_name(shot.stem + "-read.png")
    subprocess.run(["convert", str(shot), "-colorspace", "Gray", "-resize",
                    f"{READ_SCALE * 100}%", str(big)], check=True)
    tsv = subprocess.run(["tesseract", str(big), "-", "-l", "eng", "--psm", "11", "tsv"],
                         capture_output=True, text=True, check=True).stdout
    found = []
    for line in tsv.splitlines()[1:]:
        fields = line.split("\t")
        if len(fields) == 12 and fields[11].strip():
            left, top, width, height = (int(v) / READ_SCALE for v in fields[6:10])
            found.append((fields[11].strip(), left, top, width, height))
    return found


def mean_brightness(shot: Path, left: float, top: float, width: float, height: float) -> float:
    """0 for black to 1 for white, over the area."""
    out = subprocess.run(
        ["convert", str(shot), "-crop", f"{int(width)}x{int(height)}+{int(left)}+{int(top)}",
         "+repage", "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"],
        capture_output=True, text=True, check=True).stdout
    return float(out)


def colour_box(shot: Path, colour, top_rows: int):
    """(left, top, right, bottom) of the pixels of that colour in the top rows, or None."""
    out = subprocess.run(["convert", str(shot), "-crop", f"100000x{top_rows}+0+0", "+repage",
                          "-depth", "8", "txt:-"], capture_output=True, text=True,
                         check=True).stdout
    wanted = "(%d,%d,%d" % colour
    xs, ys = [], []
    for line in out.splitlines()[1:]:
        place, _, rest = line.partition(":")
        if rest.strip().startswith(wanted + ",") or rest.strip().startswith(wanted + ")"):
            x, y = place.split(",")
            xs.append(int(x))
            ys.append(int(y))
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None
