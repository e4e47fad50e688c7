"""Fixtures of the end-to-end cases under a headless KWin: per case a Plasma
Wayland session of its own (kwin_session.Session), torn down when the case
is over. KIPPWERK_BIN picks the program (default build/linux/kippwerk); the
helpers come from its build, or from KIPPWERK_TEST_HELPERS. A failed case
names its session's files."""

from __future__ import annotations

import pytest

import kwin_session as ks


@pytest.fixture(scope="session")
def build() -> ks.Build:
    if ks.KWIN is None:
        pytest.skip("kwin_wayland is not installed (package kwin-wayland)")
    found = ks.Build()
    missing = found.missing()
    if missing:
        pytest.skip("build the linux preset first: no " + ", ".join(map(str, missing)))
    return found


def _session(root, build, compose, tray_host=True, held_socket=False):
    s = ks.Session(root, build, compose, tray_host)
    try:
        if held_socket:
            s.hold_wayland_socket()
        s.up()
        yield s
    finally:
        s.down()


@pytest.fixture
def session(tmp_path, build):
    yield from _session(tmp_path, build, "Q")


@pytest.fixture
def trayless_session(tmp_path, build):
    """A session whose tray host (waybar) the case starts, if at all."""
    yield from _session(tmp_path, build, "Q", tray_host=False)


@pytest.fixture
def drawn_session(tmp_path, build):
    """A session whose screen can be shot (KWin draws with software OpenGL).
    KWin 6's virtual screen draws with OpenGL only on a GPU's render node; without
    one it offers no screenshots, and such a case cannot see what it checks."""
    for s in _session(tmp_path, build, "O2"):
        if not s.takes_screenshots():
            pytest.skip("this KWin takes no screenshots here (no GPU render node for OpenGL)")
        yield s


@pytest.fixture
def restartable_session(tmp_path, build):
    """A session whose KWin can be restarted: the harness holds the Wayland
    socket, as Plasma's wrapper does."""
    yield from _session(tmp_path, build, "Q", held_socket=True)


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    if not report.failed:
        return
    for name in ("session", "trayless_session", "drawn_session", "restartable_session"):
        s = item.funcargs.get(name) if hasattr(item, "funcargs") else None
        if s is not None:
            listed = "\n".join(str(log) for log in s.logs())
            report.sections.append(("kwin session", f"files in {s.root}\n{listed}"))
