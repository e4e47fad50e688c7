#!/usr/bin/env bash
# The Windows half of the benchmark: the size and the imported DLLs of both
# Kippwerk.exe builds, and under Wine the latency from SendInput to the
# changed WS_EX_TOPMOST. Prints "size", "imports" and result lines.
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
