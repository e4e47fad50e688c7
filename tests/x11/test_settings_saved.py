"""Menu changes outlive an X session that ends without a session manager (the
X server goes away and the program ends with it): each change is in the
settings file at once, and the next start keeps the autostart entry chosen."""

import subprocess

import pytest

import kippwerk_x11 as kx
from kippwerk_x11 import check, wait_for

pytestmark = pytest.mark.faults


def test_x_server_ended_after_menu_changes_keeps_them(kw, desktop, own_desktop, tree):
    ending = own_desktop(wm=None)
    on_ending = kw.on(ending)
    on_ending.start()
    on_ending.choose(kx.MENU_AKTIV)
    on_ending.choose(kx.MENU_AUTOSTART_USER)
    saved = kx.ini_lines("[General]", "Sound=1", "Aktiv=0", "Autostart=1")
    check(wait_for(lambda: tree.ini.exists() and tree.ini.read_text() == saved, 10),
          "the changes are in the file at once")
    ending.end_server(hard=True)
    try:
        status = on_ending.proc.wait(30)
    except subprocess.TimeoutExpired:
        raise kx.CaseFailure("Kippwerk still runs 30 s after its X server ended") from None
    check(0 <= status <= 1, f"exit code {status} is an ordinary end")
    check(tree.ini.read_text() == saved, "the end changed the file")

    kw.start()
    check(tree.entry_user.exists(), "the next start deleted the autostart entry chosen before")
    check(desktop.open_menu(), "menu does not open")
    check(kw.last_menu() == kx.menu_lines(1, 0, 1),
          f"the next start shows the changes: {kw.last_menu()}")
    desktop.close_menu()
    kw.exit_through_menu()
    check(tree.ini.read_text() == saved, "the exit keeps them")
