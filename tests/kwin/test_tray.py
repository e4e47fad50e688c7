"""The tray under KWin: the item in waybar's tray host, its tooltip, and its
menu clicked on the screen."""

import shutil

import pytest

import kwin_screen
from kwin_session import BTN_RIGHT, TIMEOUT, TRAY_COLOUR, wait_for


def test_tray_item_reaches_the_host(session):
    if not shutil.which("waybar"):
        pytest.skip("waybar is not installed")
    # Qt looks for a tray host once, when the icon is made.
    session.wait_for_tray_host()
    session.start_ready()
    assert wait_for("Kippwerk's item in the tray host", session.tray_item)
    assert session.tooltip() == "Kippwerk - Aktiv"


def tray_icon(shot):
    """The middle of the tray in waybar, once it is drawn; a tray without an icon fails."""
    box = kwin_screen.colour_box(shot, TRAY_COLOUR, 40)
    if box is None:
        return None
    left, top, right, bottom = box
    # Inside the tray's padding, against the padding itself.
    drawn = kwin_screen.mean_brightness(shot, left + 10, top, right - left - 19, bottom - top + 1)
    plain = kwin_screen.mean_brightness(shot, left, top, 4, bottom - top + 1)
    assert abs(drawn - plain) > 0.05, f"no icon in the tray on {shot}"
    return (left + right) / 2, (top + bottom) / 2


def menu_items(shot):
    """Label's first word -> its box, when the menu is on the screen."""
    items = {text: box for text, *box in kwin_screen.words(shot)}
    return items if "Aktiv" in items and "beenden" in items else None


def ticked(shot, label_box):
    """The brightness of the tick box left of a label: lower with a tick."""
    left, top, _, height = label_box
    return kwin_screen.mean_brightness(shot, left - 24, top - 3, 18, height + 6)


def middle(box):
    left, top, width, height = box
    return left + width / 2, top + height / 2


def test_tray_menu_clicked_in_waybar_switches_aktiv_off_and_ends_the_program(drawn_session):
    session = drawn_session
    if not shutil.which("waybar") or not shutil.which("tesseract"):
        pytest.skip("waybar or tesseract is not installed")
    # The pointer comes long before the first click: waybar takes it up.
    session.pointer()
    session.wait_for_tray_host()
    proc = session.start_ready()
    caption = session.open_targets()[0]
    session.activate(caption)
    shots = iter(range(1, 100))

    def open_menu():
        icon = wait_for("Kippwerk's icon in waybar",
                        lambda: tray_icon(session.screenshot(f"bar-{next(shots)}")))
        session.click(*icon, BTN_RIGHT)
        shot = session.root / "none"

        def menu():
            nonlocal shot
            shot = session.screenshot(f"menu-{next(shots)}")
            return menu_items(shot)

        items = wait_for("the menu on the screen", menu)
        return shot, items

    shot, items = open_menu()
    aktiv, sound = ticked(shot, items["Aktiv"]), ticked(shot, items["Sound"])
    assert abs(aktiv - sound) < 0.03, f"Aktiv and Sound not ticked alike on {shot}"
    session.click(*middle(items["Aktiv"]))
    wait_for("\"Aktiv\" off in the settings file", lambda: "Aktiv=0" in session.settings_text())
    session.press()

    # The tick has gone from "Aktiv" only; ticked again, the same press flips
    # and sounds, after anything the press while it was off did.
    shot, items = open_menu()
    assert ticked(shot, items["Aktiv"]) > aktiv + 0.05, f"Aktiv still ticked on {shot}"
    assert abs(ticked(shot, items["Sound"]) - sound) < 0.03, f"Sound changed on {shot}"
    session.click(*middle(items["Aktiv"]))
    wait_for("\"Aktiv\" on in the settings file", lambda: "Aktiv=1" in session.settings_text())
    sounds = session.control_press(caption)
    assert session.above(caption), "a press flipped while \"Aktiv\" was off"
    assert len(sounds) == 1, "a press sounded while \"Aktiv\" was off"

    shot, items = open_menu()
    assert abs(ticked(shot, items["Aktiv"]) - aktiv) < 0.03, f"Aktiv not ticked again on {shot}"
    session.click(*middle(items["beenden"]))
    assert proc.wait(TIMEOUT) == 0
    assert "Aktiv=1" in session.settings_text()
    assert not session.script_loaded(), "the script stayed in KWin after the exit"
