"""Autostart: the menu's three choices make, move and remove the desktop
entry, which is valid and starts exactly this program wherever it lies; a
start applies only a stored choice, and two starts at once both write the
entry without a false claim."""

import os
import signal

import pytest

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


# --- a start applies only a stored choice ---------------------------------------------


def everybodys_entry(tree, program):
    """An entry for all users, as an administrator puts it in place."""
    tree.entry_all.parent.mkdir(parents=True, exist_ok=True)
    tree.entry_all.write_text("[Desktop Entry]\nType=Application\nName=Kippwerk\n"
                              f"Exec={program}\n")
    return tree.entry_all.read_bytes()


@pytest.mark.parametrize("who", ["user", "root"])
def test_first_start_keeps_everybodys_entry(kw, desktop, tree, program, run_as, who):
    """No settings file yet: the start changes no entry and marks the mode in
    force; the user's own choice afterwards acts at once."""
    user = run_as if who == "user" else None
    if who == "user" and not run_as:
        pytest.skip("needs root to run the program as a user who may not delete the entry")
    before = everybodys_entry(tree, program)
    kx.give_to(user, tree.home, tree.config, tree.run)  # the folder for all stays root's
    kw.start(run_as=user)
    check(kw.marked_mode() == "Autostart für alle Benutzer",
          "the mode in force is marked")
    check(tree.entry_all.read_bytes() == before, "everybody's entry is untouched")
    check(not tree.entry_user.exists(), "no entry of the user's was written")
    check(not any("war nicht möglich" in line for line in kw.stderr_lines()), "nothing refused")

    kw.choose(kx.MENU_NO_AUTOSTART)
    if user:  # may not delete it: hidden for this user
        check(wait_for(lambda: tree.entry_user.exists()
                       and "Hidden=true" in tree.entry_user.read_text().splitlines(), 10),
              "\"Kein Autostart\" hides it")
    else:
        check(wait_for(lambda: not tree.entry_all.exists(), 10), "\"Kein Autostart\" removes it")
    kw.exit_through_menu()
    check("Autostart=0" in (tree.ini_text() or ""), "and the choice is stored")


def test_first_start_without_an_entry_stores_the_mode_in_force(kw, desktop, tree):
    tree.ini.write_text(kx.ini_lines("[General]", "Sound=1"))  # a file without "Autostart"
    kw.start()
    check(kw.marked_mode() == "Kein Autostart", "nothing in force, nothing marked else")
    kw.choose(kx.MENU_SOUND)
    check(wait_for(lambda: "Autostart=0" in (tree.ini_text() or ""), 10),
          "the next save stores the mode in force")
    check(not tree.entry_user.exists() and not tree.entry_all.exists(), "and wrote no entry")
    kw.exit_through_menu()


def test_stored_choice_keeps_an_entry_switched_off_in_the_desktops_settings(
        kw, desktop, tree, program):
    """With Autostart=1, the user's entry that starts this program stays as it
    is, Hidden=true included; a click on the item is the user's new choice."""
    tree.ini.write_text(kx.ini_lines("[General]", "Autostart=1"))
    tree.entry_user.parent.mkdir(parents=True, exist_ok=True)
    tree.entry_user.write_text("[Desktop Entry]\nType=Application\nName=Kippwerk\n"
                               f"Exec={program}\nHidden=true\n")
    before = tree.entry_user.read_bytes()
    kw.start()
    check(kw.marked_mode() == "Autostart für aktuellen Benutzer", "the stored mode")
    check(tree.entry_user.read_bytes() == before, "the start left the entry as it was")
    kw.choose(kx.MENU_AUTOSTART_USER)
    check(wait_for(lambda: "Hidden=true" not in tree.entry_user.read_text(), 10),
          "the click writes the entry anew")
    expect_valid(tree.entry_user)
    kw.exit_through_menu()


# --- two starts at once ----------------------------------------------------------------


def test_two_starts_at_once_make_no_false_claim(kw, desktop, tree):
    """A double click on a launcher: both starts write the user's entry; the one
    that loses the lock ends, and neither says it had no right to write."""
    rounds = 6
    for n in range(rounds):
        tree.ini.write_text(kx.ini_lines("[General]", "Autostart=1"))
        if tree.entry_user.exists():
            tree.entry_user.unlink()
        first, second = kw.launch(), kw.launch()
        check(wait_for(lambda: first.poll() is not None or second.poll() is not None, 40),
              f"round {n}: one of two starts ends")
        survivor = second if first.poll() is not None else first
        loser = first if survivor is second else second
        check(loser.returncode == 0, f"round {n}: the second start ends with 0")
        check(wait_for(desktop.icon_shown, 40), f"round {n}: the survivor's icon")
        check(wait_for(tree.entry_user.exists, 10), f"round {n}: the entry is there")
        expect_valid(tree.entry_user)
        survivor.terminate()
        check(wait_for(lambda: survivor.poll() is not None, 30), f"round {n}: the survivor ends")
        check(wait_for(lambda: not desktop.icon_shown(), 10), f"round {n}: its icon goes")
        claims = [line for line in kw.stderr_lines() if "war nicht möglich" in line]
        check(not claims, f"round {n}: a false claim: {claims[:1]}")
        left = list(tree.entry_user.parent.glob(".Kippwerk.desktop.tmp-*"))
        check(not left, f"round {n}: temporary files left: {left}")
