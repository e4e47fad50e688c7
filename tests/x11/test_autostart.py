"""Autostart: the menu's three choices make, move and remove the desktop
entry, which is valid and starts exactly this program wherever it lies."""

import os
import signal

import kippwerk_x11 as kx
from kippwerk_x11 import check, wait_for


def expect_valid(entry):
    valid, output = kx.desktop_file_valid(entry)
    check(valid, f"{entry.name} is not valid: {output}")


def test_autostart_items(kw, desktop, tree, shots):
    kw.start()
    check(not tree.entry_user.exists() and not tree.entry_all.exists(), "no entry at start")
    kw.choose(kx.MENU_AUTOSTART_USER)
    check(wait_for(tree.entry_user.exists, 10), "current user: the user's entry")
    check(not tree.entry_all.exists(), "current user: no entry for all")
    expect_valid(tree.entry_user)
    kw.choose(kx.MENU_AUTOSTART_ALL)
    check(wait_for(tree.entry_all.exists, 10), "all users: the entry for all")
    # The entry for all is written before the user's is removed, so a refusal keeps one.
    check(wait_for(lambda: not tree.entry_user.exists(), 10), "all users: the user's entry is gone")
    expect_valid(tree.entry_all)
    if desktop.open_menu():
        desktop.screenshot(shots / "autostart-all-menu.png")
        desktop.close_menu()
    kw.choose(kx.MENU_NO_AUTOSTART)
    check(wait_for(lambda: not tree.entry_user.exists() and not tree.entry_all.exists(), 10),
          "none: both entries gone")
    kw.exit_through_menu()


def test_autostart_entry_starts_exact_path(kw, desktop, tree, program, procs):
    copy = kx.copy_program(program, tree.root / 'dir with "quotes" $HOME and `tick`')
    kw.start(exe=[copy])
    kw.choose(kx.MENU_AUTOSTART_USER)
    kw.exit_through_menu()
    check(tree.entry_user.exists(), "entry written")
    expect_valid(tree.entry_user)
    # The launched program inherits gio's output: a file, not a pipe that stays open.
    gio_out = tree.root / "gio.out"
    with open(gio_out, "wb") as out:
        launched = desktop.run(["gio", "launch", tree.entry_user], env=kw.env(), stdout=out,
                               stderr=out, capture_output=False)
    check(launched.returncode == 0, f"gio launch failed: {gio_out.read_text()[:200]}")
    found = []
    check(wait_for(lambda: found.append(kx.running_pid_of(copy)) or found[-1], 20),
          "the launcher started exactly the copy")
    pid = found[-1]
    procs.adopt(pid)
    check(wait_for(desktop.icon_shown, 30), "its tray icon appears")
    os.kill(pid, signal.SIGTERM)
    check(wait_for(lambda: not kx.pid_alive(pid), 15), "it ends on SIGTERM")


def test_autostart_entry_with_percent(kw, tree, program):
    copy = kx.copy_program(program, tree.root / "100% sure %f and \\ back")
    kw.start(exe=[copy])
    kw.choose(kx.MENU_AUTOSTART_USER)
    kw.exit_through_menu()
    expect_valid(tree.entry_user)
    got = kx.exec_program(tree.entry_user)
    check(got == str(copy), f"Exec unquotes to exactly the path (got {got!r})")
