#!/usr/bin/env bash
# Kippwerk's tray icon with its menu open on Wine's "shell" desktop, saved as
# build/windows-x64/screenshots/tray-menu.png (and a close-up of the corner).
set -uo pipefail
source "$(dirname "$0")/lib.sh"
trap end_all EXIT

build_preset windows-x64 || { echo "FAIL the build failed"; exit 1; }
SHOTS=$BUILD/screenshots
WORK=$E2E/screenshot
mkdir -p "$SHOTS" "$WORK"
start_xvfb || { echo "FAIL no virtual X screen"; exit 1; }
make_prefix "$E2E/screenshot-prefix" || { echo "FAIL the Wine prefix could not be made"; exit 1; }

# The driver opens the menu, leaves a marker and waits until it is gone.
MARKER="$WORK/Pr$(printf '\xc3\xbc')fung $(printf '\xce\xa9')/menu-open"
rm -f "$MARKER"
as_user "$E2E/screenshot-prefix" "" "$WINE" "$(windows_path "$BUILD/KippwerkDriver.exe")" \
  "$(windows_path "$BUILD/Kippwerk.exe")" "$(windows_path "$WORK")" show-menu >"$WORK/driver.log" 2>&1 &
DRIVER=$!
if wait_for 60 [ -e "$MARKER" ]; then
  import -window root "$SHOTS/tray-menu.png"
  convert "$SHOTS/tray-menu.png" -crop 320x200+704+568 +repage -scale 200% "$SHOTS/tray-menu-corner.png"
fi
rm -f "$MARKER"
wait "$DRIVER"
STATUS=$?
cat "$WORK/driver.log"
[ $STATUS -eq 0 ] && [ -f "$SHOTS/tray-menu.png" ] && echo "Screenshots in $SHOTS"
