#!/usr/bin/env bash
# Starts Kippwerk on the user's X display. Without a display ($DISPLAY unset)
# it shows the program at work on a virtual desktop instead (scripts/demo.py):
# Xvfb, openbox and a tint2 panel as tray host; a window, Ctrl+Alt+T, the tray
# menu; it prints what happened, leaves screenshots in build/demo/ and ends all
# it started.
set -uo pipefail
cd "$(dirname "$0")/.." || exit
KIPPWERK=${KIPPWERK_BIN:-build/linux/kippwerk}

targets=(kippwerk)
[ -n "${DISPLAY:-}" ] || targets+=(xhelper)
{ cmake --preset linux >/dev/null && cmake --build --preset linux -j2 --target "${targets[@]}" >/dev/null; } ||
  { echo "build failed" >&2; exit 1; }

if [ -n "${DISPLAY:-}" ]; then
  echo "Kippwerk runs in the tray of $DISPLAY: Ctrl+Alt+T flips the active window;"
  echo "the tray menu's \"Kippwerk beenden\" (or Ctrl+C here) ends it."
  exec "$KIPPWERK"
fi
for python in python3 /usr/bin/python3; do
  command -v "$python" >/dev/null && exec "$python" scripts/demo.py
done
echo "no python3" >&2
exit 1
