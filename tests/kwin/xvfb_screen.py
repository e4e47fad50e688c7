"""A screen for KWin to draw on that the harness can read: an Xvfb for KWin's
X11-windowed backend. KWin draws each frame into its window there, with
QPainter as with OpenGL, so the Xvfb screen holds what a person would see;
KWin's own screenshots need OpenGL, which KWin 6 has only on a GPU.

Xvfb picks a free display itself (-displayfd) and writes its number to a
pipe the harness waits on."""

from __future__ import annotations

import os
import select
import subprocess
import time
from pathlib import Path


class XvfbScreen:
    """start: the session's way to start a program (args, log, fds=...)."""

    def __init__(self, start, log: Path, width: int, height: int, timeout: float) -> None:
        read, write = os.pipe()
        try:
            # Exactly KWin's size: KWin's window, at the corner, is the whole screen.
            self.proc = start(["Xvfb", "-displayfd", write, "-screen", "0",
                               f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"],
                              log, fds=(write,))
            os.close(write)
            write = -1
            self.display = ":" + self._number(read, log, timeout)
        finally:
            for fd in (read, write):
                if fd >= 0:
                    os.close(fd)

    def _number(self, read: int, log: Path, timeout: float) -> str:
        end = time.monotonic() + timeout
        data = b""
        while not data.endswith(b"\n"):
            ready, _, _ = select.select([read], [], [], max(0, end - time.monotonic()))
            chunk = os.read(read, 64) if ready else b""
            if not chunk:
                # Ended without a number (the write end shut), or gave none in time.
                raise RuntimeError(f"Xvfb gave no display within {timeout} s "
                                   f"(exit status {self.proc.poll()}); see {log}")
            data += chunk
        return data.decode().strip()

    def shot(self, path: Path) -> Path:
        """The whole screen as a PNG."""
        done = subprocess.run(["import", "-display", self.display, "-window", "root",
                               f"png:{path}"], capture_output=True, text=True)
        assert done.returncode == 0, f"no screenshot of {self.display}: {done.stderr}"
        return path
