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
    unloads its script and drops its shortcut before it lets the lock go, so
    it never takes away the next one's; a press then flips. A start that still
    found the last one running ends at once and is started again."""
    last = session.start_ready()
    caption = session.open_targets()[0]
    for n in range(3):
        last.terminate()
        following = session.start_kippwerk()
        assert last.wait(TIMEOUT) == 0
        # It either found the last one running and ends, or runs with its script
        # loaded and answers for its tray item.
        wait_for(f"round {n}: the next start settles",
                 lambda: following.poll() is not None or (
                     session.script_loaded() and session.answers_for_its_item()))
        if following.poll() is not None:
            assert following.returncode == 0, f"round {n}: a second instance ends with 0"
            following = session.start_ready()
        session.activate(caption)
        was = session.above(caption)
        session.press()
        wait_for(f"round {n}: a press flips", lambda: session.above(caption) != was)
        last = following
    session.stop_kippwerk(last)
