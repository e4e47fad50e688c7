"""Fixtures of the end-to-end cases under a headless KWin: per case a Plasma
Wayland session of its own (kwin_session.Session), torn down when the case
is over. KIPPWERK_BIN picks the program (default build/linux/kippwerk); the
helpers come from its build, or from KIPPWERK_TEST_HELPERS. A failed case
names its session's files."""

from __future__ import annotations

import shutil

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


def _session(root, build, tray_host=True, held_socket=False, drawn=False):
    s = ks.Session(root, build, tray_host, drawn)
    try:
        if held_socket:
            s.hold_wayland_socket()
        s.up()
        yield s
    finally:
        s.down()


@pytest.fixture
def session(tmp_path, build):
    yield from _session(tmp_path, build)


@pytest.fixture
def trayless_session(tmp_path, build):
    """A session whose tray host (waybar) the case starts, if at all."""
    yield from _session(tmp_path, build, tray_host=False)


@pytest.fixture
def drawn_session(tmp_path, build):
    """A session whose screen can be shot: KWin draws as a window on an Xvfb,
    which the harness reads."""
    for tool, package in (("Xvfb", "xvfb"), ("import", "imagemagick")):
        if not shutil.which(tool):
            pytest.skip(f"{tool} is not installed (package {package})")
    yield from _session(tmp_path, build, drawn=True)


@pytest.fixture
def restartable_session(tmp_path, build):
    """A session whose KWin can be restarted: the harness holds the Wayland
    socket, as Plasma's wrapper does."""
    yield from _session(tmp_path, build, held_socket=True)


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
