"""The settings file: written on exit with what the menu chose, kept as it
was in every other line, read forgiving of odd values, and never replaced
where the user may not write."""

import os
import signal
import stat

import pytest

import kippwerk_x11 as kx
from kippwerk_x11 import check, ini_lines


def expect_ini(tree, *lines):
    check(tree.ini_text() == ini_lines(*lines),
          f"Kippwerk.ini is {tree.ini_text()!r}, expected {ini_lines(*lines)!r}")


def test_exit_writes_example_file(kw, tree):
    kw.start()
    kw.exit_through_menu()
    expect_ini(tree, "[General]", "Sound=1", "Aktiv=1", "Autostart=0")
    kw.start()
    kw.choose(kx.MENU_SOUND)
    kw.choose(kx.MENU_AUTOSTART_USER)
    kw.exit_through_menu()
    expect_ini(tree, "[General]", "Sound=0", "Aktiv=1", "Autostart=1")


# Sound, Aktiv, Autostart as stored; then what the exit writes back.
VALUES = [
    ("false", "0x0", "258", 1, 0, 0),
    ("$0", "yes", "0x2", 0, 1, 2),
    ("-0", "x0", "-1", 0, 0, 0),
    ("", "+2", "002", 1, 1, 2),
    ("0x", "$", "3", 1, 1, 0),
]


@pytest.mark.parametrize("sound, aktiv, mode, wsound, waktiv, wmode", VALUES,
                         ids=[f"{s}|{a}|{m}" for s, a, m, *_ in VALUES])
def test_value_table(kw, tree, sound, aktiv, mode, wsound, waktiv, wmode):
    tree.ini.write_text(ini_lines("; kept", "[Other]", "Key=Value", "[General]", f"Sound={sound}",
                                  f"Aktiv={aktiv}", f"Autostart={mode}"))
    kw.start()
    kw.exit_through_menu()
    expect_ini(tree, "; kept", "[Other]", "Key=Value", "[General]", f"Sound={wsound}",
               f"Aktiv={waktiv}", f"Autostart={wmode}")


def test_read_only_file(kw, desktop, tree, run_as):
    tree.ini.write_text(ini_lines("[General]", "Sound=0", "Aktiv=1", "Autostart=0"))
    kx.give_to(run_as, tree.root)
    tree.ini.chmod(0o444)
    before = tree.ini_text()
    kw.start(run_as=run_as)
    kw.choose(kx.MENU_SOUND)
    kw.exit_through_menu()
    check(tree.ini_text() == before, "the read-only file is unchanged")
    check(stat.S_IMODE(tree.ini.stat().st_mode) == 0o444, "and still read-only")
    kw.start(run_as=run_as)
    check(desktop.open_menu(), "menu does not open")
    check("[ ] Sound" in kw.last_menu(), "the next start shows the settings from before")
    desktop.close_menu()
    kw.exit_through_menu()


def test_read_only_directory(kw, tree, run_as):
    kx.give_to(run_as, tree.root)
    tree.config.chmod(0o555)
    kw.start(run_as=run_as)
    kw.choose(kx.MENU_SOUND)
    kw.exit_through_menu()
    check(not tree.ini.exists(), "no file appeared in the read-only directory")
    check(not os.listdir(tree.config), "nothing was left behind there")


@pytest.mark.parametrize("signal_number", [signal.SIGTERM, signal.SIGINT, signal.SIGHUP],
                         ids=lambda s: s.name)
def test_signal_saves(kw, tree, signal_number):
    kw.start()
    kw.choose(kx.MENU_SOUND)
    kw.proc.send_signal(signal_number)
    status = kw.wait_exit(15)
    check(status == 0, f"exit code {status} after {signal_number.name}")
    expect_ini(tree, "[General]", "Sound=0", "Aktiv=1", "Autostart=0")
