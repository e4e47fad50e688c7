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
        # xdotool now presses the other key, which Kippwerk must have grabbed anew.
        flipped = desktop.press_until(lambda: desktop.is_above(window), desktop.press_hotkey)
    finally:
        desktop.run(["xmodmap", "-e", f"keycode {t} = t T", "-e", f"keycode {y} = y Y"])
    check(flipped, "no flip after T moved to another key")
    check(desktop.press_until(lambda: not desktop.is_above(window), desktop.press_hotkey),
          "and again after it moved back")
    kw.exit_through_menu()


def test_layout_without_latin_letters(kw, desktop, set_layout):
    """With a layout that has no T at all (Russian), the hotkey is the key in
    T's place, as on Windows, and the new layout is taken up while Kippwerk runs."""
    kw.start()
    window = desktop.open_test_window("Fenster Russisch")
    t = desktop.keycode("t")
    set_layout("ru")
    check(desktop.keycode("t") is None, "the layout has no T any more")
    check(desktop.press_until(lambda: desktop.is_above(window),
                              lambda: desktop.xhelper("ctrl-alt", str(t))),
          "Ctrl+Alt and the key in T's place flip the window")
    kw.exit_through_menu()


# Hotkey texts as the program renders them on the server's layout: code, the
# English text, and the localized text on each layout that has a cell.
KEY_NAMES = [
    ("C054", "Ctrl+Alt+T", {"us": "Ctrl+Alt+T", "ru": "Ctrl+Alt+Е", "de": "Strg+Alt+T"}),
    ("6041", "Ctrl+Shift+A", {"us": "Ctrl+Shift+A", "ru": "Ctrl+Shift+Ф"}),
    ("12070", "Shift+Win+F1", {"us": "Shift+Win+F1", "ru": "Shift+Win+F1"}),
    ("4000", "Ctrl+", {"us": "Ctrl+", "ru": "Ctrl+"}),
    ("40AD", "Ctrl+Volume Mute", {"us": "Ctrl+Volume Mute", "ru": "Ctrl+Volume Mute"}),
    ("21", "Page Up", {"us": "Page Up", "ru": "Page Up"}),
    ("90", "Num Lock", {"us": "Num Lock", "ru": "Num Lock"}),
    ("4059", "Ctrl+Y", {"us": "Ctrl+Y", "ru": "Ctrl+Н"}),
    ("402E", "Ctrl+Delete", {"us": "Ctrl+Delete", "de": "Strg+Entf"}),
    ("C0DE", "Ctrl+Alt+'", {"us": "Ctrl+Alt+'", "de": "Strg+Alt+Ä"}),
    ("C0BD", "Ctrl+Alt+-", {"us": "Ctrl+Alt+-", "de": "Strg+Alt+ß"}),
    ("6021", "Ctrl+Shift+Page Up",
     {"us": "Ctrl+Shift+Page Up", "de": "Strg+Umschalt+Bild auf"}),
]
# The modifiers' localized names (Shift, Ctrl, Alt, Win).
MODIFIER_NAMES = {"us": "Shift|Ctrl|Alt|Win", "ru": "Shift|Ctrl|Alt|Win",
                  "de": "Umschalt|Strg|Alt|Win"}


@pytest.mark.parametrize("layout", MODIFIER_NAMES)
def test_key_names(desktop, tools, kw, set_layout, layout):
    """Hotkey texts on the server's layout, English and localized (code English|localized)."""
    rows = [(code, english, names[layout]) for code, english, names in KEY_NAMES
            if layout in names]
    set_layout(layout)
    names = desktop.run([tools["keynames"], *(code for code, _, _ in rows)], env=kw.env())
    expected = [f"modifiers {MODIFIER_NAMES[layout]}",
                *(f"{code} {english}|{local}" for code, english, local in rows)]
    got = names.stdout.splitlines()
    check(got == expected, f"layout {layout}: {[(e, g) for e, g in zip(expected, got) if e != g]}"
          f"{names.stderr[-300:]}")


def test_layout_switched_while_running(kw, desktop, tree, set_layout):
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
    set_layout("de")
    check(wait_for(lambda: kw.last_tooltip() == "Kippwerk - Aktiv", 10),
          f"read again on the German layout: {kw.last_tooltip()}")
    check(desktop.activate(window), "window not activated")
    check(desktop.press_until(lambda: desktop.is_above(window),
                              lambda: desktop.xhelper("ctrl-alt", str(key))),
          "Strg+Alt+Ä flips the window")
    kw.exit_through_menu()


def test_taken_combination_named_in_the_new_layout(kw, desktop, tree, set_layout):
    """Another client holds the combination: the tooltip names it as the
    layout in force names its keys, also after a switch."""
    holder = desktop.start_helper(tree.root, "grab")
    check(holder.ready, "could not grab Ctrl+Alt+T first")
    try:
        kw.start()
        check(wait_for(lambda: kw.last_tooltip() ==
                       "Kippwerk - Aktiv\\nCtrl+Alt+T ist bereits belegt", 10),
              f"taken, in US names: {kw.last_tooltip()}")
        set_layout("de")
        check(wait_for(lambda: kw.last_tooltip() ==
                       "Kippwerk - Aktiv\\nStrg+Alt+T ist bereits belegt", 10),
              f"taken, in German names: {kw.last_tooltip()}")
        set_layout("us")
        check(wait_for(lambda: kw.last_tooltip() ==
                       "Kippwerk - Aktiv\\nCtrl+Alt+T ist bereits belegt", 10),
              f"and back: {kw.last_tooltip()}")
    finally:
        holder.end()
    kw.exit_through_menu()
