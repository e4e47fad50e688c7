"""What reaches the desktop's notifications under KWin: where no tray shows
the tooltip, its notices are told there, once each; a tray host that comes
late shows the icon then."""

import shutil

import pytest

from kwin_session import TIMEOUT, wait_for

TAKEN = "Ctrl+Alt+T ist bereits belegt"


def told(session, text):
    return [body for _, _, body in session.notifications() if text in body]


def test_without_a_tray_the_taken_keys_are_told_once_and_waybar_brings_the_icon(trayless_session):
    session = trayless_session
    if not shutil.which("waybar"):
        pytest.skip("waybar is not installed")
    assert session.other_program_takes_ctrl_alt_t()
    proc = session.start_kippwerk(env={"KIPPWERK_RETRY_MS": "300"})
    wait_for("the taken keys on the desktop", lambda: told(session, TAKEN))
    assert not session.has_owner("org.kde.StatusNotifierWatcher")

    # The tray host comes: the icon with it, its tooltip telling the same.
    session.start_tray_host()
    wait_for("Kippwerk's item in the late tray host",
             lambda: (session.tooltip(timeout=5) or "").endswith(TAKEN))
    # Tried again and again meanwhile, told once.
    assert len(told(session, TAKEN)) == 1, session.notifications()
    session.menu_click("Kippwerk beenden")
    assert proc.wait(TIMEOUT) == 0


def test_with_a_tray_the_tooltip_tells_and_messages_still_reach_the_desktop(session):
    if not shutil.which("waybar"):
        pytest.skip("waybar is not installed")
    session.wait_for_tray_host()
    # A settings file that cannot be read (a folder, for root too): the
    # defaults apply, and no save may replace it.
    session.settings.mkdir(parents=True)
    assert session.other_program_takes_ctrl_alt_t()
    proc = session.start_kippwerk()
    wait_for("the taken keys in the tooltip", lambda: (session.tooltip() or "").endswith(TAKEN))
    # The control: a save refused after that is told on the desktop, with
    # the start's message before it and nothing between.
    session.menu_click("Sound")
    refused = "Die Einstellungen konnten nicht gespeichert werden"
    wait_for("the refused save on the desktop", lambda: told(session, refused))
    icons, _, bodies = zip(*session.notifications())
    assert len(bodies) == 2 and "nicht lesbar; es gelten die Voreinstellungen" in bodies[0], bodies
    assert refused in bodies[1]
    assert icons == ("dialog-warning", "dialog-warning")
    assert session.settings.is_dir()
    proc.terminate()
    assert proc.wait(TIMEOUT) == 0
