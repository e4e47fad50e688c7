"""What reaches GNOME's notifications: the tray host (the AppIndicator
extension) shows no tooltip, so the tooltip's notices are told there as
well, each once while its cause lasts; without a tray host the same, and a
tray host switched on while Kippwerk runs shows its icon."""

from __future__ import annotations

import pytest

import gnome_session as gs
from gnome_session import CTRL_ALT_T, EXTENSION_UUID, TIMEOUT, TRAY_UUID, wait_for

T = "<Control><Alt>t"
SHELL = ("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell.Extensions")
WATCHER = "org.kde.StatusNotifierWatcher"
TAKEN = "Ctrl+Alt+T ist bereits belegt"


def told(program, text: str, since: int) -> list[str]:
    return [t for t in program.notifications()[since:] if text in t]


def test_a_taken_combination_reaches_the_desktop_once(gnome, program):
    assert gnome.probe("Grab", "(s)", (T,))
    since = len(program.notifications())
    program.start_ready(env={"KIPPWERK_RETRY_MS": "300"})
    wait_for("the taken keys on the desktop", lambda: told(program, TAKEN, since))
    gnome.open("native", "window")
    gnome.tap(*CTRL_ALT_T)
    wait_for("the other holder's press", lambda: gnome.probe("Presses") == 1)
    assert gnome.probe("Ungrab")
    wait_for("the keys taken over", lambda: "belegt" not in program.tooltip())
    assert len(program.control_press("window")) == 1
    # Tried again and again until free, told once.
    assert len(told(program, TAKEN, since)) == 1, program.notifications()[since:]


def test_the_extension_switched_off_is_told_each_time(gnome, program):
    program.start_ready()
    since = len(program.notifications())
    try:
        for times in (1, 2):
            assert gnome.bus.call(*SHELL, "DisableExtension", "(s)", (EXTENSION_UUID,))
            wait_for(f"the switch-off told {times} times",
                     lambda: len(told(program, "ausgeschaltet", since)) == times)
            assert gnome.bus.call(*SHELL, "EnableExtension", "(s)", (EXTENSION_UUID,))
            wait_for("the tooltip to clear",
                     lambda: "ausgeschaltet" not in (program.tooltip() or ""))
    finally:
        gnome.bus.call(*SHELL, "EnableExtension", "(s)", (EXTENSION_UUID,))
    gnome.open("native", "window")
    assert len(program.control_press("window")) == 1
    assert len(told(program, "ausgeschaltet", since)) == 2, program.notifications()[since:]


@pytest.mark.skipif(not gs.TRAY_INSTALLED, reason="no tray host (gnome-shell-extension-appindicator)")
def test_without_a_tray_notices_reach_the_desktop_and_a_tray_switched_on_shows_the_icon(
        gnome, program):
    assert gnome.bus.call(*SHELL, "DisableExtension", "(s)", (TRAY_UUID,))
    try:
        wait_for("the tray host gone", lambda: not gnome.bus.has_owner(WATCHER))
        assert gnome.probe("Grab", "(s)", (T,))
        since = len(program.notifications())
        proc = program.start()
        wait_for("the taken keys on the desktop", lambda: told(program, TAKEN, since))
        assert program.tray_item() is None
        assert gnome.bus.call(*SHELL, "EnableExtension", "(s)", (TRAY_UUID,))
        wait_for("Kippwerk's icon in the top bar", program.tray_item)
        program.menu_click("Kippwerk beenden")
        assert proc.wait(TIMEOUT) == 0
    finally:
        gnome.bus.call(*SHELL, "EnableExtension", "(s)", (TRAY_UUID,))
        wait_for("the tray host back", lambda: gnome.bus.has_owner(WATCHER))
