#!/usr/bin/env bash
# End-to-end tests of Kippwerk's GNOME Shell extension in a headless GNOME
# Shell on Wayland (pytest; fixtures in conftest.py); arguments go to pytest,
# e.g. -k xterm.
set -euo pipefail
cd "$(dirname "$0")/../.."
# Debian's pytest and GObject bindings belong to Debian's Python, which another
# python3 on PATH may hide.
for python in python3 /usr/bin/python3; do
  if "$python" -c 'import pytest, gi' 2>/dev/null; then
    exec "$python" -m pytest -q tests/gnome "$@"
  fi
done
echo "pytest or the GObject bindings are missing (packages python3-pytest, python3-gi)" >&2
exit 1
