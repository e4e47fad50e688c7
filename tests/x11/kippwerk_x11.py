"""Kippwerk on a virtual X desktop (Xvfb, openbox, a tint2 panel as XEmbed
tray host), and what a person does there (keys, clicks) and sees (window
state, tray icon, menu, tooltip). X facts come from the xhelper program;
every process started here is ended by its handle."""

from __future__ import annotations

import dataclasses
import os
import pwd
import re
import shutil
import signal
import subprocess
import time
from pathlib import Path
from typing import Callable, Iterable, Sequence

TESTS_DIR = Path(__file__).resolve().parent
REPO = TESTS_DIR.parents[1]
BUILD = REPO / "build"
# The program loads its tray part from this file beside it (or where it is installed).
TRAY_MODULE = "kippwerk-tray.so"

# The menu's items in order; separators do not count.
MENU_AKTIV, MENU_SOUND, MENU_NO_AUTOSTART, MENU_AUTOSTART_USER, MENU_AUTOSTART_ALL, MENU_EXIT = (
    range(1, 7))

# Lines of the program's own logs on stderr: what it handed to Qt.
MENU_LOG = "kippwerk.menu: menu: "
# The rules' items at the menu's top, in the same log.
HEAD_LOG = "top: "
TOOLTIP_LOG = "kippwerk.tooltip: tooltip: "
SANITIZER_REPORT = re.compile(r"^==\d+==ERROR|runtime error:|LeakSanitizer|AddressSanitizer",
                              re.MULTILINE)

TINT2RC = """\
# background 1: the panel
rounded = 0
border_width = 1
background_color = #d8d8d8 100
border_color = #808080 100
# background 2: a task button
rounded = 2
border_width = 1
background_color = #f0f0f0 100
border_color = #a0a0a0 100

panel_items = TS
panel_size = 100% 32
panel_position = bottom center horizontal
panel_background_id = 1
taskbar_mode = single_desktop
task_background_id = 2
task_active_background_id = 2
task_font_color = #000000 100
task_active_font_color = #000000 100
task_maximum_size = 200 28
systray_padding = 4 4 4
systray_background_id = 0
systray_icon_size = 24
"""


# A check of a case that did not hold; its text is the reason shown, as a
# plain AssertionError so that pytest's summary line keeps room for it.
CaseFailure = AssertionError


def check(ok: object, what: str) -> None:
    if not ok:
        raise CaseFailure(what)


def wait_for(predicate: Callable[[], object], timeout: float, interval: float = 0.1) -> bool:
    """Polls until the predicate holds; False after `timeout` seconds."""
    end = time.monotonic() + timeout
    while True:
        if predicate():
            return True
        if time.monotonic() >= end:
            return False
        time.sleep(interval)


# --- builds ------------------------------------------------------------------


def program_under_test() -> Path:
    """KIPPWERK_BIN (relative to the working directory or the repository), else
    the linux preset's program."""
    named = os.environ.get("KIPPWERK_BIN")
    if not named:
        return BUILD / "linux" / "kippwerk"
    path = Path(named)
    if not path.is_absolute():
        path = Path.cwd() / path if (Path.cwd() / path).exists() else REPO / path
    return path.resolve() if path.exists() else path


def preset_of(program: Path) -> str | None:
    """The preset whose build holds the program, when it is build/<preset>/kippwerk."""
    return program.parent.name if program.parent.parent == BUILD.resolve() else None


def helper_build_dir(program: Path) -> Path:
    """The build of the X helpers: that of the program's preset, else the linux preset's."""
    preset = preset_of(program)
    return BUILD / (preset or "linux")


# --- processes ---------------------------------------------------------------


def end_process(process: subprocess.Popen, timeout: float = 5) -> None:
    """Ends and reaps a process that this harness started."""
    if process.poll() is not None:
        return
    try:
        process.terminate()
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    except ProcessLookupError:
        pass


def pid_alive(pid: int) -> bool:
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    # A zombie has ended too.
    try:
        return " Z " not in Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1][:4]
    except OSError:
        return False


class Processes:
    """What a case or the session started; ended newest first."""

    def __init__(self) -> None:
        self._started: list[subprocess.Popen | int] = []

    def start(self, args: Sequence[str | os.PathLike], **popen) -> subprocess.Popen:
        popen.setdefault("stdin", subprocess.DEVNULL)
        process = subprocess.Popen([os.fspath(a) for a in args], **popen)
        self._started.append(process)
        return process

    @property
    def last(self) -> subprocess.Popen | int:
        return self._started[-1]

    def adopt(self, pid: int) -> None:
        """A process that another started for us (a launcher's child)."""
        self._started.append(pid)

    def end_all(self) -> None:
        while self._started:
            item = self._started.pop()
            if isinstance(item, int):
                if pid_alive(item):
                    os.kill(item, signal.SIGTERM)
                    if not wait_for(lambda: not pid_alive(item), 5):
                        os.kill(item, signal.SIGKILL)
            else:
                end_process(item)


# --- the desktop -------------------------------------------------------------


@dataclasses.dataclass(frozen=True)
class Window:
    id: int
    depth: int
    viewable: bool
    x: int
    y: int
    width: int
    height: int
    type: str

    @property
    def centre(self) -> tuple[int, int]:
        return self.x + self.width // 2, self.y + self.height // 2

    @staticmethod
    def parse(line: str) -> "Window":
        f = dict(field.split("=", 1) for field in line.split())
        return Window(int(f["id"], 16), int(f["depth"]), f["viewable"] == "1", int(f["x"]),
                      int(f["y"]), int(f["width"]), int(f["height"]), f["type"])


def start_xvfb(processes: Processes, log: Path, size: str = "1024x768x24") -> tuple[
        subprocess.Popen, str]:
    """An Xvfb on a display that it picks itself (-displayfd): runs never collide."""
    read_end, write_end = os.pipe()
    try:
        with open(log, "ab") as out:
            # -ac: a test user other than the one who started the server may connect.
            xvfb = processes.start(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-ac", "-noreset",
                 "-nolisten", "tcp"], stdout=out, stderr=out, pass_fds=(write_end,))
        os.close(write_end)
        write_end = -1
        number = b""
        with os.fdopen(read_end, "rb", buffering=0) as reader:
            read_end = -1
            while not number.endswith(b"\n"):
                chunk = reader.read(16)
                if not chunk:
                    break
                number += chunk
    finally:
        for fd in (read_end, write_end):
            if fd >= 0:
                os.close(fd)
    if not number.strip().isdigit():
        end_process(xvfb)
        raise RuntimeError(f"Xvfb gave no display number; see {log}")
    return xvfb, ":" + number.decode().strip()


# The window managers a desktop may have: openbox, xhelper's bare one that
# answers no request (with or without _NET_WM_STATE_ABOVE in what it says it
# supports), or none.
WINDOW_MANAGERS = ("openbox", "plain", "plain-above", None)


# Qt gives its tray menu the normal type on X11; other toolkits' menus are typed as such.
MENU_WINDOW_TYPES = ("_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                     "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU")


class Desktop:
    """One virtual desktop: Xvfb, a window manager (openbox unless another is
    asked for), a tint2 panel as tray host (unless `tray` is False), and the
    helpers that act on it."""

    def __init__(self, workdir: Path, xhelper: Path, processes: Processes,
                 wm: str | None = "openbox", tray: bool = True, size: str = "1024x768x24") -> None:
        if wm not in WINDOW_MANAGERS:
            raise ValueError(f"no window manager {wm!r}")
        self.workdir = workdir
        self.xhelper_path = xhelper
        self.processes = processes
        self.wm = wm
        self.tray = tray
        self.size = size
        self.display = ""
        self.xvfb: subprocess.Popen | None = None
        self.tint2: subprocess.Popen | None = None
        self.tint2rc = workdir / "tint2rc"
        # Test windows belong to the case that opens them (see conftest's procs).
        self.case_processes: Processes | None = None

    # environment and commands

    @property
    def env(self) -> dict[str, str]:
        return {**os.environ, "DISPLAY": self.display}

    def run(self, args: Sequence[str | os.PathLike], **kw) -> subprocess.CompletedProcess:
        kw.setdefault("env", self.env)
        kw.setdefault("capture_output", True)
        kw.setdefault("text", True)
        kw.setdefault("timeout", 60)
        return subprocess.run([os.fspath(a) for a in args], **kw)

    def xhelper(self, *args: str) -> subprocess.CompletedProcess:
        return self.run([self.xhelper_path, *args])

    def xdotool(self, *args: str) -> bool:
        return self.run(["xdotool", *args]).returncode == 0

    # start and stop

    def start(self) -> None:
        self.xvfb, self.display = start_xvfb(self.processes, self.workdir / "xvfb.log", self.size)
        if self.wm == "openbox":
            with open(self.workdir / "openbox.log", "ab") as log:
                self.processes.start(["openbox", "--sm-disable"], env=self.env, stdout=log,
                                     stderr=log)
        elif self.wm is not None:
            plain = self.start_helper(self.workdir, "plain-wm",
                                      *(["above"] if self.wm == "plain-above" else []),
                                      processes=self.processes)
            if not plain.ready:
                raise RuntimeError(f"xhelper's window manager did not start: {plain.lines()}")
        if self.wm is not None and not wait_for(lambda: self.xhelper("wm").returncode == 0, 30):
            raise RuntimeError("the window manager did not start")
        self.run(["xsetroot", "-solid", "#3a6ea5"])
        self.run(["xset", "r", "on"])
        self.tint2rc.write_text(TINT2RC)
        if self.tray and not self.start_tray_host():
            raise RuntimeError("the tray host did not start")

    def end_server(self, hard: bool = False) -> None:
        """The X server goes away, as at the end of a session or in a crash."""
        assert self.xvfb is not None
        if hard:
            self.xvfb.kill()
            self.xvfb.wait()
        else:
            end_process(self.xvfb)

    def start_helper(self, directory: Path, *args: str, processes: Processes | None = None,
                     timeout: float = 20) -> "Helper":
        """xhelper with a lasting job (grab, hold, presses, bells, bell-volumes,
        typed-window, plain-wm), its output in a file in `directory`; returns
        once it is ready or has ended (`ready` tells which). It belongs to the
        case unless `processes` says otherwise."""
        taken = {path.name for path in directory.glob(f"xhelper-{args[0]}-*.out")}
        out = next(directory / name for n in range(1, 1000)
                   if (name := f"xhelper-{args[0]}-{n}.out") not in taken)
        with open(out, "wb") as sink:
            process = (processes or self.case_processes or self.processes).start(
                [self.xhelper_path, *args], env=self.env, stdout=sink)
        helper = Helper(process, out)
        wait_for(lambda: helper.ready or process.poll() is not None, timeout)
        return helper

    def bells(self, directory: Path, processes: Processes | None = None) -> "Bells":
        bells = Bells(self.start_helper(directory, "bell-volumes", processes=processes))
        check(bells.helper.ready, "the bell watcher did not start")
        return bells

    def tray_owned(self) -> bool:
        """The XEmbed tray host owns the selection _NET_SYSTEM_TRAY_S0."""
        return self.xhelper("tray").returncode == 0

    def start_tray_host(self, display: str | None = None) -> bool:
        with open(self.workdir / "tint2.log", "ab") as log:
            self.tint2 = self.processes.start(["tint2", "-c", self.tint2rc], env=self.env,
                                              stdout=log, stderr=log)
        return wait_for(self.tray_owned, 30)

    def stop_tray_host(self, hard: bool = False) -> bool:
        if self.tint2 is not None:
            if hard:
                self.tint2.kill()
                self.tint2.wait()
            else:
                end_process(self.tint2)
            self.tint2 = None
        return wait_for(lambda: not self.tray_owned(), 10)

    def ensure_tray_host(self) -> None:
        if self.tint2 is None or self.tint2.poll() is not None:
            self.start_tray_host()

    # what is on the screen

    def windows(self, by: str, value: str) -> list[Window]:
        result = self.xhelper("windows", by, value)
        if result.returncode != 0:
            return []
        return [Window.parse(line) for line in result.stdout.splitlines() if line.strip()]

    def kippwerk_windows(self) -> list[Window]:
        return [w for w in self.windows("class", "kippwerk") if w.viewable]

    def icon(self) -> Window | None:
        """Kippwerk's tray icon, embedded in the panel (so not a child of the root)."""
        return next((w for w in self.kippwerk_windows()
                     if w.depth > 1 and w.width <= 64 and w.height <= 64), None)

    def icon_shown(self) -> bool:
        return self.icon() is not None

    def top_levels(self) -> list[Window]:
        return [w for w in self.kippwerk_windows() if w.depth == 1]

    def tooltip(self) -> Window | None:
        return next((w for w in self.top_levels() if w.type == "_NET_WM_WINDOW_TYPE_TOOLTIP"),
                    None)

    def menu(self) -> Window | None:
        """Kippwerk's open menu: a window of the menu's own type. A tray message
        or a tooltip is a top-level window of the program too, but no menu."""
        return next((w for w in self.top_levels()
                     if w.type in MENU_WINDOW_TYPES and w.width > 64), None)

    def menu_open(self) -> bool:
        return self.menu() is not None

    def active_window(self) -> int:
        result = self.xhelper("active")
        return int(result.stdout.strip(), 16) if result.returncode == 0 else -1

    def state(self, window: int) -> list[str]:
        return self.xhelper("state", hex(window)).stdout.split()

    def is_above(self, window: int) -> bool:
        return "_NET_WM_STATE_ABOVE" in self.state(window)

    def keycode(self, letter: str) -> int | None:
        result = self.xhelper("keycode", letter)
        return int(result.stdout) if result.returncode == 0 else None

    def num_lock_on(self) -> bool:
        return self.xhelper("num-lock").stdout.strip() == "on"

    def screenshot(self, path: Path) -> bool:
        path.parent.mkdir(parents=True, exist_ok=True)
        return self.run(["import", "-silent", "-window", "root", path]).returncode == 0

    # what a person does

    def key(self, *keys: str) -> bool:
        return self.xdotool("key", "--delay", "40", *keys)

    def press_hotkey(self) -> bool:
        return self.xdotool("key", "ctrl+alt+t")

    def move_pointer(self, x: int, y: int) -> bool:
        return self.xdotool("mousemove", str(x), str(y))

    def click_at(self, x: int, y: int, button: int = 1) -> bool:
        return self.xdotool("mousemove", str(x), str(y), "click", str(button))

    def click_icon(self, button: int) -> bool:
        icon = self.icon()
        return icon is not None and self.click_at(*icon.centre, button)

    def open_menu(self) -> bool:
        # A click that comes while Qt still tidies up after the last menu may be
        # taken as the one that closed it; a person then clicks again, as this does.
        # A program busy with a big settings file (the sanitizer build on a loaded
        # machine) may take a while to answer.
        for _ in range(3):
            if not self.click_icon(3):
                return False
            if wait_for(self.menu_open, 10):
                return True
        return False

    def close_menu(self) -> bool:
        self.key("Escape")
        return wait_for(lambda: not self.menu_open(), 10)

    def choose_menu_item(self, n: int, head: Callable[[], int] = lambda: 0) -> bool:
        """The menu's n-th item, chosen with the arrow keys; `head` tells how
        many of the rules' items stand above it in the menu as opened."""
        if not self.open_menu():
            return False
        self.key(*["Down"] * (n + head()), "Return")
        return wait_for(lambda: not self.menu_open(), 10)

    def open_test_window(self, title: str, geometry: str = "300x120+150+150") -> int:
        """A plain window that the window manager activates; its id."""
        (self.case_processes or self.processes).start(
            ["xmessage", "-name", "kippwerk-test", "-title", title, "-geometry", geometry, title],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        found: list[Window] = []
        check(wait_for(lambda: found.extend(self.windows("name", title)) or found, 30),
              f"the test window \"{title}\" did not open")
        window = found[0].id
        check(self.activate(window), f"the test window \"{title}\" was not activated")
        return window

    def activate(self, window: int, timeout: float = 10) -> bool:
        """As a person gives a window the foreground: through the window manager.
        A bare one answers no request: there the root property says it, as a
        window manager that did would."""
        if self.wm is not None and not self.wm.startswith("plain"):
            self.xdotool("windowactivate", str(window))
            return wait_for(lambda: self.active_window() == window, timeout)
        return self.claim_active(window)

    def claim_active(self, window: int) -> bool:
        """The root's _NET_ACTIVE_WINDOW names the window, whatever the window
        manager thinks of it (a panel, the desktop)."""
        self.xhelper("set-active", hex(window))
        return wait_for(lambda: self.active_window() == window, 10)

    def retitle(self, window: int, title: str) -> bool:
        """The window's program gives it a new title (a browser switching tabs)."""
        return self.xhelper("retitle", hex(window), title).returncode == 0

    def press_until(self, done: Callable[[], object], press: Callable[[], object],
                    tries: int = 5, each: float = 3) -> bool:
        """Presses as a person does after a new keyboard map: again when nothing
        happened. A press made before the program grabbed the key anew goes to
        the focused window and is lost, never acted on later, so a second press
        cannot make a second flip."""
        for _ in range(tries):
            press()
            if wait_for(done, each):
                return True
        return False

    def flips(self, window: int, keys: str | int) -> bool:
        """Presses keys (xdotool names, or Ctrl+Alt and the key of a key code)
        with the window active: whether its always-on-top state changed."""
        check(self.activate(window), f"window {window:#x} was not activated")
        before = self.is_above(window)
        if isinstance(keys, int):
            self.xhelper("ctrl-alt", str(keys))
        else:
            self.xdotool("key", keys)
        return wait_for(lambda: self.is_above(window) != before, 10)

    def hover_icon(self) -> bool:
        """Rests the pointer on the tray icon, coming from elsewhere, until the
        tooltip shows. Now and then Qt shows none for a hover; a person then
        moves the pointer a little on the icon, or leaves it and comes back."""
        for _ in range(4):
            icon = self.icon()
            if icon is None:
                return False
            self.move_pointer(600, 200)
            if not wait_for(lambda: self.tooltip() is None, 10):
                return False
            x, y = icon.centre
            self.xdotool("mousemove", str(x - 1), str(y - 1), "mousemove", str(x), str(y))
            if wait_for(lambda: self.tooltip() is not None, 4):
                return True
            self.move_pointer(x + 1, y + 1)
            if wait_for(lambda: self.tooltip() is not None, 4):
                return True
        return False

    def tooltip_on_screen(self, shot: Path, expected: list[str]) -> list[str] | None:
        """The shown tooltip's text as read off a screenshot (tesseract on the
        tooltip's area, enlarged), one line each, blanks squeezed. The letters
        are those of Kippwerk's tooltips. Tesseract now and then drops a letter
        in one enlargement (the "Y" of "Ctrl+Alt+Y") that it reads in another:
        the same shot is read enlarged the next way until one gives `expected`."""
        tooltip = self.tooltip()
        if tooltip is None or not self.screenshot(shot):
            return None
        crop = shot.with_name(shot.stem + "-tooltip.png")
        letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
        first = None
        for enlarge in (["-scale", "400%"], ["-resize", "400%"], ["-scale", "600%"]):
            self.run(["convert", shot, "-crop", f"{tooltip.width}x{tooltip.height}+{tooltip.x}+"
                      f"{tooltip.y}", "+repage", *enlarge, crop])
            read = self.run(["tesseract", crop, "-", "-l", "eng", "--psm", "6", "-c",
                             f"tessedit_char_whitelist={letters}+- "])
            lines = [" ".join(line.split()) for line in read.stdout.splitlines()]
            lines = [line for line in lines if line]
            if lines == expected:
                return lines
            first = lines if first is None else first
        return first

    def lines_on_screen(self, window: Window, shot: Path,
                        wanted: Callable[[list[str]], bool]) -> list[str]:
        """The window's lines of text as read off a screenshot (tesseract on its
        area, enlarged), blanks squeezed; read enlarged the next way until the
        lines are as `wanted` says, as tesseract now and then misreads a letter."""
        if not self.screenshot(shot):
            return []
        crop = shot.with_name(shot.stem + "-crop.png")
        first: list[str] | None = None
        for enlarge in (["-scale", "400%"], ["-resize", "400%"], ["-scale", "600%"]):
            self.run(["convert", shot, "-crop", f"{window.width}x{window.height}+{window.x}+"
                      f"{window.y}", "+repage", *enlarge, crop])
            read = self.run(["tesseract", crop, "-", "-l", "eng", "--psm", "6"])
            lines = [" ".join(line.split()) for line in read.stdout.splitlines()]
            lines = [line for line in lines if line]
            if wanted(lines):
                return lines
            first = lines if first is None else first
        return first or []

    def set_layout(self, layout: str, variant: str = "") -> bool:
        return self.run(["setxkbmap", layout, *(["-variant", variant] if variant else [])]
                        ).returncode == 0


@dataclasses.dataclass
class Helper:
    """An xhelper with a lasting job, and what it printed."""
    process: subprocess.Popen
    out: Path

    def lines(self) -> list[str]:
        return self.out.read_text(errors="replace").splitlines()

    @property
    def ready(self) -> bool:
        return "ready" in self.lines()

    def end(self) -> None:
        end_process(self.process)


class Bells:
    """Every bell the X server rings, with its volume: the confirmation rings at
    the server's usual volume, the failure at full volume."""

    FAILURE = 100

    def __init__(self, helper: Helper) -> None:
        self.helper = helper

    def volumes(self) -> list[int]:
        return [int(line.split()[1]) for line in self.helper.lines() if line.startswith("bell ")]

    def count(self) -> int:
        return len(self.volumes())

    def are(self, n: int) -> bool:
        return wait_for(lambda: self.count() == n, 10)


# --- the program ------------------------------------------------------------


def unprivileged_user() -> str | None:
    """As root no permission stops a read or a write: such cases run as nobody."""
    if os.geteuid() != 0:
        return None
    try:
        pwd.getpwnam("nobody")
    except KeyError:
        subprocess.run(["useradd", "--system", "--no-create-home", "nobody"], check=True)
    return "nobody"


def give_to(user: str | None, *paths: Path) -> None:
    if user:
        for path in paths:
            subprocess.run(["chown", "-R", user, path], check=True)


class UserTree:
    """A fresh user: home, XDG directories and runtime directory under `root`."""

    def __init__(self, root: Path) -> None:
        self.root = root
        self.home = root / "home"
        self.config = root / "config"
        self.xdg = root / "xdg"
        self.run = root / "run"
        for path in (self.home, self.config, self.xdg, self.run):
            path.mkdir(parents=True, exist_ok=True)
        self.run.chmod(0o700)
        self.no_alsa = root / "no-alsa.conf"
        self.no_alsa.write_text("")
        self.out = root / "kippwerk.out"
        self.err = root / "kippwerk.err"

    @property
    def ini(self) -> Path:
        return self.config / "Kippwerk.ini"

    @property
    def entry_user(self) -> Path:
        return self.config / "autostart" / "Kippwerk.desktop"

    @property
    def entry_all(self) -> Path:
        return self.xdg / "autostart" / "Kippwerk.desktop"

    def ini_text(self) -> str | None:
        try:
            return self.ini.read_text(errors="replace")
        except OSError:
            return None


def ini_lines(*lines: str) -> str:
    return "".join(line + "\n" for line in lines)


class Kippwerk:
    """The program under test in one user tree; `proc` is the last one started."""

    def __init__(self, desktop: Desktop, tree: UserTree, program: Path, processes: Processes,
                 lsan_options: str) -> None:
        self.desktop = desktop
        self.tree = tree
        self.program = program
        self.processes = processes
        self.lsan_options = lsan_options
        self.proc: subprocess.Popen | None = None

    def on(self, desktop: Desktop, tree: UserTree | None = None) -> "Kippwerk":
        """The program on another desktop (the same user unless `tree` is another's)."""
        return Kippwerk(desktop, tree or self.tree, self.program, self.processes,
                        self.lsan_options)

    def env(self, no_runtime_dir: bool = False, **extra: str) -> dict[str, str]:
        """The tree's directories, Qt on xcb with the XEmbed tray (a session bus
        address that leads nowhere, so none is started on the display), no
        session manager, the menu and tooltip logs on, and no sound device, so
        that every sound is the X bell that xhelper hears."""
        env = {k: v for k, v in os.environ.items() if k != "SESSION_MANAGER"}
        env.update(
            XDG_RUNTIME_DIR=str(self.tree.run),
            DBUS_SESSION_BUS_ADDRESS=f"unix:path={self.tree.root}/no-bus",
            HOME=str(self.tree.home), XDG_CONFIG_HOME=str(self.tree.config),
            XDG_CONFIG_DIRS=str(self.tree.xdg), QT_QPA_PLATFORM="xcb",
            DISPLAY=self.desktop.display,
            QT_LOGGING_RULES="kippwerk.menu.info=true;kippwerk.tooltip.info=true",
            ALSA_CONFIG_PATH=str(self.tree.no_alsa),
            LSAN_OPTIONS=os.environ.get("LSAN_OPTIONS", self.lsan_options))
        # The test desktop is none that a terminal's session names (GNOME's
        # tray host reads the menu's labels its own way).
        env.pop("XDG_CURRENT_DESKTOP", None)
        if no_runtime_dir:
            del env["XDG_RUNTIME_DIR"]
        env.update(extra)
        return env

    def launch(self, *args: str | os.PathLike, exe: Sequence[str | os.PathLike] | None = None,
               run_as: str | None = None, no_runtime_dir: bool = False,
               pass_fds: Iterable[int] = (), env: dict[str, str] | None = None
               ) -> subprocess.Popen:
        """Starts the program (or `exe`, a command before the arguments) without waiting."""
        command = [*(exe or [self.program]), *args]
        if run_as:
            command = ["runuser", "-u", run_as, "--", *command]
        with open(self.tree.out, "ab") as out, open(self.tree.err, "ab") as err:
            self.proc = self.processes.start(
                command, env=env or self.env(no_runtime_dir), stdout=out, stderr=err,
                pass_fds=tuple(pass_fds))
        return self.proc

    def start(self, *args: str | os.PathLike, timeout: float = 40, **kw) -> subprocess.Popen:
        """Starts the program and waits for its tray icon."""
        process = self.launch(*args, **kw)
        check(wait_for(self.desktop.icon_shown, timeout),
              f"tray icon did not appear{self.ended_because(process)}")
        return process

    def start_ready(self, *args: str | os.PathLike, timeout: float = 40,
                    env: dict[str, str] | None = None, **kw) -> subprocess.Popen:
        """Starts the program and waits for its own word that it is ready: its
        hotkey taken and its icon docked (see KIPPWERK_READY_FD)."""
        ready = self.tree.root / "ready"
        ready.write_text("")
        with open(ready, "ab") as report:
            fd = str(report.fileno())
            process = self.launch(*args, pass_fds=[report.fileno()],
                                  env={**(env or self.env()), "KIPPWERK_READY_FD": fd}, **kw)
        check(wait_for(lambda: "ready" in ready.read_text(), timeout),
              f"no ready report within {timeout} s{self.ended_because(process)}")
        return process

    def wait_tooltip(self, *lines: str, timeout: float = 20) -> None:
        """Kippwerk set its tooltip to these lines (as its log tells; no tray host needed)."""
        joined = "\\n".join(lines)
        check(wait_for(lambda: self.last_tooltip() == joined, timeout),
              f"the tooltip is \"{self.last_tooltip()}\", not \"{joined}\""
              f"{self.ended_because(self.proc) if self.proc else ''}")

    def marked_mode(self) -> str:
        """The autostart item with the radio mark, as the menu shows it when opened."""
        drawn = self.menus_drawn()
        check(self.desktop.open_menu(), "the menu did not open")
        check(wait_for(lambda: self.menus_drawn() > drawn, 10), "the menu log")
        check(self.desktop.close_menu(), "the menu did not close")
        marked = [line[4:] for line in self.last_menu() if line.startswith("(*) ")]
        check(len(marked) == 1, f"one radio mark: {self.last_menu()}")
        return marked[0]

    def ended_because(self, process: subprocess.Popen) -> str:
        if process.poll() is None:
            return ""
        return f" (ended with {process.returncode}: {self.stderr_noise()[:3]})"

    def wait_exit(self, timeout: float = 30, process: subprocess.Popen | None = None) -> int:
        process = process or self.proc
        assert process is not None
        try:
            return process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise CaseFailure(f"Kippwerk did not end within {timeout} s") from None

    def exit_through_menu(self, timeout: float = 30) -> None:
        check(self.desktop.choose_menu_item(MENU_EXIT, self.head_items),
              "the menu did not open or close for the exit")
        status = self.wait_exit(timeout)
        check(status == 0, f"exit code {status} after \"Kippwerk beenden\"")

    def exit_by_signal(self, timeout: float = 30) -> None:
        assert self.proc is not None
        self.proc.terminate()
        status = self.wait_exit(timeout)
        check(status == 0, f"exit code {status} after SIGTERM")

    def choose(self, item: int) -> None:
        check(self.desktop.choose_menu_item(item, self.head_items),
              f"the menu did not open or close for item {item}")

    def running(self) -> bool:
        return self.proc is not None and self.proc.poll() is None

    # what it wrote

    def stderr_lines(self) -> list[str]:
        try:
            return self.tree.err.read_text(errors="replace").splitlines()
        except OSError:
            return []

    def stderr_noise(self) -> list[str]:
        return [line for line in self.stderr_lines()
                if not line.startswith(("kippwerk.menu: ", "kippwerk.tooltip: "))]

    def messages(self) -> list[str]:
        """The tray messages it showed (as it also writes them to stderr), without
        the title "Kippwerk: " (a message with another title keeps it)."""
        prefix = "kippwerk.message: "
        return [line[len(prefix):].removeprefix("Kippwerk: ") for line in self.stderr_lines()
                if line.startswith(prefix)]

    def last_menu(self) -> list[str]:
        """The menu as Kippwerk last drew it, from its menu log."""
        return [line[len(MENU_LOG):] for line in self.stderr_lines()
                if line.startswith(MENU_LOG)][-8:]

    def last_head(self) -> list[str]:
        """The rules' items above the others in the menu as last drawn (a
        submenu's items indented by four blanks)."""
        lines = [line[len(MENU_LOG):] for line in self.stderr_lines()
                 if line.startswith(MENU_LOG)][:-8]
        head: list[str] = []
        while lines and lines[-1].startswith(HEAD_LOG):
            head.insert(0, lines.pop()[len(HEAD_LOG):])
        return head

    def head_items(self) -> int:
        """How many of the rules' items a key passes before the items of the
        menu's lower part: those of the top level that are not separators."""
        return sum(1 for line in self.last_head()
                   if not line.startswith("    ") and line != "---")

    def menus_drawn(self) -> int:
        return sum(1 for line in self.stderr_lines() if line == MENU_LOG + "---")

    def last_tooltip(self) -> str:
        """The tooltip as Kippwerk last set it (line breaks as "\\n")."""
        lines = [line[len(TOOLTIP_LOG):] for line in self.stderr_lines()
                 if line.startswith(TOOLTIP_LOG)]
        return lines[-1] if lines else ""

    def expect_tooltip(self, shot: Path, *lines: str) -> None:
        """Kippwerk set the tooltip to these lines, and the tray shows them when
        the pointer rests on the icon (the screenshot is kept as `shot`)."""
        joined = "\\n".join(lines)
        check(wait_for(lambda: self.last_tooltip() == joined, 10),
              f"Kippwerk set the tooltip \"{self.last_tooltip()}\", not \"{joined}\"")
        desktop = self.desktop
        check(desktop.hover_icon(), "no tooltip window showed while the pointer rested on the icon")
        read: list[list[str] | None] = [None]
        try:
            shown = wait_for(lambda: (read.__setitem__(
                0, desktop.tooltip_on_screen(shot, list(lines))) or read[0] == list(lines)), 10)
            check(shown, f"the tray shows the tooltip as \"{'|'.join(read[0] or [])}\", "
                  f"not \"{'|'.join(lines)}\"")
        finally:
            desktop.move_pointer(600, 200)
            wait_for(lambda: desktop.tooltip() is None, 10)


def menu_lines(sound: int, aktiv: int, mode: int) -> list[str]:
    """The menu as drawn for Sound, Aktiv and Autostart."""
    radio = ["( )"] * 3
    radio[mode] = "(*)"
    return [f"{'[x]' if aktiv else '[ ]'} Aktiv", f"{'[x]' if sound else '[ ]'} Sound", "---",
            f"{radio[0]} Kein Autostart", f"{radio[1]} Autostart für aktuellen Benutzer",
            f"{radio[2]} Autostart für alle Benutzer", "---", "    Kippwerk beenden"]


def running_pid_of(exe: Path) -> int | None:
    """A process that runs exactly this program, as the kernel names it."""
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                if os.readlink(entry / "exe") == os.fspath(exe):
                    return int(entry.name)
            except OSError:
                continue
    return None


def desktop_file_valid(entry: Path) -> tuple[bool, str]:
    result = subprocess.run(["desktop-file-validate", os.fspath(entry)], capture_output=True,
                            text=True)
    output = (result.stdout + result.stderr).strip()
    return result.returncode == 0 and not output, output


def exec_program(entry: Path) -> str:
    """The program that a desktop entry's Exec value runs, by the Desktop Entry
    rules: first the string escapes of the file format, then Exec's quoting."""
    value = next(line[len("Exec="):] for line in entry.read_text(encoding="utf-8").splitlines()
                 if line.startswith("Exec="))
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    text, i = "", 0
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value) and value[i + 1] in escapes:
            text += escapes[value[i + 1]]
            i += 2
        else:
            text += value[i]
            i += 1
    check(text.startswith('"'), f"Exec value not quoted: {value}")
    program, i = "", 1
    while text[i] != '"':
        if text[i] == "\\":
            check(text[i + 1] in '"`$\\', f"Exec value malformed: {value}")
            i += 1
        elif text[i] == "%":
            check(text[i + 1] == "%", f"Exec value malformed: {value}")
            i += 1
        program += text[i]
        i += 1
    check(text[i + 1:] == "", f"Exec value has more than the program: {value}")
    return program


def copy_program(program: Path, directory: Path) -> Path:
    """The program and its tray module, copied together as a user would move them."""
    directory.mkdir(parents=True, exist_ok=True)
    copy = directory / "kippwerk"
    shutil.copy2(program, copy)
    module = program.parent / TRAY_MODULE
    if module.is_file():
        shutil.copy2(module, directory / TRAY_MODULE)
    return copy
