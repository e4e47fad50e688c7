"""The harness itself, where its later cases depend on it: a program's tray
icon shows in the top bar, and a screenshot finds it there."""

from __future__ import annotations

import pytest

import gnome_session as gs

MAGENTA = (255, 0, 255)


@pytest.mark.skipif(not gs.TRAY_INSTALLED, reason="no tray host (gnome-shell-extension-appindicator)")
def test_a_tray_icon_shows_in_the_top_bar(gnome):
    assert gnome.top_bar_pixels(MAGENTA) == 0
    gnome.tray_item(MAGENTA)
    gs.wait_for("the icon in the top bar", lambda: gnome.top_bar_pixels(MAGENTA) >= 100)
