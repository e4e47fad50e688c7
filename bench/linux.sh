#!/usr/bin/env bash
# The Linux half of the benchmark: Kippwerk and xbindkeys+wmctrl side by side
# on one virtual desktop (Xvfb, openbox, tint2 as tray host). Prints result
# lines (see xbench.cpp) and "idle"/"memory" lines on stdout.
set -uo pipefail
BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
source "$BENCH_DIR/../tests/x11/lib.sh"

ROUNDS=${BENCH_ROUNDS:-50}
STARTS=${BENCH_STARTS:-20}
ONESHOTS=${BENCH_ONESHOTS:-20}
IDLE_SECONDS=${BENCH_IDLE_SECONDS:-60}
XBENCH=$REPO_ROOT/build/bench/xbench
QTFLOOR=$REPO_ROOT/build/bench/qtfloor
WORK=$REPO_ROOT/build/bench/linux
rm -rf "$WORK"
mkdir -p "$WORK"
chmod 755 "$WORK"
trap end_all EXIT

ensure_built || { echo "error setup linux: build failed"; exit 1; }
if [ ! -x "$XBENCH" ] || [ "$BENCH_DIR/xbench.cpp" -nt "$XBENCH" ]; then
  mkdir -p "$(dirname "$XBENCH")"
  # shellcheck disable=SC2046
  c++ -std=c++20 -O2 -Wall -Wextra "$BENCH_DIR/xbench.cpp" -o "$XBENCH" \
    $(pkg-config --cflags --libs xcb xcb-keysyms xcb-xtest) ||
    { echo "error setup linux: xbench did not build"; exit 1; }
fi
if [ ! -x "$QTFLOOR" ] || [ "$BENCH_DIR/qtfloor.cpp" -nt "$QTFLOOR" ]; then
  # shellcheck disable=SC2046
  c++ -std=c++20 -O2 -fPIC "$BENCH_DIR/qtfloor.cpp" -o "$QTFLOOR" \
    $(pkg-config --cflags --libs Qt6Widgets) || { echo "error setup linux: qtfloor did not build"; exit 1; }
fi
start_desktop "$WORK" || { echo "error setup linux: the virtual desktop did not start"; exit 1; }

USER_TREE=$WORK/user
new_user_tree "$USER_TREE"
# The user's session as the end-to-end tests set it up, without their logs.
# shellcheck disable=SC2046
in_session() { $(kippwerk_env "$USER_TREE") QT_LOGGING_RULES= "$@"; }

# 1. Start-up, while no other Kippwerk runs: process start to ready report.
log "start-up, $STARTS runs"
in_session "$XBENCH" startup "$STARTS" "$KIPPWERK" 2>>"$WORK/xbench.err"

# The contenders for the rest: Kippwerk with its trace on, and xbindkeys
# running wmctrl, each on its own combination.
: >"$WORK/trace.txt"
exec 7>>"$WORK/trace.txt"
# shellcheck disable=SC2046
$(kippwerk_env "$USER_TREE") QT_LOGGING_RULES= KIPPWERK_TRACE_FD=7 "$KIPPWERK" \
  >>"$USER_TREE/kippwerk.out" 2>>"$USER_TREE/kippwerk.err" &
KW_PID=$!
STARTED_PIDS+=("$KW_PID")
exec 7>&-
wait_for 20 icon_shown || { echo "error setup kippwerk: no tray icon"; exit 1; }
cat >"$WORK/xbindkeysrc" <<'RC'
"wmctrl -r :ACTIVE: -b toggle,above"
  control+alt + y
RC
xbindkeys -n -f "$WORK/xbindkeysrc" >"$WORK/xbindkeys.log" 2>&1 &
XBINDKEYS_PID=$!
STARTED_PIDS+=("$XBINDKEYS_PID")

# 2. Hotkey latency, interleaved.
log "hotkey latency, $ROUNDS presses each"
"$XBENCH" latency "$ROUNDS" kippwerk=t xbindkeys+wmctrl=y floor=@direct \
  >"$WORK/latency.txt" 2>>"$WORK/xbench.err" ||
  echo "error latency all: $(tail -1 "$WORK/xbench.err")"
grep -v '^sample ' "$WORK/latency.txt"
# Kippwerk's presses split in three by its trace, which shares the clock:
# press sent → key taken → request flushed (its own share) → PropertyNotify.
python3 - "$WORK/latency.txt" "$WORK/trace.txt" "$WORK/split" <<'PY'
import sys
samples = [dict(w.split("=") for w in line.split()[2:]) for line in open(sys.argv[1])
           if line.startswith("sample kippwerk ")]
traces = [dict(w.split("=") for w in line.split()[1:]) for line in open(sys.argv[2])]
parts = {"to-key": [], "own-share": [], "to-notify": []}
for sample in samples:
    start, end = float(sample["start"]), float(sample["end"])
    for trace in traces:
        key, sent = int(trace["key"]) / 1e6, int(trace["sent"]) / 1e6
        if start <= key <= sent <= end:
            parts["to-key"].append(key - start)
            parts["own-share"].append(sent - key)
            parts["to-notify"].append(end - sent)
            break
for name, values in parts.items():
    with open(f"{sys.argv[3]}-{name}.txt", "w") as out:
        out.writelines(f"{v:.6f}\n" for v in values)
PY
for part in to-key own-share to-notify; do
  "$XBENCH" stats "kippwerk-$part" <"$WORK/split-$part.txt"
done

# 3. One-shot flips with the running instance there.
log "one-shot flips, $ONESHOTS runs each"
in_session "$XBENCH" oneshot "$ONESHOTS" "kippwerk=$KIPPWERK /KippSetAndTerminate" \
  "wmctrl=wmctrl -r :ACTIVE: -b toggle,above" 2>>"$WORK/xbench.err" ||
  echo "error oneshot all: $(tail -1 "$WORK/xbench.err")"

# 4. Idle cost: all threads' voluntary switches and CPU ticks, no input.
switches() {
  local total=0 n f
  for f in /proc/"$1"/task/*/status; do
    n=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$f" 2>/dev/null)
    total=$((total + ${n:-0}))
  done
  echo "$total"
}
involuntary() {
  local total=0 n f
  for f in /proc/"$1"/task/*/status; do
    n=$(awk '/^nonvoluntary_ctxt_switches/ { print $2 }' "$f" 2>/dev/null)
    total=$((total + ${n:-0}))
  done
  echo "$total"
}
# utime + stime of the whole process, in clock ticks.
ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
threads() { local t=("/proc/$1/task"/*); echo "${#t[@]}"; }

sleep 2 # the last one-shot's sound and repaint die down
declare -A before_sw before_inv before_ticks
for name in kippwerk xbindkeys; do
  pid=$KW_PID
  [ $name = xbindkeys ] && pid=$XBINDKEYS_PID
  before_sw[$name]=$(switches "$pid")
  before_inv[$name]=$(involuntary "$pid")
  before_ticks[$name]=$(ticks "$pid")
done
log "idle, $IDLE_SECONDS s"
sleep "$IDLE_SECONDS"
for name in kippwerk xbindkeys; do
  pid=$KW_PID
  [ $name = xbindkeys ] && pid=$XBINDKEYS_PID
  kill -0 "$pid" 2>/dev/null || { echo "error idle $name: not running"; continue; }
  echo "idle $name seconds=$IDLE_SECONDS voluntary=$(($(switches "$pid") - before_sw[$name]))" \
    "involuntary=$(($(involuntary "$pid") - before_inv[$name]))" \
    "ticks=$(($(ticks "$pid") - before_ticks[$name])) threads=$(threads "$pid")"
  rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
  pss=$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup")
  echo "memory $name rss_kb=$rss pss_kb=$pss"
done
# Where Kippwerk's resident pages lie: anonymous or file-backed, and the
# largest mappings by file.
if kill -0 "$KW_PID" 2>/dev/null; then
  for kind in RssAnon RssFile; do
    echo "rss-part ${kind#Rss} rss_kb=$(awk -v k="$kind:" '$1 == k { print $2 }' "/proc/$KW_PID/status")"
  done
  awk '/^[0-9a-f]+-[0-9a-f]+ / { name = $6 == "" ? "[anon]" : $6; sub(".*/", "", name) }
       /^Rss:/ { rss[name] += $2 } END { for (n in rss) print rss[n], n }' "/proc/$KW_PID/smaps" |
    sort -rn | head -n 6 | awk '{ print "rss-part " $2 " rss_kb=" $1 }'
fi

# The same for the smallest Qt tray program, started only now so that it
# shares no pages with Kippwerk while Kippwerk's PSS is read.
# shellcheck disable=SC2046
$(kippwerk_env "$USER_TREE") QT_LOGGING_RULES= "$QTFLOOR" >"$WORK/qtfloor.log" 2>&1 &
QTFLOOR_PID=$!
STARTED_PIDS+=("$QTFLOOR_PID")
sleep 5 # it docks and settles; its RSS is read once
if kill -0 "$QTFLOOR_PID" 2>/dev/null; then
  echo "memory qtfloor rss_kb=$(awk '/^VmRSS/ { print $2 }' "/proc/$QTFLOOR_PID/status")" \
    "anon_kb=$(awk '/^RssAnon/ { print $2 }' "/proc/$QTFLOOR_PID/status")"
else
  echo "error memory qtfloor: did not start"
fi
