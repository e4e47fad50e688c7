"""Fixtures of the end-to-end cases under a headless GNOME Shell: one shell
for the whole run (gnome_session.Session, about 5 s to start), and per case
a clean state in it: the programs it started ended, Kippwerk's stand-in gone
(which lets every key of the extension go), the probe's grab let go. A
failed case names the shell's files."""

from __future__ import annotations

import shutil

import pytest

import gnome_session as gs
import kippwerk_program as kp


@pytest.fixture(scope="session")
def shell(tmp_path_factory):
    if gs.GNOME_SHELL is None:
        pytest.skip("gnome-shell is not installed (package gnome-shell)")
    s = gs.Session(tmp_path_factory.mktemp("gnome"))
    try:
        s.up()
        yield s
    finally:
        s.down()


@pytest.fixture
def gnome(shell):
    try:
        yield shell
    finally:
        shell.end_case()
        shell.probe("Ungrab")


@pytest.fixture
def kippwerk(gnome):
    """Kippwerk's stand-in, answering "above" until told otherwise."""
    stand_in = gnome.stand_in("above")
    try:
        yield stand_in
    finally:
        stand_in.end()


@pytest.fixture
def program(gnome):
    """The real Kippwerk, each start ended after the case, its settings and sounds gone."""
    binary = kp.kippwerk_binary()
    if not binary.exists():
        pytest.skip(f"build the linux preset first: no {binary}")
    runs = kp.Kippwerk(gnome, binary)
    try:
        yield runs
    finally:
        runs.end_all()
        runs.settings.unlink(missing_ok=True)
        shutil.rmtree(gnome.sound_dir)
        gnome.sound_dir.mkdir()


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    s = item.funcargs.get("shell") if hasattr(item, "funcargs") else None
    if report.failed and s is not None:
        listed = "\n".join(str(log) for log in s.logs())
        report.sections.append(("gnome shell", f"files in {s.root}\n{listed}"))
