"""The hotkey that the settings file chooses: a typing key alone is refused
and told, German names and letters of a German layout are read, a taken
hotkey is tried again (on "Aktiv", by the retry timer, after a new keyboard
mapping), and each X display gets its own instance."""

import time

import pytest

import kippwerk_x11 as kx
from kippwerk_x11 import check

CTRL_ALT = 4 | 8  # X modifier masks: Control, Mod1
T_KEYSYM = "74"
TAKEN = "Ctrl+Alt+T ist bereits belegt"


def hold(desktop, tree, mask: int, key: str) -> kx.Helper:
    """Another X client holds a key combination (xhelper hold); `ready` tells whether it could."""
    return desktop.start_helper(tree.root, "hold", str(mask), key)


# "A" alone would take the letter from every program: it is refused, the
# tooltip says so, Ctrl+Alt+T applies, and another client can take the plain A.
@pytest.mark.parametrize("value", ["A", "49", "Shift+Space"])
def test_typing_key_alone_is_refused_and_told(kw, desktop, tree, value):
    tree.ini.write_text(f"[General]\nHotKey={value}\n")
    window = desktop.open_test_window(f"Fenster allein {value}")
    kw.start()
    kw.wait_tooltip("Kippwerk - Aktiv",
                    f"HotKey \u201E{value}\u201C nicht lesbar, es gilt Ctrl+Alt+T")
    holder = hold(desktop, tree, 0, {"A": "61", "49": "31", "Shift+Space": "20"}[value])
    check(holder.ready, "Kippwerk took the plain key")
    holder.end()
    check(desktop.flips(window, "ctrl+alt+t"), "Ctrl+Alt+T does not flip")
    kw.exit_by_signal()


# German names, and the letter keys of a German layout.
@pytest.mark.parametrize("value, keys", [
    ("Strg+Alt+\u00C4", 48),                # the key that types Ä
    ("Ctrl+Alt+\u00E4", 48),
    ("Strg+Alt+\u00DF", 20),                # ß
    ("Ctrl+Alt+Entf", "ctrl+alt+Delete"),
    ("Strg+Umschalt+Bild auf", "ctrl+shift+Prior"),
    ("Strg+Alt+Pos1", "ctrl+alt+Home"),
])
def test_german_names_and_letters(kw, desktop, tree, set_layout, value, keys):
    set_layout("de")
    tree.ini.write_text(f"[General]\nHotKey={value}\n")
    window = desktop.open_test_window("Fenster deutsche Namen")
    kw.start_ready()
    check(desktop.flips(window, keys), f"{value} does not flip")
    # The flip came after the start was done: no second tooltip line followed the first.
    check(kw.last_tooltip() == "Kippwerk - Aktiv", f"the tooltip is {kw.last_tooltip()!r}")
    kw.exit_by_signal()


# On a German layout the tooltip names the keys as a German Windows does.
def test_taken_hotkey_named_in_german(kw, desktop, tree, set_layout):
    set_layout("de")
    holder = hold(desktop, tree, CTRL_ALT, T_KEYSYM)
    check(holder.ready, "could not hold Ctrl+Alt+T first")
    tree.ini.write_text("[General]\nHotKey=Strg+Alt+Entf\n")
    kw.start()
    kw.wait_tooltip("Kippwerk - Aktiv")
    kw.exit_by_signal()
    tree.ini.unlink()
    kw.start()
    kw.wait_tooltip("Kippwerk - Aktiv", "Strg+Alt+T ist bereits belegt")
    kw.exit_by_signal()


# The other client ends its hold: switching "Aktiv" off and on takes the hotkey.
def test_taken_hotkey_retried_when_aktiv_is_switched_on(kw, desktop, tree):
    holder = hold(desktop, tree, CTRL_ALT, T_KEYSYM)
    check(holder.ready, "could not hold Ctrl+Alt+T first")
    window = desktop.open_test_window("Fenster Aktiv wieder")
    kw.start()
    kw.wait_tooltip("Kippwerk - Aktiv", TAKEN)
    holder.end()
    kw.choose(kx.MENU_AKTIV)
    kw.wait_tooltip("Kippwerk - Inaktiv", TAKEN)
    kw.choose(kx.MENU_AKTIV)
    kw.wait_tooltip("Kippwerk - Aktiv")
    check(not hold(desktop, tree, CTRL_ALT, T_KEYSYM).ready, "Kippwerk does not hold Ctrl+Alt+T")
    check(desktop.flips(window, "ctrl+alt+t"), "Ctrl+Alt+T does not flip")
    kw.exit_by_signal()


# Nobody touches the menu: the retry timer takes the hotkey once it is free.
def test_taken_hotkey_retried_by_the_timer(kw, desktop, tree):
    holder = hold(desktop, tree, CTRL_ALT, T_KEYSYM)
    check(holder.ready, "could not hold Ctrl+Alt+T first")
    window = desktop.open_test_window("Fenster Zeitgeber")
    kw.start(env=kw.env(KIPPWERK_RETRY_MS="500"))
    kw.wait_tooltip("Kippwerk - Aktiv", TAKEN)
    # Three ticks pass while it is still taken: the time is the input here, not a wait.
    time.sleep(1.5)
    check(kw.last_tooltip() == "Kippwerk - Aktiv\\n" + TAKEN,
          f"ticks while it is taken changed the tooltip to {kw.last_tooltip()!r}")
    # The positive control: once it is free, the next tick takes it.
    holder.end()
    kw.wait_tooltip("Kippwerk - Aktiv")
    check(desktop.flips(window, "ctrl+alt+t"), "Ctrl+Alt+T does not flip")
    kw.exit_by_signal()


# A new keyboard mapping puts T on a key that another client holds with
# Ctrl+Alt: the tooltip says so, and the timer takes it once it is free.
def test_new_mapping_with_a_taken_key_is_told(kw, desktop, tree, set_layout):
    window = desktop.open_test_window("Fenster Dvorak")
    kw.start(env=kw.env(KIPPWERK_RETRY_MS="500"))
    kw.wait_tooltip("Kippwerk - Aktiv")
    holder = hold(desktop, tree, CTRL_ALT, "kc45")  # where Dvorak has its T
    check(holder.ready, "could not hold Ctrl+Alt and Dvorak's T first")
    set_layout("us", "dvorak")
    kw.wait_tooltip("Kippwerk - Aktiv", TAKEN)
    holder.end()
    kw.wait_tooltip("Kippwerk - Aktiv")
    check(desktop.flips(window, "ctrl+alt+t"), "Ctrl+Alt+T on Dvorak does not flip")
    kw.exit_by_signal()


# The same user on a second X display gets a Kippwerk there; a second start on
# the same display ends at once; the lock names the display.
def test_one_instance_per_display(kw, desktop, own_desktop, tree, case_dir):
    second = own_desktop(tray=False, size="800x600x24")
    window = second.open_test_window("Fenster zweite Anzeige")
    shared_run = {"XDG_RUNTIME_DIR": str(tree.run)}
    kw.start()
    kw.wait_tooltip("Kippwerk - Aktiv")
    first = kw.proc
    other = kw.on(second, kx.UserTree(case_dir / "other"))
    other.launch(env=other.env(**shared_run))
    other.wait_tooltip("Kippwerk - Aktiv")  # its own hotkey, not "bereits belegt"
    check(second.flips(window, "ctrl+alt+t"), "the second display's Kippwerk does not flip")
    check(first.poll() is None, "the first display's Kippwerk ended")
    locks = sorted(p.name for p in tree.run.iterdir())
    check(locks == sorted([f"KippwerkMutex-{desktop.display[1:]}",
                           f"KippwerkMutex-{second.display[1:]}"]), f"the locks are {locks}")
    again = kw.on(second, kx.UserTree(case_dir / "again"))
    again.launch(env=again.env(**shared_run))
    check(again.wait_exit(20) == 0, "a second start on the same display did not end with 0")
    # The one that ran there runs on and still acts.
    check(other.running(), "the second display's Kippwerk ended")
    check(second.flips(window, "ctrl+alt+t"), "the second display's Kippwerk does not flip back")
    other.exit_by_signal()
    kw.proc = first
    kw.exit_through_menu()


# The lock goes only after the hotkey: a start right after the end finds it free.
def test_start_right_after_an_end_gets_the_hotkey(kw, desktop):
    window = desktop.open_test_window("Fenster gleich wieder")
    kw.start()
    kw.wait_tooltip("Kippwerk - Aktiv")
    kw.exit_by_signal()
    kw.start_ready()
    # Its press flips: it holds the hotkey, and no "bereits belegt" followed the start.
    check(desktop.flips(window, "ctrl+alt+t"), "the next start's press does not flip")
    check(kw.last_tooltip() == "Kippwerk - Aktiv", "the next start found the hotkey still taken")
    check(kw.running(), "the next start ended")
    kw.exit_by_signal()
