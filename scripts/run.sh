#!/usr/bin/env bash
# Installs what is needed, builds the Linux program and starts it on your X
# display. Without a display it shows the program at work on a virtual desktop.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux --target kippwerk

# On GNOME, Kippwerk's Shell extension goes among the user's own extensions,
# where the Shell finds it at the next login (once; Kippwerk switches it on).
if [[ "${XDG_CURRENT_DESKTOP:-}" == *GNOME* ]] && [ -f src/gnome/extension/CMakeLists.txt ]; then
  cmake --build --preset linux --target kippwerk_gnome_extension
  cmake --install build/linux --component gnome-extension --prefix "$HOME/.local"
fi

if [ -n "${DISPLAY:-}" ]; then
  exec build/linux/kippwerk "$@"
fi
echo "No DISPLAY: running the demonstration on a virtual desktop instead."
exec scripts/demo.sh
