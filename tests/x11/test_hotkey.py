"""The hotkey: a press flips the active window's always-on-top state and
sounds, whatever locks are on, once per press however long it is held."""

import time

import kippwerk_x11 as kx
from kippwerk_x11 import check, wait_for


def test_press_flips_and_restores(kw, desktop, bells, shots):
    kw.start()
    window = desktop.open_test_window("Fenster eins")
    b0 = bells.count()
    check(not desktop.is_above(window), "window starts normal")
    desktop.press_hotkey()
    check(wait_for(lambda: desktop.is_above(window), 10), "first press puts the window on top")
    check(bells.are(b0 + 1), "the flip sounds")
    desktop.screenshot(shots / "flip-on-top.png")
    desktop.press_hotkey()
    check(wait_for(lambda: not desktop.is_above(window), 10), "second press restores the window")
    check(bells.are(b0 + 2), "the second flip sounds")
    noise = kw.stderr_noise()
    check(not noise, f"unexpected output on stderr: {noise[:3]}")
    kw.exit_through_menu()


def test_num_lock_and_caps_lock_on(kw, desktop):
    kw.start()
    window = desktop.open_test_window("Fenster Num Lock")
    desktop.key("Num_Lock")
    try:
        check(wait_for(desktop.num_lock_on, 5), "Num Lock is on")
        desktop.key("Caps_Lock")
        desktop.press_hotkey()
        check(wait_for(lambda: desktop.is_above(window), 10),
              "press with Num Lock and Caps Lock on flips")
        desktop.press_hotkey()
        check(wait_for(lambda: not desktop.is_above(window), 10), "second press restores")
    finally:
        desktop.key("Num_Lock", "Caps_Lock")
    kw.exit_through_menu()


def test_held_key_flips_once(kw, desktop, bells, tree):
    kw.start()
    window = desktop.open_test_window("Fenster gehalten")
    b0 = bells.count()
    # Control: held the same way, a combination that another client grabs
    # reaches it many times over, so the hold below really repeats.
    counter = desktop.start_helper(tree.root, "presses")
    check(counter.ready, "press counter")
    desktop.xdotool("keydown", "ctrl+alt+y")
    time.sleep(2)  # held down, as a person holds it
    desktop.xdotool("keyup", "y")
    desktop.xdotool("keyup", "ctrl", "alt")
    repeats = counter.lines().count("press")
    check(repeats > 5, f"the server repeats a held key ({repeats} presses in 2 s)")
    counter.end()
    desktop.xdotool("keydown", "ctrl+alt+t")
    time.sleep(2)  # the key held down, repeating, as a person holds it
    desktop.xdotool("keyup", "t")
    desktop.xdotool("keyup", "ctrl", "alt")
    check(wait_for(lambda: desktop.is_above(window), 10), "holding flips the window")
    # The next press both proves that the repeats were handled and undoes the flip.
    desktop.press_hotkey()
    check(wait_for(lambda: not desktop.is_above(window), 10), "a new press flips back")
    check(bells.are(b0 + 2), "two flips, two sounds: the repeats did nothing")
    kw.exit_through_menu()


def test_no_active_window(kw, desktop, bells):
    kw.start()
    window = desktop.open_test_window("Fenster ohne Fokus")
    desktop.click_at(500, 300)
    check(wait_for(lambda: desktop.active_window() == 0, 10),
          "a click on the desktop leaves no active window")
    b0 = bells.count()
    desktop.press_hotkey()
    check(desktop.activate(window), "window not activated")
    desktop.press_hotkey()
    check(wait_for(lambda: desktop.is_above(window), 10),
          "the press after activating flips the window")
    check(bells.are(b0 + 1), "only that press sounded")
    kw.exit_through_menu()


def test_combination_held_by_another_client(kw, desktop, tree, shots):
    grabber = desktop.start_helper(tree.root, "grab")
    check(grabber.ready, "could not grab Ctrl+Alt+T first")
    kw.start()
    kw.expect_tooltip(shots / "taken-aktiv.png", "Kippwerk - Aktiv",
                      "Ctrl+Alt+T ist bereits belegt")
    check(desktop.open_menu(), "menu does not open")
    desktop.screenshot(shots / "taken-menu.png")
    desktop.close_menu()
    check(kw.running(), "Kippwerk runs on")
    kw.choose(kx.MENU_AKTIV)
    kw.expect_tooltip(shots / "taken-inaktiv.png", "Kippwerk - Inaktiv",
                      "Ctrl+Alt+T ist bereits belegt")
    kw.choose(kx.MENU_SOUND)
    kw.exit_through_menu()
    grabber.end()
    check(kw.tree.ini_text() == kx.ini_lines("[General]", "Sound=0", "Aktiv=0", "Autostart=0"),
          f"Kippwerk.ini is {kw.tree.ini_text()!r}")


def test_hotkey_from_settings_file(kw, desktop, bells, tree, shots):
    tree.ini.write_text("[General]\nHotKey=Ctrl+Alt+Y\n")
    kw.start()
    kw.expect_tooltip(shots / "chosen-tooltip.png", "Kippwerk - Aktiv")
    window = desktop.open_test_window("Fenster gewählte Taste")
    b0 = bells.count()
    # Ctrl+Alt+T first: Kippwerk takes keys in order, so a flip by it would come first.
    # That it does not listen for it at all shows in the grab below.
    desktop.press_hotkey()
    desktop.xdotool("key", "ctrl+alt+y")
    check(wait_for(lambda: desktop.is_above(window), 10),
          "Ctrl+Alt+Y flips the window, Ctrl+Alt+T does not")
    desktop.xdotool("key", "ctrl+alt+y")
    check(wait_for(lambda: not desktop.is_above(window), 10), "Ctrl+Alt+Y flips it back")
    check(bells.are(b0 + 2), "two flips, two sounds")
    check(desktop.start_helper(tree.root, "grab").ready, "Ctrl+Alt+T is left free for others")
    kw.exit_through_menu()
    expected = kx.ini_lines("[General]", "HotKey=Ctrl+Alt+Y", "Sound=1", "Aktiv=1", "Autostart=0")
    check(tree.ini_text() == expected, f"Kippwerk.ini is {tree.ini_text()!r}")


def test_chosen_hotkey_taken(kw, desktop, tree, shots):
    """A combination chosen with the German names, held by another client: the
    tooltip names it as the keyboard layout does."""
    tree.ini.write_text("[General]\nHotKey=strg + ALT + y\n")
    check(desktop.start_helper(tree.root, "presses").ready, "could not grab Ctrl+Alt+Y first")
    kw.start()
    kw.expect_tooltip(shots / "chosen-taken.png", "Kippwerk - Aktiv",
                      "Ctrl+Alt+Y ist bereits belegt")
    kw.exit_through_menu()
