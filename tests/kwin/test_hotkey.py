"""The hotkey under KWin: a press flips the active window's keep-above state,
native or XWayland, with the keys the settings name, and only while "Aktiv"."""

import ast
from xml.etree import ElementTree

from kwin_session import CTRL_ALT_T, CTRL_ALT_Y, REPO, TIMEOUT, wait_for

KIPPWERK_NAME = "org.kippwerk.Kippwerk"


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


def test_kippwerks_object_on_the_bus_is_the_contracts(session):
    """What Kippwerk's object tells the bus of itself is the bus contract's file."""
    session.start_ready()
    reply = session.gdbus(KIPPWERK_NAME, "/Kippwerk", "org.freedesktop.DBus.Introspectable.Introspect")
    assert reply, getattr(session, "last_error", "no answer")
    told = ElementTree.fromstring(ast.literal_eval(reply)[0])
    contract = ElementTree.parse(REPO / "dbus" / f"{KIPPWERK_NAME}.xml").getroot()

    def methods(node):
        interface = node.find(f"interface[@name='{KIPPWERK_NAME}']")
        assert interface is not None, f"no interface {KIPPWERK_NAME}"
        return [(m.get("name"), [(a.get("name"), a.get("type"), a.get("direction", "in"))
                                 for a in m.findall("arg")]) for m in interface.findall("method")]

    assert methods(told) == methods(contract)
