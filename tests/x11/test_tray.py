"""The tray host goes and comes: Kippwerk runs on without one and docks its
icon again as soon as one is there."""

from kippwerk_x11 import check, wait_for


def test_tray_host_restarts(kw, desktop, shots):
    kw.start()
    check(desktop.stop_tray_host(), "tray host did not stop")
    check(wait_for(lambda: not desktop.icon_shown(), 10), "the icon went with the tray host")
    check(kw.running(), "Kippwerk runs on without a tray")
    check(desktop.start_tray_host(), "tray host did not start again")
    check(wait_for(desktop.icon_shown, 30), "the icon is back")
    desktop.screenshot(shots / "tray-restarted.png")
    kw.exit_through_menu()


def test_tray_host_comes_later(kw, desktop):
    window = desktop.open_test_window("Fenster ohne Tray")
    check(desktop.stop_tray_host(), "tray host did not stop")
    kw.launch()
    kw.wait_tooltip("Kippwerk - Aktiv")
    # Without a tray it is at work all the same: its press flips.
    check(desktop.flips(window, "ctrl+alt+t"), "no flip without a tray")
    check(kw.running(), "Kippwerk starts and waits for a tray")
    check(desktop.start_tray_host(), "tray host did not start")
    check(wait_for(desktop.icon_shown, 30), "the icon appears when the tray host comes")
    kw.exit_through_menu()
