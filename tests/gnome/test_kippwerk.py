"""The real Kippwerk under the headless GNOME Shell, with its own extension:
the hotkey flips the focused window, native or XWayland, and sounds as on
the other ways; its tray item, its messages, its ends and its other starts."""

from __future__ import annotations

import contextlib
from pathlib import Path

import pytest

import gnome_session as gs
from gnome_session import CTRL_ALT_T, CTRL_ALT_Y, EXTENSION_UUID, TIMEOUT, wait_for

T = "<Control><Alt>t"


@pytest.mark.parametrize("kind", ["native", "xterm"])
def test_hotkey_flips_the_window_up_and_back_with_one_sound_each(gnome, program, kind):
    program.start_ready()
    title = f"{kind} window"
    gnome.open(kind, title)
    # Each press is the control of the one before: a second sound for that
    # one would have come before this one's.
    for up in (True, False, True, False):
        sounds = program.control_press(title)
        assert gnome.above(title) == up
        if kind == "xterm":
            wait_for(f"_NET_WM_STATE_ABOVE={up}", lambda: gnome.x_above(title) == up)
    assert len(sounds) == 4, f"{len(sounds)} sounds for 4 flips"
    assert sounds[0] and all(s == sounds[0] for s in sounds), "the flips sound differently"


@pytest.mark.parametrize("setting", ["Aktiv", "Sound"])
def test_switched_off_in_the_menu_nothing_flips_or_nothing_sounds(gnome, program, setting):
    program.settings.write_text(f"[General]\n{setting}=0\n")
    program.start_ready()
    gnome.open("native", "window")
    gnome.tap(*CTRL_ALT_T)
    gnome.keys_arrived()
    if setting == "Sound":
        wait_for("the silent flip", lambda: gnome.above("window"))
    # Ticked again in the menu, the same press flips and sounds, after
    # anything the press while it was off did.
    program.menu_click(setting)
    wait_for(f"{setting}=1 in the settings file", lambda: f"{setting}=1" in program.settings_text())
    sounds = program.control_press("window")
    assert gnome.above("window") == (setting == "Aktiv"), "the press while off did not act as it should"
    assert len(sounds) == 1, f"a press sounded while \"{setting}\" was off"


def test_a_window_the_shell_keeps_from_above_sounds_the_failure(gnome, program):
    program.start_ready()
    gnome.open("native", "refusing window")
    assert gnome.probe("Refuse", "(s)", ("refusing window",))
    gnome.tap(*CTRL_ALT_T)
    program.sounds_once_quiet(1)
    # The control: an ordinary window flips, up and back, and sounds otherwise.
    gnome.open("native", "window")
    program.control_press("window")
    sounds = program.control_press("window")
    assert not gnome.above("refusing window")
    assert len(sounds) == 3, f"{len(sounds)} sounds for a refusal and two flips"
    failure, confirmation, again = sounds
    assert failure and failure != confirmation, "the refusal sounded like a flip"
    assert again == confirmation


def test_a_press_without_a_focused_window_does_nothing_silently(gnome, program):
    program.start_ready()
    assert gnome.focus() == ("", "", False)
    gnome.tap(*CTRL_ALT_T)
    gnome.keys_arrived()
    gnome.open("native", "window")
    sounds = program.control_press("window")
    assert len(sounds) == 1, "a press with no window sounded"


def test_the_chosen_hotkey_replaces_the_default(gnome, program):
    program.settings.write_text("[General]\nHotKey=Ctrl+Alt+Y\n")
    program.start_ready()
    gnome.open("native", "window")
    gnome.tap(*CTRL_ALT_T)
    gnome.keys_arrived()
    sounds = program.control_press("window", CTRL_ALT_Y)
    assert len(sounds) == 1, "the default keys sounded"
    # The default keys are not Kippwerk's: another program can take them.
    assert gnome.probe("Grab", "(s)", (T,))


def test_a_taken_combination_is_told_and_taken_once_free(gnome, program):
    assert gnome.probe("Grab", "(s)", (T,))
    program.start_ready(env={"KIPPWERK_RETRY_MS": "500"})
    wait_for("the taken keys in the tooltip", lambda: "ist bereits belegt" in program.tooltip())
    gnome.open("native", "window")
    gnome.tap(*CTRL_ALT_T)
    wait_for("the other holder's press", lambda: gnome.probe("Presses") == 1)
    assert gnome.probe("Ungrab")
    wait_for("the keys taken over", lambda: "belegt" not in program.tooltip())
    sounds = program.control_press("window")
    assert len(sounds) == 1


def test_the_extension_switched_on_at_start_is_told_once(gnome, program):
    assert gnome.bus.call("org.gnome.Shell", "/org/gnome/Shell",
                          "org.gnome.Shell.Extensions", "DisableExtension", "(s)",
                          (EXTENSION_UUID,))
    wait_for("the extension off the bus",
             lambda: not gnome.bus.answers("org.gnome.Shell", "/org/kippwerk/Extension",
                                           "org.kippwerk.Extension"))
    told = len(program.notifications())
    proc = program.start_ready()
    message = "Die GNOME-Erweiterung von Kippwerk wurde eingeschaltet."
    wait_for("the tray message", lambda: message in program.notifications()[told:])
    wait_for("the message on stderr", lambda: message in program.stderr(proc))
    gnome.open("native", "window")
    assert len(program.control_press("window")) == 1
    assert program.notifications()[told:] == [message]
    # Good news, told without a warning's icon.
    assert program.notices()[told][0] == "dialog-information"


def test_an_extension_the_shell_does_not_know_is_told_and_kippwerk_runs_on(gnome, program):
    assert gnome.probe("Forget", "(s)", (EXTENSION_UUID,))
    try:
        proc = program.start()
        wait_for("the tooltip's advice",
                 lambda: "bitte ab- und wieder anmelden" in (program.tooltip() or ""))
        wait_for("the tray message",
                 lambda: any("ab- und wieder anmelden" in m for m in program.notifications()))
        wait_for("the advice on stderr", lambda: "ab- und wieder anmelden" in program.stderr(proc))
        assert proc.poll() is None, "Kippwerk ended"
    finally:
        assert gnome.probe("Remember")
        wait_for("the extension back on the bus",
                 lambda: gnome.bus.answers("org.gnome.Shell", "/org/kippwerk/Extension",
                                           "org.kippwerk.Extension"))
    # The control: after logging in again (here: the extension back), a start acts.
    program.stop(proc)
    program.start_ready()
    gnome.open("native", "window")
    assert len(program.control_press("window")) == 1


# A retry of the grabs no case waits for: the keys come only with the
# extension's word that it is there.
NO_RETRY = {"KIPPWERK_RETRY_MS": "3600000"}


def test_the_extension_switched_on_at_start_takes_the_hotkey_at_once(gnome, program):
    assert gnome.bus.call("org.gnome.Shell", "/org/gnome/Shell",
                          "org.gnome.Shell.Extensions", "DisableExtension", "(s)",
                          (EXTENSION_UUID,))
    wait_for("the extension off the bus", lambda: not gnome.extension_answers())
    # Read anew and never enabled since, as at the start of a login: the Shell
    # loads its code only when it is switched on, after it has answered.
    assert gnome.probe("Forget", "(s)", (EXTENSION_UUID,))
    assert gnome.probe("Remember")
    proc = program.start_ready(env=NO_RETRY)
    gnome.open("native", "window")
    assert len(program.control_press("window")) == 1
    assert "nicht an" not in program.stderr(proc), program.stderr(proc)


def test_gnomes_switch_for_all_extensions_off_is_told_and_the_hotkey_works_once_it_is_on(
        gnome, program):
    # The switch takes the tray host along (an extension as well): stderr is
    # where a person reads what Kippwerk says.
    told = "Die Erweiterungen sind in GNOME ausgeschaltet"
    notified = len(program.notifications())
    gnome.user_extensions(False)
    try:
        wait_for("the extension off the bus", lambda: not gnome.extension_answers())
        proc = program.start(env=NO_RETRY)
        wait_for("the message on stderr", lambda: told in program.stderr(proc))
    finally:
        gnome.user_extensions(True)
    wait_for("the extension back on the bus", gnome.extension_answers)
    wait_for("the probe back on the bus", lambda: gnome.bus.answers(
        "org.gnome.Shell", "/org/kippwerk/Probe", "org.kippwerk.Probe"))
    gnome.open("native", "window")
    assert len(program.control_press("window")) == 1
    # German only: no word of the Shell's, nor a claim that it was switched on.
    stderr = program.stderr(proc)
    assert "wurde eingeschaltet" not in stderr and "does not exist" not in stderr, stderr
    assert not any("wurde eingeschaltet" in m for m in program.notifications()[notified:])


def test_an_extension_not_installed_is_told_with_the_command_that_installs_it(gnome, program):
    folder = gnome.extension_folder()
    system = [Path(d, "gnome-shell/extensions", EXTENSION_UUID)
              for d in ("/usr/local/share", "/usr/share")]
    if any(f.exists() for f in system):
        pytest.skip("Kippwerk's extension is installed for all users here")
    aside = folder.with_name(folder.name + ".aside")
    assert gnome.probe("Forget", "(s)", (EXTENSION_UUID,))
    folder.rename(aside)
    try:
        proc = program.start()
        command = (f"cmake --install {program.binary.resolve().parent} "
                   "--component gnome-extension --prefix ~/.local")
        wait_for("the tooltip's line",
                 lambda: "GNOME-Erweiterung ist nicht installiert" in (program.tooltip() or ""))
        wait_for("the tray message", lambda: any(command in m for m in program.notifications()))
        wait_for("the command on stderr", lambda: command in program.stderr(proc))
        assert "bitte ab- und wieder anmelden" not in program.tooltip()
    finally:
        aside.rename(folder)
        assert gnome.probe("Remember")
        wait_for("the extension back on the bus", gnome.extension_answers)
    # The control: installed (here: put back and known to the Shell), a start acts.
    program.stop(proc)
    program.start_ready()
    gnome.open("native", "window")
    assert len(program.control_press("window")) == 1


@pytest.mark.skipif(not gs.TRAY_INSTALLED, reason="no tray host (gnome-shell-extension-appindicator)")
def test_the_tray_icon_and_its_menu_show_in_the_top_bar(gnome, program):
    before = gnome.screenshot("before-kippwerk")
    program.start_ready()
    item = program.tray_item()
    try:
        # No window to name: the list of the windows on top heads the menu,
        # once Kippwerk has drawn it for this opening.
        expected = ["Immer im Vordergrund", "Aktiv", "Sound", "Kein Autostart",
                    "Autostart für aktuellen Benutzer", "Autostart für alle Benutzer",
                    "Kippwerk beenden"]
        shown = []

        def labels():
            shown[:] = [x for x in gnome.probe("TrayMenu", "(s)", (item[0],)) if x]
            return shown == expected

        with contextlib.suppress(AssertionError):
            wait_for("the menu open with its items", labels)
        assert shown == expected, shown
        shot = gnome.screenshot("kippwerk-menu")
    finally:
        gnome.probe("TrayMenu", "(s)", ("",))
    assert before.read_bytes() != shot.read_bytes()


@pytest.mark.parametrize("end", ["ended", "killed"])
def test_after_kippwerk_is_gone_a_press_does_nothing_and_the_next_start_acts(gnome, program, end):
    proc = program.start_ready()
    gnome.open("native", "window")
    if end == "ended":
        program.stop(proc)
    else:
        proc.kill()
        proc.wait()
        program.gone()
    # The keys are free, and a press reaches whoever holds them now.
    assert gnome.probe("Grab", "(s)", (T,))
    gnome.tap(*CTRL_ALT_T)
    wait_for("the other holder's press", lambda: gnome.probe("Presses") == 1)
    assert gnome.probe("Ungrab")
    program.start_ready()
    sounds = program.control_press("window")
    assert gnome.above("window"), "a press without Kippwerk flipped the window"
    assert len(sounds) == 1, "a press without Kippwerk sounded"


def test_the_one_shot_switch_flips_and_ends(gnome, program):
    gnome.open("native", "window")
    proc = program.start("/KippSetAndTerminate")
    assert proc.wait(TIMEOUT) == 0
    assert gnome.above("window")
    program.sounds_once_quiet(1)
    assert not gnome.bus.has_owner("org.kippwerk.Kippwerk")


def test_a_second_start_ends_and_the_first_keeps_the_hotkey(gnome, program):
    first = program.start_ready()
    second = program.start()
    assert second.wait(TIMEOUT) == 0
    assert first.poll() is None
    gnome.open("native", "window")
    assert len(program.control_press("window")) == 1


def test_the_settings_file_is_written_as_on_the_other_ways(gnome, program):
    proc = program.start_ready()
    program.menu_click("Sound")
    wait_for("Sound=0 in the settings file", lambda: "Sound=0" in program.settings_text())
    program.stop(proc)
    assert program.settings_text() == "[General]\nSound=0\nAktiv=1\nAutostart=0\n"
