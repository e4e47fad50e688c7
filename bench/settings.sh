#!/usr/bin/env bash
# The settings file at its largest and the one-shot's floor (bench/settings.py):
# builds the measuring programs and runs it. Prints result lines on stdout.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
XBENCH=build/bench/xbench
SAVEBENCH=build/bench/savebench
CORE=build/linux/src/core/libkippwerk_core.a
mkdir -p build/bench
{ cmake --preset linux >/dev/null &&
  cmake --build --preset linux --target kippwerk xhelper kippwerk_core -- -j2 >/dev/null; } ||
  { echo "error setup settings: build failed"; exit 1; }
if [ ! -x "$XBENCH" ] || [ bench/xbench.cpp -nt "$XBENCH" ] || [ tests/x11/XcbTestSupport.h -nt "$XBENCH" ]; then
  # shellcheck disable=SC2046
  c++ -std=c++20 -O2 -Wall -Wextra -Itests/x11 bench/xbench.cpp -o "$XBENCH" \
    $(pkg-config --cflags --libs xcb xcb-keysyms xcb-xtest) ||
    { echo "error setup settings: xbench did not build"; exit 1; }
fi
if [ ! -x "$SAVEBENCH" ] || [ bench/savebench.cpp -nt "$SAVEBENCH" ] || [ "$CORE" -nt "$SAVEBENCH" ]; then
  c++ -std=c++20 -O2 -Wall -Wextra -Isrc/core -Isrc/linux bench/savebench.cpp src/linux/PosixDisk.cpp \
    "$CORE" -o "$SAVEBENCH" || { echo "error setup settings: savebench did not build"; exit 1; }
fi
for python in python3 /usr/bin/python3; do
  command -v "$python" >/dev/null && exec "$python" bench/settings.py "$XBENCH" "$SAVEBENCH"
done
echo "error setup settings: no python3"
exit 1
