#!/usr/bin/env bash
# Starts Kippwerk on the user's X display. Without a display ($DISPLAY unset)
# it shows the program at work on a virtual desktop instead: Xvfb, openbox and
# a tint2 panel as tray host; a window, Ctrl+Alt+T, the tray menu; it prints
# what happened, leaves screenshots in build/demo/ and ends all it started.
set -uo pipefail
cd "$(dirname "$0")/.."
source tests/x11/lib.sh

ensure_built || { echo "build failed" >&2; exit 1; }

if [ -n "${DISPLAY:-}" ]; then
  echo "Kippwerk runs in the tray of $DISPLAY: Ctrl+Alt+T flips the active window;"
  echo "the tray menu's \"Kippwerk beenden\" (or Ctrl+C here) ends it."
  exec "$KIPPWERK"
fi

DEMO=$PWD/build/demo
rm -rf "$DEMO"
mkdir -p "$DEMO"
trap end_all EXIT

say() { printf '%s\n' "$*"; }
shoot() {
  screenshot "$DEMO/$1" && say "  screenshot: build/demo/$1"
}
die() {
  say "demo stopped: $*" >&2
  exit 1
}

say "No X display: starting a virtual desktop (Xvfb, openbox, tint2 as tray host)."
start_desktop "$DEMO" || die "the virtual desktop did not start"
xsetroot -solid '#3a6ea5'
new_user_tree "$DEMO/user"
say "Starting Kippwerk on $DISPLAY, with its settings in build/demo/user/config."
start_kippwerk "$DEMO/user"
wait_for 20 icon_shown || die "no tray icon appeared"
read -r x y w h < <(icon_geometry)
say "  tray icon in the panel at x=$x y=$y (${w}x${h})"
shoot 1-tray-icon.png

open_test_window "Ein Fenster" || die "no test window"
say "Opened the window \"Ein Fenster\"; it is active."
# The window's state as the window manager publishes it.
net_wm_state() {
  local atoms
  atoms=$(xprop -id "$1" _NET_WM_STATE | cut -s -d= -f2 | sed 's/^ *//')
  echo "${atoms:-nothing}"
}
say "  before Ctrl+Alt+T: $(window_state "$TEST_WINDOW") (_NET_WM_STATE: $(net_wm_state "$TEST_WINDOW"))"
xdotool key ctrl+alt+t
wait_for 10 is_above "$TEST_WINDOW"
say "  after Ctrl+Alt+T:  $(window_state "$TEST_WINDOW") (_NET_WM_STATE: $(net_wm_state "$TEST_WINDOW"))"
first=$TEST_WINDOW
open_test_window "Ein zweites Fenster" 300x120+250+190 || die "no second window"
say "Opened a second window over it; it is active now, yet the first stays on top."
shoot 2-window-on-top.png
TEST_WINDOW=$first
activate_window "$TEST_WINDOW"
xdotool key ctrl+alt+t
wait_for 10 is_not_above "$TEST_WINDOW"
say "  after a second Ctrl+Alt+T: $(window_state "$TEST_WINDOW") (_NET_WM_STATE: $(net_wm_state "$TEST_WINDOW"))"

say "Right click on the tray icon opens the menu:"
open_menu || die "the menu did not open"
last_menu "$DEMO/user" | sed 's/^/  | /'
shoot 3-tray-menu.png
xdotool key Escape
wait_for 10 menu_closed

say "Choosing \"Kippwerk beenden\":"
choose_menu_item "$MENU_EXIT" || die "could not choose the exit item"
if wait_kippwerk_exit 15; then
  say "  Kippwerk ended with exit code $KW_STATUS and wrote its settings:"
  sed 's/^/  | /' "$DEMO/user/config/Kippwerk.ini"
else
  die "Kippwerk did not end"
fi
shoot 4-after-exit.png
say "Done; the virtual desktop is closed again."
