"""Keyboard mapping and layouts: the hotkey follows its key when the mapping
or the layout changes while Kippwerk runs, and hotkey texts are named as the
server's layout names them."""

import pytest

from kippwerk_x11 import check, wait_for


def test_keyboard_mapping_change(kw, desktop):
    kw.start()
    window = desktop.open_test_window("Fenster Tastenbelegung")
    t, y = desktop.keycode("t"), desktop.keycode("y")
    check(t and y, "T and Y have keys")
    desktop.run(["xmodmap", "-e", f"keycode {t} = y Y", "-e", f"keycode {y} = t T"])
    try:
        desktop.press_hotkey()  # xdotool now presses the other key, which Kippwerk must have grabbed anew
        flipped = wait_for(lambda: desktop.is_above(window), 10)
    finally:
        desktop.run(["xmodmap", "-e", f"keycode {t} = t T", "-e", f"keycode {y} = y Y"])
    check(flipped, "no flip after T moved to another key")
    desktop.press_hotkey()
    check(wait_for(lambda: not desktop.is_above(window), 10), "and again after it moved back")
    kw.exit_through_menu()


def test_layout_without_latin_letters(kw, desktop):
    """With a layout that has no T at all (Russian), the hotkey is the key in
    T's place, as on Windows, and the new layout is taken up while Kippwerk runs."""
    kw.start()
    window = desktop.open_test_window("Fenster Russisch")
    t = desktop.keycode("t")
    desktop.set_layout("ru")
    try:
        check(desktop.keycode("t") is None, "the layout has no T any more")
        desktop.xhelper("ctrl-alt", str(t))
        check(wait_for(lambda: desktop.is_above(window), 10),
              "Ctrl+Alt and the key in T's place flip the window")
    finally:
        desktop.set_layout("us")
    kw.exit_through_menu()


CODES = ["C054", "6041", "12070", "4000", "40AD", "21", "90", "4059"]
US = ["modifiers Shift|Ctrl|Alt|Win", "C054 Ctrl+Alt+T|Ctrl+Alt+T",
      "6041 Ctrl+Shift+A|Ctrl+Shift+A", "12070 Shift+Win+F1|Shift+Win+F1", "4000 Ctrl+|Ctrl+",
      "40AD Ctrl+Volume Mute|Ctrl+Volume Mute", "21 Page Up|Page Up", "90 Num Lock|Num Lock",
      "4059 Ctrl+Y|Ctrl+Y"]
RU = [*US[:1], "C054 Ctrl+Alt+T|Ctrl+Alt+Е", "6041 Ctrl+Shift+A|Ctrl+Shift+Ф", *US[3:8],
      "4059 Ctrl+Y|Ctrl+Н"]


@pytest.mark.parametrize("layout, expected", [("us", US), ("ru", RU)], ids=["us", "ru"])
def test_key_names(desktop, tools, kw, layout, expected):
    """Hotkey texts on the server's layout, English and localized (code English|localized)."""
    desktop.set_layout(layout)
    try:
        names = desktop.run([tools["keynames"], *CODES], env=kw.env())
    finally:
        desktop.set_layout("us")
    got = names.stdout.splitlines()
    check(got == expected, f"layout {layout}: {[(e, g) for e, g in zip(expected, got) if e != g]}"
          f"{names.stderr[-300:]}")
