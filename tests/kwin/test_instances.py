"""Kippwerk's instances under KWin: what a killed one leaves behind, and a
start while the last one ends."""

from kwin_session import TIMEOUT, wait_for


def test_script_left_by_a_killed_kippwerk_does_nothing_and_is_replaced(session):
    proc = session.start_ready()
    caption = session.open_targets()[0]
    session.activate(caption)
    proc.kill()
    proc.wait()
    assert session.script_loaded(), "KWin dropped the script by itself"
    session.press()
    # The control: after a restart the same press flips and sounds.
    session.start_ready()
    sounds = session.control_press(caption)
    assert session.above(caption), "a script without Kippwerk flipped the window"
    assert len(sounds) == 1, "a script without Kippwerk sounded"


def test_next_start_while_the_last_one_ends_holds_the_hotkey(session):
    """A restart: the next Kippwerk starts while the last one ends. The last one
    unloads its script and drops its shortcut before it lets the lock go, so it
    never takes away the next one's, and the next one takes the lock over once
    it is free: it runs on with its script, and a press flips."""
    last = session.start_ready()
    caption = session.open_targets()[0]
    for n in range(3):
        last.terminate()
        following = session.start_kippwerk()
        assert last.wait(TIMEOUT) == 0
        wait_for(f"round {n}: the next one runs with its script and answers for its item",
                 lambda: following.poll() is not None or (
                     session.script_loaded() and session.answers_for_its_item()))
        assert following.poll() is None, f"round {n}: the next start ended ({following.returncode})"
        session.activate(caption)
        was = session.above(caption)
        session.press()
        wait_for(f"round {n}: a press flips", lambda: session.above(caption) != was)
        last = following
    session.stop_kippwerk(last)
