"""Kippwerk acts only on the user's window and tells what fails: the desktop
and a panel are left alone, the sound tells whether the window manager really
changed the window, a refused autostart change keeps the mark on the mode in
force and says why, an everybody's autostart entry is hidden for the user, a
session save keeps the program running, and the terminal gets answers
(--help, --version, no display)."""

import os
import re
import shutil
import subprocess
import sys

import pytest

import kippwerk_x11 as kx
from kippwerk_x11 import check, wait_for

CAPTION_NONE = "Kein Autostart"
CAPTION_ALL = "Autostart für alle Benutzer"


def needs_a_user_without_rights(run_as):
    if not run_as:
        pytest.skip("needs root to run the program as a user without rights")


# --- acting only on the user's window ------------------------------------------------


@pytest.mark.parametrize("window_type", ["DESKTOP", "DOCK"])
def test_desktop_and_panel_are_left_alone(kw, desktop, bells, tree, window_type):
    kw.start()
    b0 = bells.count()
    helper = desktop.start_helper(tree.root, "typed-window", window_type,
                                  f"a {window_type} window")
    check(helper.ready, f"the {window_type} window did not open")
    typed = int(helper.lines()[0], 0)
    # Where the window manager will not give it the foreground, the root property says so.
    how = "window manager" if desktop.activate(typed, 5) else "root property"
    check(how == "window manager" or desktop.claim_active(typed), "the window is not active")
    desktop.press_hotkey()

    # A person's window afterwards: its flip shows that the key was heard.
    window = desktop.open_test_window(f"Fenster nach {window_type}")
    desktop.press_hotkey()
    check(wait_for(lambda: desktop.is_above(window), 10), "the user's window is not on top")
    check(bells.are(b0 + 1), f"one sound, not {bells.volumes()[b0:]}")
    check(not desktop.is_above(typed), f"the {window_type} window (active by {how}) was flipped")
    check(bells.volumes()[b0] != kx.Bells.FAILURE, "the flip sounded as a failure")


# --- the sound confirms only a real change -------------------------------------------


@pytest.mark.parametrize("wm", ["plain", "plain-above"],
                         ids=["above-not-supported", "state-not-changed"])
def test_failure_sound_when_the_window_manager_does_not_change_the_window(
        kw, own_desktop, tree, wm):
    desk = own_desktop(wm=wm, tray=False)
    bells = desk.bells(tree.root)
    kw = kw.on(desk)
    window = desk.open_test_window("Fenster ohne Antwort")
    kw.launch()
    kw.wait_tooltip("Kippwerk - Aktiv")
    desk.press_hotkey()
    check(wait_for(bells.volumes, 10), "no sound")
    check(bells.volumes() == [kx.Bells.FAILURE], f"the sounds were {bells.volumes()}")
    check(not desk.is_above(window), "the window is on top")
    check(kw.running(), "Kippwerk ended")


# --- a refused change is told; the menu shows what is in force -----------------------


def test_refused_all_users_autostart_keeps_the_mark_and_says_why(kw, tree, run_as):
    needs_a_user_without_rights(run_as)
    tree.entry_all.parent.mkdir(parents=True)
    tree.entry_all.parent.chmod(0o755)  # root's: the user may not write there
    kx.give_to(run_as, tree.home, tree.config, tree.run)
    kw.start(run_as=run_as)
    kw.choose(kx.MENU_AUTOSTART_ALL)
    check(kw.marked_mode() == CAPTION_NONE, "the mark moved")
    system_dir = tree.entry_all.parent
    check(kw.messages() == [
        f"„{CAPTION_ALL}“ war nicht möglich: keine Schreibrechte für {system_dir}. "
        f"Es bleibt bei „{CAPTION_NONE}“."], f"told: {kw.messages()}")
    check(not list(system_dir.iterdir()), "something was written for everybody")
    kw.exit_through_menu()
    check("Autostart=0" in (tree.ini_text() or ""), f"Kippwerk.ini is {tree.ini_text()!r}")


def test_everybodys_entry_is_hidden_for_the_user_who_may_not_delete_it(kw, tree, run_as):
    needs_a_user_without_rights(run_as)
    system_entry, user_entry = tree.entry_all, tree.entry_user
    system_entry.parent.mkdir(parents=True)
    # An administrator's entry for the installed program (the one under test).
    system_entry.write_text("[Desktop Entry]\nType=Application\nName=Kippwerk\n"
                            f"Exec={kw.program}\n")
    kx.give_to(run_as, tree.home, tree.config, tree.run)
    kw.start(run_as=run_as)  # a first start changes no entry: it marks the one in force
    check(kw.marked_mode() == CAPTION_ALL, "everybody's entry is not marked")
    check(not user_entry.exists(), "the start wrote an entry of the user's")

    kw.choose(kx.MENU_NO_AUTOSTART)
    check(wait_for(lambda: user_entry.exists() and
                   "Hidden=true" in user_entry.read_text().splitlines(), 10),
          "no hiding entry")
    kw.choose(kx.MENU_AUTOSTART_USER)
    check(wait_for(lambda: "Exec=" in user_entry.read_text(), 10), "no entry of the user's")
    check("Hidden=true" not in user_entry.read_text(), "the user's entry is hidden")
    kw.choose(kx.MENU_NO_AUTOSTART)
    check(wait_for(lambda: "Hidden=true" in user_entry.read_text().splitlines(), 10),
          "not hidden again")

    # Given the right, everybody's entry is Kippwerk's again and the hiding entry goes.
    shutil.chown(system_entry.parent, run_as)
    shutil.chown(system_entry, run_as)
    kw.choose(kx.MENU_AUTOSTART_ALL)
    check(wait_for(lambda: not user_entry.exists(), 10), "the hiding entry stays")
    check(f'Exec="{kw.program}"' in system_entry.read_text(), "everybody's entry is not ours")
    check(kw.marked_mode() == CAPTION_ALL, "everybody's entry is not marked")
    check(kw.messages() == [], f"told: {kw.messages()}")
    kw.exit_through_menu()


def test_unwritable_settings_file_is_told(kw, tree, run_as):
    needs_a_user_without_rights(run_as)
    kx.give_to(run_as, tree.home, tree.config, tree.run)
    before = "[General]\nSound=1\nAktiv=1\nAutostart=0\n"
    tree.ini.write_text(before)
    shutil.chown(tree.config, "root")
    shutil.chown(tree.ini, "root")  # readable, not writable, in a folder the user may not write
    kw.start(run_as=run_as)
    kw.choose(kx.MENU_SOUND)
    kw.exit_through_menu()
    check(kw.messages() == ["Die Einstellungen konnten nicht gespeichert werden: "
                            f"{tree.ini} ist schreibgeschützt."], f"told: {kw.messages()}")
    check(tree.ini.read_text() == before, "the file changed")


# --- the session manager -----------------------------------------------------------


def test_session_save_keeps_running_and_the_end_of_the_session_ends(kw, desktop, tree, procs):
    said = tree.root / "xsmp.out"
    with open(said, "wb") as out:
        manager = procs.start([sys.executable, kx.TESTS_DIR / "xsmp_manager.py"],
                              stdin=subprocess.PIPE, stdout=out, env=desktop.env)

    def lines():
        return said.read_text().splitlines()

    def heard(word):
        check(wait_for(lambda: word in lines() or manager.poll() is not None, 30)
              and word in lines(), f"the session manager did not say {word!r}: {lines()}")

    def tell(command):
        manager.stdin.write(command.encode() + b"\n")
        manager.stdin.flush()

    check(wait_for(lambda: lines() and lines()[0].startswith("SESSION_MANAGER="), 30),
          f"the session manager gives no address: {lines()}")
    address = lines()[0].split("=", 1)[1]
    kw.start(env=kw.env(SESSION_MANAGER=address))
    heard("registered")
    heard("first-save-done")
    kw.choose(kx.MENU_SOUND)  # Sound off, not yet saved

    tell("save")
    heard("saved")
    check("Sound=0" in (tree.ini_text() or "").splitlines(), "the save did not write Sound=0")
    # Still at work: the key flips.
    window = desktop.open_test_window("Fenster Sitzung")
    desktop.press_hotkey()
    check(wait_for(lambda: desktop.is_above(window), 10), "no flip after the session save")
    check(kw.running(), "Kippwerk ended")

    tell("end")
    heard("died")
    check(kw.wait_exit(30) == 0, "the end of the session did not end Kippwerk with 0")


# --- the terminal gets answers -------------------------------------------------------


@pytest.mark.parametrize("argument", ["--help", "-h"])
def test_help(argument, program, case_dir):
    result = subprocess.run([program, argument], capture_output=True, text=True,
                            env=dict(os.environ, XDG_CONFIG_HOME=str(case_dir)))
    check(result.returncode == 0, f"exit code {result.returncode}")
    check("/KippSet" in result.stdout and "/KippSetAndTerminate" in result.stdout,
          "the switches are not named")
    check(str(case_dir / "Kippwerk.ini") in result.stdout, "the settings file is not named")
    check("HotKey=" in result.stdout, "the hotkey value is not named")
    check(result.stderr == "", f"stderr: {result.stderr}")


def test_version(program):
    result = subprocess.run([program, "--version"], capture_output=True, text=True)
    check(result.returncode == 0, f"exit code {result.returncode}")
    check(re.fullmatch(r"kippwerk \d+\.\d+\.\d+\n", result.stdout), f"stdout: {result.stdout}")


@pytest.mark.parametrize("gone", [False, True], ids=["unset", "cannot-open"])
def test_no_display_is_one_line_and_exit_code_1(program, own_desktop, gone):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    display = None
    if gone:
        # A display that the server picked and that is gone again.
        desk = own_desktop(wm=None, tray=False)
        desk.end_server()
        display = env["DISPLAY"] = desk.display
    result = subprocess.run([program], env=env, capture_output=True, text=True, timeout=60)
    check(result.returncode == 1, f"exit code {result.returncode}")  # never an abort (134)
    lines = result.stderr.splitlines()
    check(len(lines) == 1, f"stderr: {result.stderr}")
    check((display or "DISPLAY") in lines[0], f"the display is not named: {lines[0]}")
