"""An X display number claimed the way X servers claim one, for KWin's XWayland.

The lock file /tmp/.X<n>-lock comes into being whole (written aside, then
linked to its name, which fails if it exists); the abstract socket and the
socket file /tmp/.X11-unix/X<n> are bound, which fails if either is taken.
A number where any step fails is left as it was found and the next one is
tried. Only what was made here is removed, and only while it is still the
same file."""

from __future__ import annotations

import os
import socket
import tempfile
from pathlib import Path

SOCKET_DIR = Path("/tmp/.X11-unix")
LOCK_DIR = Path("/tmp")
# X servers stop at the port range's end; a test run never comes near it.
LAST_NUMBER = 1000


def _same_file(path: Path, made: os.stat_result) -> bool:
    try:
        now = path.stat()
    except FileNotFoundError:
        return False
    return (now.st_dev, now.st_ino) == (made.st_dev, made.st_ino)


def _remove_own(path: Path, made: os.stat_result | None) -> None:
    if made is not None and _same_file(path, made):
        path.unlink()


class XDisplay:
    """Display :number with its two listening sockets, held until release()."""

    def __init__(self) -> None:
        self.number: int | None = None
        self._lock: tuple[Path, os.stat_result] | None = None
        self._socket_file: tuple[Path, os.stat_result] | None = None
        self._sockets: list[socket.socket] = []
        SOCKET_DIR.mkdir(mode=0o1777, exist_ok=True)
        for number in range(LAST_NUMBER):
            if self._claim(number):
                self.number = number
                return
        raise RuntimeError(f"no free X display number below {LAST_NUMBER}")

    @property
    def name(self) -> str:
        return f":{self.number}"

    def fds(self) -> tuple[int, ...]:
        return tuple(s.fileno() for s in self._sockets)

    def close_sockets(self) -> None:
        """Our copies of the listening sockets, once the server holds its own."""
        for s in self._sockets:
            s.close()

    def release(self) -> None:
        self.close_sockets()
        self._sockets = []
        for held in (self._socket_file, self._lock):
            if held is not None:
                _remove_own(*held)
        self._socket_file = self._lock = None

    def _claim(self, number: int) -> bool:
        if not self._lock_number(number):
            return False
        path = SOCKET_DIR / f"X{number}"
        abstract = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        on_disk = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            abstract.bind("\0" + str(path))
            # bind() never replaces a file that is there.
            on_disk.bind(str(path))
            self._socket_file = (path, path.stat())
        except OSError:
            abstract.close()
            on_disk.close()
            self.release()
            return False
        for s in (abstract, on_disk):
            s.listen()
            self._sockets.append(s)
        return True

    def _lock_number(self, number: int) -> bool:
        lock = LOCK_DIR / f".X{number}-lock"
        # The pid as X servers write it; this process holds the display.
        fd, aside = tempfile.mkstemp(prefix=".kippwerk-xlock-", dir=LOCK_DIR)
        try:
            os.write(fd, b"%10d\n" % os.getpid())
            os.fchmod(fd, 0o444)
            os.close(fd)
            try:
                os.link(aside, lock)
            except FileExistsError:
                return False
            self._lock = (lock, lock.stat())
            return True
        finally:
            os.unlink(aside)
