"""Keyboard mapping and layouts: the hotkey follows its key when the mapping
or the layout changes while Kippwerk runs, and hotkey texts are named as the
server's layout names them."""

import pytest

import kippwerk_x11 as kx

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


def test_layout_switched_while_running(kw, desktop, tree):
    """The session sets its layout after Kippwerk started: a value that the
    layout at the start could not read is read again and taken, and the
    tooltip names the keys in the new layout."""
    tree.ini.write_text("[General]\nHotKey=Strg+Alt+Ä\n")
    key = desktop.keycode("'")  # the key that types Ä on a German layout
    check(key, "the US layout has an apostrophe key")
    kw.start()
    check(wait_for(lambda: kw.last_tooltip() ==
                   "Kippwerk - Aktiv\\nHotKey „Strg+Alt+Ä“ nicht lesbar, es gilt Ctrl+Alt+T", 10),
          f"unreadable on the US layout: {kw.last_tooltip()}")
    window = desktop.open_test_window("Fenster Layout")
    try:
        check(desktop.set_layout("de"), "setxkbmap de")
        check(wait_for(lambda: kw.last_tooltip() == "Kippwerk - Aktiv", 10),
              f"read again on the German layout: {kw.last_tooltip()}")
        check(desktop.activate(window), "window not activated")
        desktop.xhelper("ctrl-alt", str(key))
        check(wait_for(lambda: desktop.is_above(window), 10), "Strg+Alt+Ä flips the window")
    finally:
        desktop.set_layout("us")
    kw.exit_through_menu()


def test_taken_combination_named_in_the_new_layout(kw, desktop, procs, tree):
    """Another client holds the combination: the tooltip names it as the
    layout in force names its keys, also after a switch."""
    grab = tree.root / "grab.out"
    with open(grab, "wb") as out:
        holder = procs.start([desktop.xhelper_path, "grab"], env=desktop.env, stdout=out)
    check(wait_for(lambda: "ready" in grab.read_text(), 10), "could not grab Ctrl+Alt+T first")
    try:
        kw.start()
        check(wait_for(lambda: kw.last_tooltip() ==
                       "Kippwerk - Aktiv\\nCtrl+Alt+T ist bereits belegt", 10),
              f"taken, in US names: {kw.last_tooltip()}")
        try:
            check(desktop.set_layout("de"), "setxkbmap de")
            check(wait_for(lambda: kw.last_tooltip() ==
                           "Kippwerk - Aktiv\\nStrg+Alt+T ist bereits belegt", 10),
                  f"taken, in German names: {kw.last_tooltip()}")
        finally:
            desktop.set_layout("us")
        check(wait_for(lambda: kw.last_tooltip() ==
                       "Kippwerk - Aktiv\\nCtrl+Alt+T ist bereits belegt", 10),
              f"and back: {kw.last_tooltip()}")
    finally:
        kx.end_process(holder)
    kw.exit_through_menu()
