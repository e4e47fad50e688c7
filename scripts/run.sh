#!/usr/bin/env bash
# Installs what building and running it needs, builds the Linux program and
# starts it on your display. Without a display it shows the program at work on
# a virtual desktop instead.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  scripts/setup-deps.sh program demo
  echo "No display: running the demonstration on a virtual desktop instead."
  exec scripts/demo.sh
fi

scripts/setup-deps.sh program
cmake --preset program >/dev/null
cmake --build --preset program --target kippwerk

# On GNOME, Kippwerk's Shell extension goes among the user's own extensions,
# where the Shell finds it at the next login (once; Kippwerk switches it on).
if [[ "${XDG_CURRENT_DESKTOP:-}" == *GNOME* ]] && [ -f src/gnome/extension/CMakeLists.txt ]; then
  cmake --build --preset program --target kippwerk_gnome_extension
  cmake --install build/program --component gnome-extension --prefix "$HOME/.local"
fi

exec build/program/kippwerk "$@"
