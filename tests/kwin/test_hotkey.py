"""The hotkey under KWin: a press flips the active window's keep-above state,
native or XWayland, with the keys the settings name, and only while "Aktiv"."""

from kwin_session import CTRL_ALT_T, CTRL_ALT_Y, TIMEOUT, wait_for


def test_hotkey_flips_native_and_xwayland_windows_and_back(session):
    proc = session.start_ready()
    for caption in session.open_targets():
        session.activate(caption)
        session.press()
        wait_for(f"{caption} above", lambda: session.above(caption))
        session.press()
        wait_for(f"{caption} back", lambda: not session.above(caption))
    session.stop_kippwerk(proc)
    assert not session.script_loaded(), "the script stayed in KWin after the exit"


def test_press_without_a_window_is_silent(session):
    session.start_ready()
    session.press()
    # The keys are Kippwerk's: with a window the same press flips and sounds.
    caption = session.open_targets()[0]
    sounds = session.control_press(caption)
    assert len(sounds) == 1, "a press with no window to flip sounded"


def test_inactive_program_flips_nothing_and_is_silent(session):
    session.settings.write_text("[General]\nAktiv=0\n")
    proc = session.start_ready()
    caption = session.open_targets()[0]
    session.activate(caption)
    session.press()
    # Whatever the press did is done once Kippwerk has ended. Started again
    # with "Aktiv" on, the same press flips and sounds.
    session.stop_kippwerk(proc)
    session.settings.write_text("[General]\nAktiv=1\n")
    session.start_ready()
    sounds = session.control_press(caption)
    assert session.above(caption), "the press while \"Aktiv\" was off flipped the window"
    assert len(sounds) == 1, "the press while \"Aktiv\" was off sounded"


def test_chosen_hotkey_replaces_the_default(session):
    session.settings.write_text("[General]\nHotKey=Ctrl+Alt+Y\n")
    session.start_ready()
    first, second = session.open_targets()[0], "second window"
    session.open_window(second)
    session.activate(first)
    session.press(CTRL_ALT_T)
    # The chosen keys flip the other window, after anything the default did.
    sounds = session.control_press(second, CTRL_ALT_Y)
    assert session.above(second), "the chosen keys did not flip the window"
    assert not session.above(first), "the default keys flipped a window too"
    assert len(sounds) == 1, "the default keys sounded"


def test_one_shot_switch_flips_and_ends(session):
    caption = session.open_targets()[0]
    session.activate(caption)
    proc = session.start_kippwerk("/KippSetAndTerminate")
    assert proc.wait(TIMEOUT) == 0
    assert session.above(caption)
    assert not session.script_loaded("kippwerk-once")
