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
# the measuring program itself. Its CPU time and its threads' wake-ups while
# idle, then the time from a ruled window's creation to its move into the
# topmost band.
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
# voluntary_switches PID: the sum over the process's threads.
voluntary_switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }'
}
WINEPREFIX=$WORK/prefix timeout 300 "$WINE" "$(windows_path "$BUILD/KippwerkBench.exe")" rules \
  "$(windows_path "$WORK/rules/Kippwerk.exe")" "$ROUNDS" "$IDLE" 2>>"$WORK/bench.err" | tr -d '\r' |
  while IFS= read -r line; do
    case $line in
      idle-begin)
        pid=$(pgrep -f 'rules.Kippwerk\.exe' | head -n 1)
        before=$([ -n "$pid" ] && voluntary_switches "$pid") ;;
      idle-end)
        if [ -n "${pid:-}" ]; then
          echo "idle wine-rules-switches voluntary=$(($(voluntary_switches "$pid") - before)) seconds=$IDLE"
        fi ;;
      *) echo "$line" ;;
    esac
  done
