#!/usr/bin/env bash
# Installs what is needed, builds the Linux program and starts it on your X
# display. Without a display it shows the program at work on a virtual desktop.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux --target kippwerk

if [ -n "${DISPLAY:-}" ]; then
  exec build/linux/kippwerk "$@"
fi
echo "No DISPLAY: running the demonstration on a virtual desktop instead."
exec scripts/demo.sh
