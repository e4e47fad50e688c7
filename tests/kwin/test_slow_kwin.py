"""A KWin that does not answer stalls nothing: Kippwerk asks it without
waiting, its tray keeps answering meanwhile, and KWin's late answer counts."""

import os
import shutil
import signal

import pytest

from kwin_session import wait_for

# Each question to Kippwerk gets an answer within seconds, well below the
# bus's own 25 s limit for a call: a Kippwerk that waited for KWin's answer
# could not give one while KWin stands still.
ANSWER = 3
WHILE_KWIN_STANDS_STILL = 10
TAKEN = "Kippwerk - Aktiv\nCtrl+Alt+T ist bereits belegt"


def test_tray_answers_while_kwin_stands_still_and_kwins_late_answer_counts(session):
    if not shutil.which("waybar"):
        pytest.skip("waybar is not installed")
    session.wait_for_tray_host()
    assert session.other_program_takes_ctrl_alt_t()
    session.start_kippwerk()
    caption = session.open_targets()[0]
    item = wait_for("Kippwerk's item in the tray host", session.tray_item)
    wait_for("the tooltip about the taken keys", lambda: session.tooltip(item) == TAKEN)
    kwin = session.pid_of("org.kde.KWin")

    os.kill(kwin, signal.SIGSTOP)
    try:
        # Switched off and on, Kippwerk tries the taken keys again: it asks
        # KWin to load its script, and KWin does not answer.
        session.menu_click("Aktiv", item, timeout=ANSWER)
        session.menu_click("Aktiv", item, timeout=ANSWER)
        wait_for("the tray's answer while KWin stands still",
                 lambda: session.tooltip(item, timeout=ANSWER) == "Kippwerk - Aktiv",
                 timeout=WHILE_KWIN_STANDS_STILL)
    finally:
        os.kill(kwin, signal.SIGCONT)

    # KWin's late answer: the keys are still taken, which the tooltip tells again.
    wait_for("the tooltip about the taken keys after KWin's answer",
             lambda: session.tooltip(item) == TAKEN)

    assert not session.kippwerk_holds_keys()

    # Once the other program lets go, the next try takes the keys and a press flips.
    session.other_program_lets_go()
    session.menu_click("Aktiv", item)
    session.menu_click("Aktiv", item)
    wait_for("the plain tooltip", lambda: session.tooltip(item) == "Kippwerk - Aktiv")
    wait_for("Kippwerk's keys in the system's shortcuts", session.kippwerk_holds_keys)
    session.control_press(caption)
    assert session.above(caption)
