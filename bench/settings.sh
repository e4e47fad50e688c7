#!/usr/bin/env bash
# The settings file at its largest and the one-shot flip: a settings file of
# 12 MB in 300,000 sections, with which Kippwerk starts (process start →
# hotkey grabbed and icon docked), flips once with /KippSetAndTerminate (side
# by side with wmctrl), and saves (inside one process); and the one-shot's
# floor, the loading of the program without an X server. Prints result lines
# (see xbench.cpp and savebench.cpp) on stdout.
set -uo pipefail
BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
source "$BENCH_DIR/../tests/x11/lib.sh"

RUNS=${BENCH_SETTINGS_RUNS:-10}
ONESHOTS=${BENCH_ONESHOTS:-20}
SECTIONS=${BENCH_SETTINGS_SECTIONS:-300000}
XBENCH=$REPO_ROOT/build/bench/xbench
SAVEBENCH=$REPO_ROOT/build/bench/savebench
WORK=$REPO_ROOT/build/bench/settings
rm -rf "$WORK"
mkdir -p "$WORK"
chmod 755 "$WORK"
trap end_all EXIT

ensure_built || { echo "error setup settings: build failed"; exit 1; }
if [ ! -x "$XBENCH" ] || [ "$BENCH_DIR/xbench.cpp" -nt "$XBENCH" ]; then
  mkdir -p "$(dirname "$XBENCH")"
  # shellcheck disable=SC2046
  c++ -std=c++20 -O2 -Wall -Wextra "$BENCH_DIR/xbench.cpp" -o "$XBENCH" \
    $(pkg-config --cflags --libs xcb xcb-keysyms xcb-xtest) ||
    { echo "error setup settings: xbench did not build"; exit 1; }
fi
CORE=$REPO_ROOT/build/linux/src/core/libkippwerk_core.a
(cd "$REPO_ROOT" && cmake --build --preset linux --target kippwerk_core >/dev/null) ||
  { echo "error setup settings: the core did not build"; exit 1; }
if [ ! -x "$SAVEBENCH" ] || [ "$BENCH_DIR/savebench.cpp" -nt "$SAVEBENCH" ] || [ "$CORE" -nt "$SAVEBENCH" ]; then
  mkdir -p "$(dirname "$SAVEBENCH")"
  c++ -std=c++20 -O2 -Wall -Wextra -I"$REPO_ROOT/src/core" -I"$REPO_ROOT/src/x11" \
    "$BENCH_DIR/savebench.cpp" "$REPO_ROOT/src/x11/PosixDisk.cpp" "$CORE" -o "$SAVEBENCH" ||
    { echo "error setup settings: savebench did not build"; exit 1; }
fi
start_desktop "$WORK" || { echo "error setup settings: the virtual desktop did not start"; exit 1; }

USER_TREE=$WORK/user
new_user_tree "$USER_TREE"
INI=$USER_TREE/config/Kippwerk.ini
# Sections of about 40 bytes, "General" last, where a lookup has the farthest to go.
python3 - "$INI" "$SECTIONS" <<'PY'
import sys
path, sections = sys.argv[1], int(sys.argv[2])
with open(path, "w") as out:
    out.write("; a settings file that grew\n")
    for i in range(sections):
        out.write(f"[Section{i:06d}]\nValue=abcdefghijklmnopq\n")
    out.write("[General]\nSound=1\nAktiv=1\nAutostart=0\n")
PY
echo "settings-file bytes=$(stat -c %s "$INI") sections=$((SECTIONS + 1))"
# shellcheck disable=SC2046
in_session() { $(kippwerk_env "$USER_TREE") QT_LOGGING_RULES= "$@"; }

log "start-up with the large settings file, $RUNS runs"
in_session "$XBENCH" startup "$RUNS" "$KIPPWERK" 2>>"$WORK/xbench.err" |
  sed 's/^\(result\|error\) startup kippwerk/\1 startup-large kippwerk/'

log "one-shot flips with the large settings file, $ONESHOTS runs each"
in_session "$XBENCH" oneshot "$ONESHOTS" "kippwerk=$KIPPWERK /KippSetAndTerminate" \
  "wmctrl=wmctrl -r :ACTIVE: -b toggle,above" 2>>"$WORK/xbench.err" |
  sed 's/^\(result\|error\) \(oneshot[a-z-]*\) /\1 \2-large /'

log "the one-shot's floor: loading the program, $ONESHOTS runs each"
in_session env -u DISPLAY "$SAVEBENCH" spawn kippwerk "$ONESHOTS" "$KIPPWERK" /KippSetAndTerminate
in_session env -u DISPLAY "$SAVEBENCH" spawn wmctrl "$ONESHOTS" wmctrl -r :ACTIVE: -b toggle,above

log "first read and save of the large settings file, $RUNS runs"
"$SAVEBENCH" file "$INI" "$RUNS"
