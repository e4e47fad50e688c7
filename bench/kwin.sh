#!/usr/bin/env bash
# The KWin half of the rules' benchmark (bench/kwin.py): builds the program
# and the session's helpers and runs it. Prints result lines on stdout.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
{ cmake --preset linux >/dev/null &&
  cmake --build --preset linux --target kippwerk kippwerk_fakekeys kippwerk_testwindow -- -j2 >/dev/null; } ||
  { echo "error setup kwin: build failed"; exit 1; }
for python in /usr/bin/python3 python3; do
  "$python" -c 'import gi' 2>/dev/null && exec "$python" bench/kwin.py
done
echo "error setup kwin: no python3 with python3-gi"
exit 1
