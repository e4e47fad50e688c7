"""The X display that KWin's XWayland took, as KWin hands it over.

KWin picks a free display number itself and, once XWayland is up, starts the
programs named after its options with DISPLAY (and XAUTHORITY, where it made
one) in their environment. The program named here writes those to a pipe
whose write end KWin inherits, and ends; the harness waits on the read end."""

from __future__ import annotations

import contextlib
import json
import os
import select
import shlex
import subprocess
import sys
import time
from pathlib import Path

# KWin makes its display's socket here, but only in a folder that is there.
SOCKET_DIR = Path("/tmp/.X11-unix")
HANDED_OVER = ("DISPLAY", "XAUTHORITY")
# How long one wait lasts before KWin is looked at again.
SLICE = 0.5

_REPORTER = (
    "import json, os, sys\n"
    "found = {k: os.environ[k] for k in %r if os.environ.get(k)}\n"
    "os.write(int(sys.argv[1]), (json.dumps(found) + chr(10)).encode())\n" % (HANDED_OVER,)
)


def ensure_socket_dir() -> None:
    """The shared socket folder, made as X servers expect it if it is missing."""
    try:
        SOCKET_DIR.mkdir()
    except FileExistsError:
        return
    SOCKET_DIR.chmod(0o1777)


def _log_tail(log: Path, lines: int = 40) -> str:
    try:
        text = log.read_text(errors="replace")
    except OSError as e:
        return f"(no log: {e})"
    return "\n".join(text.splitlines()[-lines:]) or "(log is empty)"


class Handover:
    """A pipe for KWin's word on its display; pass fd to KWin and put
    command after its options, then receive()."""

    def __init__(self) -> None:
        self._read, self.fd = os.pipe()
        self._write_open = True
        self.command = shlex.join([sys.executable, "-c", _REPORTER, str(self.fd)])

    def started(self) -> None:
        """Once KWin holds the write end: ours would keep the pipe open."""
        self._close_write()

    def close(self) -> None:
        self._close_write()
        os.close(self._read)

    def _close_write(self) -> None:
        if self._write_open:
            os.close(self.fd)
            self._write_open = False

    def receive(self, kwin: subprocess.Popen, log: Path, timeout: float) -> dict[str, str]:
        """The environment that X programs need, once KWin has handed it over."""
        end = time.monotonic() + timeout
        data = b""
        while not data.endswith(b"\n"):
            if kwin.poll() is not None:
                self._fail(f"KWin ended ({kwin.returncode}) before it gave a display", log)
            left = end - time.monotonic()
            if left <= 0:
                self._fail(f"KWin gave no display within {timeout} s", log)
            ready, _, _ = select.select([self._read], [], [], min(left, SLICE))
            if ready:
                chunk = os.read(self._read, 4096)
                if not chunk:
                    # Every write end is shut: KWin is ending, if not gone.
                    with contextlib.suppress(subprocess.TimeoutExpired):
                        kwin.wait(SLICE)
                    self._fail(f"KWin ended ({kwin.returncode}) before it gave a display", log)
                data += chunk
        found = json.loads(data)
        if not found.get("DISPLAY"):
            self._fail("KWin started its programs without an X display (XWayland failed?)", log)
        return found

    @staticmethod
    def _fail(why: str, log: Path):
        raise RuntimeError(f"{why}; the end of {log}:\n{_log_tail(log)}")
