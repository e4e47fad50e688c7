"""Damaged settings files for the fault cases, one row each: the bytes
written before the start, the settings the program must show (Sound, Aktiv,
Autostart), and the exact bytes expected after an exit that follows one click
on "Sound" (so the exit writes Sound flipped, Aktiv and Autostart as loaded).
And the race of a kill during a save: the file before it, the complete states
a save may leave, and a watcher that kills inside the writing of the new file.
"""
from __future__ import annotations

import ctypes
import os
import random
import select
import signal
import struct
import time


def general(sound, aktiv, mode, nl=b"\n"):
    return b"[General]" + nl + b"Sound=%d" % sound + nl + b"Aktiv=%d" % aktiv + nl + \
        b"Autostart=%d" % mode + nl


def garbage():
    # Deterministic binary noise: every byte but the line breaks and "[",
    # which would make it text with sections, and no UTF-16 mark at its start.
    rng = random.Random(7)
    allowed = [b for b in range(256) if b not in (0x0A, 0x0D, 0x5B)]
    lines = []
    for _ in range(40):
        lines.append(bytes(rng.choice(allowed) for _ in range(rng.randint(0, 120))))
    return b"\x00\x01" + b"\n".join(lines)


def ten_megabytes():
    row = b"=" + b"x" * 90 + b"\n"
    body = b"".join(b"Line%07d" % i + row for i in range(10 * 1024 * 1024 // 100))
    return b"; a big file\n[Big]\n" + body


BIG = None


def big():
    global BIG
    if BIG is None:
        BIG = ten_megabytes()
    return BIG


ONE_MB_LINE = b"Comment=" + b"y" * (1024 * 1024)
UTF16_OTHER = "[Allgemein]\r\nÄnderung=größer – 𝄞\r\n"

# name: (before, shown as (Sound, Aktiv, Autostart), after)
ROWS = {
    "empty": (lambda: b"", (1, 1, 0), lambda: general(0, 1, 0)),
    "binary-garbage": (garbage, (1, 1, 0), lambda: garbage() + b"\n" + general(0, 1, 0)),
    "nul-inside-values": (
        lambda: b"[Other]\nKey=a\x00b\n[General]\nSound=0\x00\nAktiv=0\nAutostart=1\x002\n",
        (1, 0, 0),
        lambda: b"[Other]\nKey=a\x00b\n[General]\nSound=0\nAktiv=0\nAutostart=0\n"),
    "ten-megabytes": (lambda: big() + general(0, 0, 2), (0, 0, 2),
                      lambda: big() + general(1, 0, 2)),
    "one-line-of-1-mb": (
        lambda: b"[General]\n" + ONE_MB_LINE + b"\nSound=0\nAktiv=1\nAutostart=1\n", (0, 1, 1),
        lambda: b"[General]\n" + ONE_MB_LINE + b"\nSound=1\nAktiv=1\nAutostart=1\n"),
    "no-newline-at-end": (lambda: b"[Other]\nA=1\n[General]\nSound=0", (0, 1, 0),
                          lambda: b"[Other]\nA=1\n[General]\nSound=1\nAktiv=1\nAutostart=0\n"),
    "crlf-and-lf-mixed": (
        lambda: b"[Other]\r\nA=1\n[General]\nSound=0\r\nAktiv=0\n\n[Last]\r\nB=2",
        (0, 0, 0),
        # A new line takes the file's first line ending.
        lambda: b"[Other]\r\nA=1\n[General]\nSound=1\r\nAktiv=0\nAutostart=0\r\n\n[Last]\r\nB=2"),
    "utf8-bom": (lambda: b"\xef\xbb\xbf" + general(0, 0, 1), (0, 0, 1),
                 lambda: b"\xef\xbb\xbf" + general(1, 0, 1)),
    "utf16-le-bom": (
        lambda: b"\xff\xfe" + (UTF16_OTHER + general(0, 1, 2, b"\r\n").decode()).encode("utf-16-le"),
        (0, 1, 2),
        lambda: b"\xff\xfe" + (UTF16_OTHER + general(1, 1, 2, b"\r\n").decode()).encode("utf-16-le")),
    "section-twice": (
        lambda: b"[General]\nSound=0\n[Other]\nA=1\n[general]\nAktiv=0\nAutostart=2\n", (0, 1, 0),
        lambda: b"[General]\nSound=1\nAktiv=1\nAutostart=0\n[Other]\nA=1\n[general]\nAktiv=0\nAutostart=2\n"),
    "key-twice": (
        lambda: b"[General]\nSound=0\nAktiv=0\nSound=1\nAutostart=1\nAutostart=2\nAKTIV=1\n",
        (0, 0, 1),
        lambda: b"[General]\nSound=1\nAktiv=0\nSound=1\nAutostart=1\nAutostart=2\nAKTIV=1\n"),
}

# The kill race: the values stored in forms that the exit writes anew, so each
# of the three writes changes the file; 8 MB after them make each write slow.
RACE_TAIL = b"[Big]\n" + b"".join(b"Row%06d=" % i + b"z" * 88 + b"\n" for i in range(80000))
RACE_STATES = [
    b"[General]\nSound=0x0\nAktiv=$1\nAutostart=002\n" + RACE_TAIL,
    b"[General]\nSound=0\nAktiv=$1\nAutostart=002\n" + RACE_TAIL,
    b"[General]\nSound=0\nAktiv=1\nAutostart=002\n" + RACE_TAIL,
    b"[General]\nSound=0\nAktiv=1\nAutostart=2\n" + RACE_TAIL,
]
RACE_NAMES = ["old", "after-sound", "after-aktiv", "new"]


def difference(got: bytes, want: bytes) -> str:
    """Where two files part, for a failure message."""
    at = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
    return (f"{len(got)} bytes, expected {len(want)}; first difference at byte {at}: "
            f"{got[max(0, at - 20):at + 20]!r} instead of {want[max(0, at - 20):at + 20]!r}")


def race_state(got: bytes) -> str | None:
    """Which complete state of the race a file is in; None when torn."""
    return RACE_NAMES[RACE_STATES.index(got)] if got in RACE_STATES else None


class WriteWatcher:
    """Watches DIR (inotify) for the editor's temporary file; once it appears,
    kills PID after `delay` seconds. `result` is then the size that file had at
    the kill, "gone", or "missed" when none appeared within 30 s."""

    def __init__(self, directory: str, pid: int, delay: float) -> None:
        self.directory, self.pid, self.delay = directory, pid, delay
        self.result = ""
        libc = ctypes.CDLL(None, use_errno=True)
        self.fd = libc.inotify_init()
        IN_CREATE, IN_MOVED_TO = 0x100, 0x80
        if self.fd < 0 or libc.inotify_add_watch(self.fd, directory.encode(),
                                                 IN_CREATE | IN_MOVED_TO) < 0:
            raise OSError(ctypes.get_errno(), "inotify failed")

    def run(self) -> None:
        try:
            self.result = self._watch()
        finally:
            os.close(self.fd)

    def _watch(self) -> str:
        while True:
            ready, _, _ = select.select([self.fd], [], [], 30)
            if not ready:
                return "missed"
            events = os.read(self.fd, 4096)
            # struct inotify_event: wd, mask, cookie, len, then the name.
            pos, names = 0, []
            while pos < len(events):
                length = struct.unpack_from("iIII", events, pos)[3]
                names.append(events[pos + 16:pos + 16 + length].rstrip(b"\0").decode())
                pos += 16 + length
            name = next((n for n in names if n.startswith(".Kippwerk.ini.tmp-")), None)
            if name:
                time.sleep(self.delay)
                os.kill(self.pid, signal.SIGKILL)
                try:
                    return str(os.path.getsize(os.path.join(self.directory, name)))
                except OSError:
                    return "gone"
