"""Fixtures of the Linux end-to-end suites: one virtual desktop per session,
the X helpers of the build under test, and per case a fresh user tree with
Kippwerk in it; whatever a case starts is ended when it is over.

KIPPWERK_BIN picks the program (default build/linux/kippwerk; the sanitizer
build or an installed /usr/bin/kippwerk work as well). --suite picks the
cases: e2e (default), faults, or all. A case that needs a desktop other than
the session's (another window manager, no tray host, a server that goes away)
asks own_desktop for one. Random choices come from rng: a failed case names
the seed, and KIPPWERK_SEED repeats them."""

from __future__ import annotations

import os
import random
import re
import shutil
import subprocess
from pathlib import Path

import pytest

import kippwerk_x11 as kx


def pytest_addoption(parser):
    parser.addoption("--suite", choices=("e2e", "faults", "all"), default="e2e",
                     help="the end-to-end cases, the fault and leak cases, or both")


def pytest_configure(config):
    config.addinivalue_line("markers", "faults: a fault, race or leak case (--suite faults)")
    config.stash[NOTES] = []


def pytest_collection_modifyitems(config, items):
    suite = config.getoption("--suite")
    if suite == "all":
        return
    keep = [item for item in items if (item.get_closest_marker("faults") is not None) ==
            (suite == "faults")]
    config.hook.pytest_deselected(items=[item for item in items if item not in keep])
    items[:] = keep


NOTES = pytest.StashKey[list]()


def pytest_terminal_summary(terminalreporter, config):
    # pytest's own summary line cuts reasons to the terminal's width: here they are whole.
    for report in terminalreporter.stats.get("failed", []) + terminalreporter.stats.get("error", []):
        crash = getattr(report.longrepr, "reprcrash", None)
        if crash is not None:
            seed = dict(report.user_properties).get("seed")
            again = f" (random choices: {SEED_VARIABLE}={seed} repeats them)" if seed else ""
            terminalreporter.write_line(f"reason: {report.nodeid}: {crash.message}{again}")
    for line in config.stash[NOTES]:
        terminalreporter.write_line(f"note: {line}")
    work = config.stash.get(WORKDIR, None)
    if work is not None:
        terminalreporter.write_line(f"screenshots: {work / 'screenshots'}")


WORKDIR = pytest.StashKey[Path]()


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    if report.when == "call":
        item.stash[FAILED] = report.failed


FAILED = pytest.StashKey[bool]()


# --- session ---------------------------------------------------------------


@pytest.fixture(scope="session")
def program() -> Path:
    path = kx.program_under_test()
    if not os.access(path, os.X_OK):
        pytest.exit(f"no program to test at {path}: build it (cmake --build --preset linux) "
                    "or name it in KIPPWERK_BIN", returncode=2)
    return path


@pytest.fixture(scope="session")
def tools(program) -> dict[str, Path]:
    """xhelper and keynames, built with the program's preset."""
    build = kx.helper_build_dir(program)
    if not (build / "CMakeCache.txt").exists():
        pytest.exit(f"the X helpers need a configured build in {build} "
                    f"(cmake --preset {build.name})", returncode=2)
    built = subprocess.run(["cmake", "--build", build, "--target", "xhelper", "keynames"],
                           capture_output=True, text=True)
    if built.returncode != 0:
        pytest.exit(f"the X helpers did not build:\n{built.stdout[-2000:]}{built.stderr[-2000:]}",
                    returncode=2)
    return {"xhelper": build / "tests" / "x11" / "xhelper",
            "keynames": build / "tests" / "x11" / "keynames"}


@pytest.fixture(scope="session")
def workdir(program, pytestconfig) -> Path:
    """build/x11-e2e/<preset, or the program's folder>: screenshots and each case's files."""
    label = kx.preset_of(program) or re.sub(r"[^A-Za-z0-9]+", "-", str(program.parent)).strip("-")
    work = kx.BUILD / "x11-e2e" / label
    # Each case clears its own folder when it starts; the rest stays, so that a
    # second run beside this one (other cases, its own display) loses nothing.
    (work / "screenshots").mkdir(parents=True, exist_ok=True)
    # An unprivileged test user must reach the cases' trees.
    for path in (kx.BUILD, kx.BUILD / "x11-e2e", work):
        path.chmod(path.stat().st_mode | 0o755)
    pytestconfig.stash[WORKDIR] = work
    return work


@pytest.fixture(scope="session")
def desktop(workdir, tools):
    processes = kx.Processes()
    desk = kx.Desktop(workdir, tools["xhelper"], processes)
    try:
        desk.start()
    except (RuntimeError, OSError) as error:
        processes.end_all()
        pytest.exit(f"the virtual desktop did not start: {error}", returncode=2)
    yield desk
    processes.end_all()


@pytest.fixture(scope="session")
def bells(desktop, workdir):
    """The bells the session's X server rings, with their volumes."""
    processes = kx.Processes()
    try:
        yield desktop.bells(workdir, processes)
    finally:
        processes.end_all()


SEED_VARIABLE = "KIPPWERK_SEED"


@pytest.fixture(scope="session")
def seed() -> int:
    """The seed of the cases' random choices: KIPPWERK_SEED, else a new one per run."""
    named = os.environ.get(SEED_VARIABLE)
    return int(named) if named else random.SystemRandom().randrange(1 << 32)


@pytest.fixture
def rng(request, seed) -> random.Random:
    """The case's random choices; a failed case names the seed that repeats them."""
    request.node.user_properties.append(("seed", seed))
    return random.Random(f"{seed}:{request.node.name}")


@pytest.fixture(scope="session")
def run_as() -> str | None:
    return kx.unprivileged_user()


@pytest.fixture(scope="session")
def lsan_options() -> str:
    # Leaks that LeakSanitizer finds inside system libraries are not ours.
    return f"suppressions={kx.TESTS_DIR / 'lsan-suppressions.txt'}:print_suppressions=0"


@pytest.fixture(scope="session")
def note(pytestconfig):
    """A line for the run's summary: figures a case measured."""
    def add(text: str) -> None:
        pytestconfig.stash[NOTES].append(text)
    return add


# --- per case ----------------------------------------------------------------


@pytest.fixture
def procs(desktop):
    """What the case starts, test windows included."""
    processes = kx.Processes()
    desktop.case_processes = processes
    yield processes
    desktop.case_processes = None
    processes.end_all()


@pytest.fixture
def own_desktop(case_dir, tools, procs):
    """A desktop of the case's own, for what the session's cannot be: another
    window manager (kx.WINDOW_MANAGERS), no tray host, a server that goes
    away. Its X server picks its display (-displayfd); it ends with the case."""
    made: list[kx.Desktop] = []

    def start(wm: str | None = "openbox", tray: bool = True,
              size: str = "1024x768x24") -> kx.Desktop:
        workdir = case_dir / f"desktop-{len(made) + 1}"
        workdir.mkdir()
        desk = kx.Desktop(workdir, tools["xhelper"], procs, wm=wm, tray=tray, size=size)
        desk.start()
        made.append(desk)
        return desk

    return start


@pytest.fixture
def set_layout(desktop):
    """Sets the session's keyboard layout; the US layout comes back after the case."""
    def set_to(name: str, variant: str = "") -> None:
        kx.check(desktop.set_layout(name, variant), f"setxkbmap {name} {variant}")

    yield set_to
    desktop.set_layout("us")


@pytest.fixture
def case_dir(request, workdir) -> Path:
    name = re.sub(r"[^A-Za-z0-9_.-]+", "-", request.node.name.removeprefix("test_")).strip("-")
    path = workdir / name
    shutil.rmtree(path, ignore_errors=True)
    path.mkdir(parents=True)
    return path


@pytest.fixture
def tree(case_dir) -> kx.UserTree:
    return kx.UserTree(case_dir)


@pytest.fixture
def shots(workdir) -> Path:
    return workdir / "screenshots"


@pytest.fixture
def kw(request, desktop, tree, program, procs, lsan_options, shots):
    """Kippwerk in the case's fresh user tree. A sanitizer report in its output
    fails the case; a failed case leaves a screenshot and the window list."""
    kippwerk = kx.Kippwerk(desktop, tree, program, procs, lsan_options)
    yield kippwerk
    if request.node.stash.get(FAILED, False):
        name = tree.root.name
        desktop.screenshot(shots / f"FAIL-{name}.png")
        windows = desktop.windows("class", "kippwerk")
        (tree.root / "FAIL-windows.txt").write_text("".join(f"{w}\n" for w in windows))
    procs.end_all()
    desktop.ensure_tray_host()
    reports = [str(err) for err in tree.root.rglob("*.err")
               if kx.SANITIZER_REPORT.search(err.read_text(errors="replace"))]
    assert not reports, f"sanitizer report in {' '.join(reports)}"
