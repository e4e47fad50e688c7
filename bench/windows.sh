#!/usr/bin/env bash
# The Windows half of the benchmark: the size and the imported DLLs of both
# Kippwerk.exe builds, and under Wine the latency from SendInput to the
# changed WS_EX_TOPMOST, a ruled window's time to the topmost band and the
# idle cost with a few hundred rules. Prints "size", "imports", "idle" and
# result lines.
set -uo pipefail
BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
source "$BENCH_DIR/../tests/win32/lib.sh"
trap end_all EXIT

ROUNDS=${BENCH_ROUNDS:-50}
WORK=$REPO_ROOT/build/bench/windows
rm -rf "$WORK"
mkdir -p "$WORK/app"

# The DLLs that every supported Windows has.
SYSTEM_DLLS="kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll comctl32.dll msvcrt.dll"

for preset in windows-x64 windows-x86; do
  build_preset "$preset" || { echo "error size $preset: the build failed"; continue; }
  exe=$REPO_ROOT/build/$preset/Kippwerk.exe
  objdump=x86_64-w64-mingw32-objdump
  [ "$preset" = windows-x86 ] && objdump=i686-w64-mingw32-objdump
  dlls=$($objdump -p "$exe" | awk '/DLL Name:/ { print tolower($3) }' | sort -u | tr '\n' ' ')
  foreign=""
  for dll in $dlls; do
    [[ " $SYSTEM_DLLS " == *" $dll "* ]] || foreign+="$dll,"
  done
  echo "size $preset bytes=$(stat -c %s "$exe")"
  echo "imports $preset dlls=$(tr ' ' ',' <<<"${dlls% }") foreign=${foreign%,}"
done

[ -f "$BUILD/KippwerkBench.exe" ] ||
  { echo "error latency-wine kippwerk: the benchmark program was not built"; exit 1; }
cp "$BUILD/Kippwerk.exe" "$WORK/app/"
start_xvfb || { echo "error latency-wine kippwerk: no virtual X screen"; exit 1; }
make_prefix "$WORK/prefix" || { echo "error latency-wine kippwerk: no Wine prefix"; exit 1; }
WINEPREFIX=$WORK/prefix timeout 300 "$WINE" "$(windows_path "$BUILD/KippwerkBench.exe")" \
  "$(windows_path "$WORK/app/Kippwerk.exe")" "$ROUNDS" 2>"$WORK/bench.err" | tr -d '\r'

# Rules: Kippwerk with a few hundred rules in its settings file, one of them for
# the measuring program itself. Its threads' wake-ups while idle, as the Linux
# side counts them (Wine's GetProcessTimes for another process is no help:
# it gives the caller's own times), then the time from a ruled window's
# creation to its move into the topmost band.
RULES=${BENCH_RULES:-300}
IDLE=${BENCH_IDLE_SECONDS:-10}
mkdir -p "$WORK/rules"
cp "$BUILD/Kippwerk.exe" "$WORK/rules/"
{
  printf '[Immer im Vordergrund]\r\n'
  for i in $(seq 1 $((RULES - 1))); do printf 'Regel%d=Programm%d | *Fenster %d*\r\n' "$i" "$i" "$i"; done
  printf 'Regel%d=KippwerkBench\r\n' "$RULES"
} >"$WORK/rules/Kippwerk.ini"
echo "wine-rules count=$RULES"
# wake_ups PID: the voluntary context switches and the CPU ticks of all the
# process's threads.
wake_ups() {
  local switches ticks
  switches=$(cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }')
  ticks=$(cat /proc/"$1"/task/*/stat 2>/dev/null | awk '{ s += $14 + $15 } END { print s + 0 }')
  echo "$switches $ticks"
}
# Started from the Unix side, the Wine process's command line is the program's path.
WINEPREFIX=$WORK/prefix "$WINE" "$(windows_path "$WORK/rules/Kippwerk.exe")" >/dev/null 2>&1 &
kippwerk_pid() { pgrep -f '^Z:.*rules.Kippwerk\.exe' | head -n 1; }
if wait_for 30 kippwerk_pid >/dev/null; then
  pid=$(kippwerk_pid)
  sleep 5  # the start's own work is over
  read -r switches ticks < <(wake_ups "$pid")
  sleep "$IDLE"
  read -r switches2 ticks2 < <(wake_ups "$pid")
  echo "idle wine-rules voluntary=$((switches2 - switches)) ticks=$((ticks2 - ticks)) seconds=$IDLE"
  kill "$pid"
  wait_for 30 sh -c "! kill -0 $pid 2>/dev/null"
else
  echo "error rule-wine kippwerk: Kippwerk.exe with the rules did not start"
fi
WINEPREFIX=$WORK/prefix timeout 300 "$WINE" "$(windows_path "$BUILD/KippwerkBench.exe")" rules \
  "$(windows_path "$WORK/rules/Kippwerk.exe")" "$ROUNDS" 2>>"$WORK/bench.err" | tr -d '\r'
