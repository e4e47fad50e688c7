#!/usr/bin/env bash
# The Linux half of the benchmark (bench/linux.py): builds the measuring
# programs and runs it. Prints result lines on stdout.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
XBENCH=build/bench/xbench
QTFLOOR=build/bench/qtfloor
mkdir -p build/bench
{ cmake --preset linux >/dev/null && cmake --build --preset linux --target kippwerk xhelper -- -j2 >/dev/null; } ||
  { echo "error setup linux: build failed"; exit 1; }
if [ ! -x "$XBENCH" ] || [ bench/xbench.cpp -nt "$XBENCH" ] || [ tests/x11/XcbTestSupport.h -nt "$XBENCH" ]; then
  # shellcheck disable=SC2046
  c++ -std=c++20 -O2 -Wall -Wextra -Itests/x11 bench/xbench.cpp -o "$XBENCH" \
    $(pkg-config --cflags --libs xcb xcb-keysyms xcb-xtest) ||
    { echo "error setup linux: xbench did not build"; exit 1; }
fi
if [ ! -x "$QTFLOOR" ] || [ bench/qtfloor.cpp -nt "$QTFLOOR" ]; then
  # shellcheck disable=SC2046
  c++ -std=c++20 -O2 -fPIC bench/qtfloor.cpp -o "$QTFLOOR" \
    $(pkg-config --cflags --libs Qt6Widgets) || { echo "error setup linux: qtfloor did not build"; exit 1; }
fi
for python in python3 /usr/bin/python3; do
  command -v "$python" >/dev/null && exec "$python" bench/linux.py "$XBENCH" "$QTFLOOR"
done
echo "error setup linux: no python3"
exit 1
