"""What a person sees of a headless KWin: screenshots through KWin's
ScreenShot2 interface, the words on them (tesseract) and their colours."""

import os
import subprocess
import threading
from pathlib import Path

# Tesseract reads the small menu font only when enlarged.
READ_SCALE = 3


def screenshot(bus_address: str, path: Path, width: int, height: int) -> Path:
    """The whole screen as a PNG; KWin writes the raw image into a pipe."""
    from gi.repository import Gio, GLib  # python3-gi

    bus = Gio.DBusConnection.new_for_address_sync(
        bus_address,
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    read, write = os.pipe()
    fds = Gio.UnixFDList.new()
    fds.append(write)
    os.close(write)
    data = []
    # The image is larger than a pipe holds: read while KWin writes.
    reader = threading.Thread(target=lambda: data.append(os.fdopen(read, "rb").read()))
    reader.start()
    try:
        reply, _ = bus.call_with_unix_fd_list_sync(
            "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
            "CaptureArea", GLib.Variant("(iiuua{sv}h)", (0, 0, width, height, {}, 0)),
            GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 30000, fds, None)
    finally:
        # Our copy of the write end would keep the pipe open for ever.
        for fd in fds.steal_fds():
            os.close(fd)
        reader.join(30)
    info = reply.unpack()[0]
    w, h, stride = info["width"], info["height"], info["stride"]
    # QImage's 32-bit formats: B, G, R, A in memory on this little-endian machine.
    rows = b"".join(data[0][y * stride:y * stride + w * 4] for y in range(h))
    subprocess.run(["convert", "-size", f"{w}x{h}", "-depth", "8", "bgra:-", str(path)],
                   input=rows, check=True)
    return path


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
