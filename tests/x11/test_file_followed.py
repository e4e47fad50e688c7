"""The settings file is followed while Kippwerk runs: "Aktiv", "Sound" and
rules written by hand apply without a restart, and Kippwerk writes nothing
back for them."""

import os

import kippwerk_x11 as kx
from kippwerk_x11 import check, ini_lines, wait_for
from test_rules import SECTION, class_window, head_after_opening, program_item


def save_as_an_editor(tree, text: str) -> None:
    """A new file beside the old one, moved over it: the way most editors save."""
    new = tree.ini.with_name(".Kippwerk.ini.neu")
    new.write_text(text)
    os.replace(new, tree.ini)


def test_aktiv_and_sound_written_by_hand(kw, desktop, tree, bells):
    tree.ini.write_text(ini_lines("[General]", "Sound=1", "Aktiv=1"))
    kw.start()
    window = desktop.open_test_window("Fenster von Hand")
    b0 = bells.count()

    off = ini_lines("[General]", "Sound=0", "Aktiv=0")
    save_as_an_editor(tree, off)
    kw.wait_tooltip("Kippwerk - Inaktiv")
    desktop.press_hotkey()
    # The control: switched on by hand, a press puts the window up, which it
    # would take down had the press before acted.
    silent = ini_lines("[General]", "Sound=0", "Aktiv=1")
    save_as_an_editor(tree, silent)
    kw.wait_tooltip("Kippwerk - Aktiv")
    check(desktop.activate(window), "the window was not activated")
    desktop.press_hotkey()
    check(wait_for(lambda: desktop.is_above(window), 10), "with Aktiv=1 a press acts again")
    drawn = kw.menus_drawn()
    check(desktop.open_menu(), "the menu does not open")
    check(wait_for(lambda: kw.menus_drawn() > drawn, 10), "the menu log")
    check(desktop.close_menu(), "the menu did not close")
    check(kw.last_menu() == kx.menu_lines(0, 1, 0), f"the menu's marks: {kw.last_menu()}")

    # Sound back on: the next press sounds, and only it.
    save_as_an_editor(tree, ini_lines("[General]", "Sound=1", "Aktiv=0"))
    kw.wait_tooltip("Kippwerk - Inaktiv")
    loud = ini_lines("[General]", "Sound=1", "Aktiv=1")
    save_as_an_editor(tree, loud)
    kw.wait_tooltip("Kippwerk - Aktiv")
    desktop.press_hotkey()
    check(wait_for(lambda: not desktop.is_above(window), 10), "the press takes the window down")
    check(bells.are(b0 + 1), f"one bell, for the press with Sound=1: {bells.count() - b0}")
    check(tree.ini_text() == loud, f"nothing was written back: {tree.ini_text()!r}")
    check(not kw.messages(), f"nothing was told: {kw.messages()}")
    kw.exit_through_menu()


def test_rule_written_by_hand_and_taken_out(kw, desktop, tree):
    tree.ini.write_text(ini_lines("[General]"))
    kw.start()
    window, _ = class_window(desktop, tree, "Rechner", "Rechner eins")

    ruled = ini_lines("[General]", SECTION, "Regel1=Rechner")
    save_as_an_editor(tree, ruled)
    check(wait_for(lambda: desktop.is_above(window), 10), "the open window goes up")
    second, _ = class_window(desktop, tree, "Rechner", "Rechner zwei")
    check(wait_for(lambda: desktop.is_above(second), 10), "a new window of the program goes up")
    check(desktop.activate(window), "the window was not activated")
    check(head_after_opening(kw, desktop)[0] == program_item("Rechner", True),
          f"the item is ticked: {kw.last_head()}")

    # Written in place this time, as some editors do.
    unruled = ini_lines("[General]", SECTION)
    tree.ini.write_text(unruled)
    check(wait_for(lambda: not desktop.is_above(window) and not desktop.is_above(second), 10),
          "the rule taken out, its windows come down")
    check(desktop.activate(window), "the window was not activated")
    check(head_after_opening(kw, desktop)[0] == program_item("Rechner", False),
          f"the item is not ticked: {kw.last_head()}")
    check(tree.ini_text() == unruled, f"nothing was written back: {tree.ini_text()!r}")
    kw.exit_through_menu()


def test_damaged_rule_written_by_hand_then_a_deleted_file(kw, desktop, tree):
    """A damaged line is told as at the start; a deleted file keeps what is in
    force and is not written anew until a change in the menu."""
    tree.ini.write_text(ini_lines("[General]", "Aktiv=0"))
    kw.start()
    kw.wait_tooltip("Kippwerk - Inaktiv")
    save_as_an_editor(tree, ini_lines("[General]", "Aktiv=0", SECTION, "Regel1=| kaputt"))
    kw.wait_tooltip("Kippwerk - Inaktiv", "Regel \u201ERegel1=| kaputt\u201C nicht lesbar, übersprungen")
    tree.ini.unlink()
    # Made anew by hand after a deletion, the file is still followed.
    save_as_an_editor(tree, ini_lines("[General]", "Aktiv=0"))
    kw.wait_tooltip("Kippwerk - Inaktiv")
    tree.ini.unlink()
    window = desktop.open_test_window("Fenster nach dem Löschen")
    desktop.press_hotkey()
    check(tree.ini_text() is None, "the deletion alone writes no file")
    kw.choose(kx.MENU_AKTIV)
    check(wait_for(lambda: tree.ini_text() is not None, 10), "the menu's change writes the file")
    check(tree.ini_text() == ini_lines("[General]", "Sound=1", "Aktiv=1", "Autostart=0"),
          f"Aktiv=0 stayed in force until the menu's change: {tree.ini_text()!r}")
    # The control for the press before: it had put the window up with Aktiv on.
    check(desktop.activate(window), "the window was not activated")
    desktop.press_hotkey()
    check(wait_for(lambda: desktop.is_above(window), 10), "switched on, a press acts")
    kw.exit_through_menu()
