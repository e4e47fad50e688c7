"""The tray menu: opened by the right button only, its switches Aktiv and
Sound, its exit item by keys or by mouse, and the tooltip."""

import kippwerk_x11 as kx
from kippwerk_x11 import check, wait_for


def test_aktiv_off_and_on(kw, desktop, bells, shots):
    kw.start()
    window = desktop.open_test_window("Fenster Aktiv")
    kw.choose(kx.MENU_AKTIV)
    check(desktop.activate(window), "window not activated")
    b0 = bells.count()
    desktop.press_hotkey()
    check(desktop.open_menu(), "menu does not open")
    desktop.screenshot(shots / "aktiv-off-menu.png")
    check("[ ] Aktiv" in kw.last_menu(), f"menu shows Aktiv unchecked: {kw.last_menu()}")
    desktop.close_menu()
    check(not desktop.is_above(window), "a press while Aktiv is off changes nothing")
    kw.choose(kx.MENU_AKTIV)
    check(desktop.activate(window), "window not activated")
    desktop.press_hotkey()
    check(wait_for(lambda: desktop.is_above(window), 10), "with Aktiv on again the press flips")
    check(bells.are(b0 + 1), "and only that press sounded")
    kw.exit_through_menu()


def test_sound_off_is_silent(kw, desktop, bells):
    kw.start()
    window = desktop.open_test_window("Fenster leise")
    kw.choose(kx.MENU_SOUND)
    check(desktop.activate(window), "window not activated")
    b0 = bells.count()
    desktop.press_hotkey()
    check(wait_for(lambda: desktop.is_above(window), 10), "the press flips")
    kw.choose(kx.MENU_SOUND)
    check(desktop.activate(window), "window not activated")
    desktop.press_hotkey()
    check(wait_for(lambda: not desktop.is_above(window), 10), "the next press flips back")
    check(bells.are(b0 + 1), "only the press with Sound on sounded")
    kw.exit_through_menu()


def test_menu_by_right_button_only(kw, desktop, shots):
    kw.start()
    check(desktop.open_menu(), "menu does not open")
    check(kw.last_menu() == kx.menu_lines(1, 1, 0), f"menu as drawn at start: {kw.last_menu()}")
    desktop.screenshot(shots / "menu-at-start.png")
    check(desktop.close_menu(), "menu did not close")
    desktop.click_icon(1)
    if desktop.click_icon(1):
        desktop.xdotool("click", "--repeat", "2", "--delay", "60", "1")
    drawn = kw.menus_drawn()
    desktop.click_icon(3)
    check(wait_for(desktop.menu_open, 10), "the right button opens the menu")
    check(kw.menus_drawn() == drawn + 2, "the left clicks before it opened nothing")
    desktop.close_menu()
    # With the hotkey its own, the tooltip is the one line.
    kw.expect_tooltip(shots / "tooltip.png", "Kippwerk - Aktiv")
    # The exit item chosen with the mouse this time: it is the menu's last line.
    check(desktop.open_menu(), "menu does not open")
    menu = desktop.menu()
    check(menu is not None, "menu went away")
    desktop.click_at(menu.x + 40, menu.y + menu.height - 12)
    status = kw.wait_exit(15)
    check(status == 0, f"exit code {status} after the exit by mouse")
