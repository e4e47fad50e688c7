"""Kippwerk's keys in the system's shortcut service: held while it runs, free
once it ends; keys another program holds are told and taken once free."""

import shutil

import pytest

from kwin_session import TIMEOUT, wait_for


def test_keys_are_free_for_other_programs_once_kippwerk_ends(session):
    proc = session.start_ready()
    assert not session.other_program_takes_ctrl_alt_t(), "Kippwerk did not hold its keys"
    session.other_program_lets_go()
    proc.terminate()
    assert proc.wait(TIMEOUT) == 0
    assert session.other_program_takes_ctrl_alt_t(), "the keys stayed held after the exit"


def test_keys_another_program_holds_are_told_and_taken_once_free(session):
    if not shutil.which("waybar"):
        pytest.skip("waybar is not installed")
    session.wait_for_tray_host()
    # Another program holds Ctrl+Alt+T in the system's shortcuts before Kippwerk starts.
    assert session.other_program_takes_ctrl_alt_t()
    session.start_kippwerk(env={"KIPPWERK_RETRY_MS": "3000"})
    caption = session.open_targets()[0]
    session.activate(caption)
    wait_for("the tooltip about the taken keys",
             lambda: session.tooltip() == "Kippwerk - Aktiv\nCtrl+Alt+T ist bereits belegt")
    session.press()

    # The other program lets go: a later try takes the keys, and the same
    # press flips and sounds.
    session.other_program_lets_go()
    wait_for("the plain tooltip", lambda: session.tooltip() == "Kippwerk - Aktiv")
    # The tooltip follows the try at once; KWin grants the keys a moment later.
    wait_for("Kippwerk's keys in the system's shortcuts", session.kippwerk_holds_keys)
    sounds = session.control_press(caption)
    assert session.above(caption), "keys another program holds flipped the window"
    assert len(sounds) == 1, "keys another program holds sounded"
