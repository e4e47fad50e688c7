#!/usr/bin/env bash
# The benchmark, one command: Kippwerk against xbindkeys+wmctrl on a virtual
# desktop, a ruled window's time to be on top under a headless GNOME Shell,
# the Windows program's size and latency under Wine, and a 12 MB
# settings file. Prints one table and writes it to
# bench/results/<date>-<cpu>.md. Figures only: nothing
# here passes or fails on time.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
REPO=$PWD
WORK=$REPO/build/bench
mkdir -p "$WORK" bench/results

scripts/setup-deps.sh || exit 1
{ cmake --preset linux >/dev/null && cmake --build --preset linux --target kippwerk -- -j2 >/dev/null; } ||
  { echo "the Linux program did not build" >&2; exit 1; }

# The machine's load during the run, sampled every 5 s.
cut -d' ' -f1-3 /proc/loadavg >"$WORK/load.txt"
(while sleep 5; do cut -d' ' -f1 /proc/loadavg; done) >>"$WORK/load.txt" &
SAMPLER=$!
trap 'kill "$SAMPLER" 2>/dev/null' EXIT

started=$(date -u '+%Y-%m-%d %H:%M UTC')
stamp=$(date -u +%Y-%m-%d-%H%M)
echo "Linux: start-up, latency, one-shot and 60 s idle ..." >&2
bench/linux.sh >"$WORK/results.txt"
echo "GNOME: a ruled window's time to be on top under the headless Shell ..." >&2
python3 bench/gnome.py >>"$WORK/results.txt"
echo "KWin: a ruled window's time to be kept above, headless ..." >&2
bench/kwin.sh >>"$WORK/results.txt"
echo "Windows: sizes, imports and latency under Wine ..." >&2
bench/windows.sh >>"$WORK/results.txt"
echo "Linux: a 12 MB settings file, and the one-shot's floor ..." >&2
bench/settings.sh >>"$WORK/results.txt"
kill "$SAMPLER" 2>/dev/null
cut -d' ' -f1-3 /proc/loadavg >>"$WORK/load.txt"

cpu=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo)
cpu=${cpu:-$(uname -m)}
slug=$(tr '[:upper:]' '[:lower:]' <<<"$cpu" | sed -E 's/\((r|tm)\)//g; s/[^a-z0-9]+/-/g; s/^-+|-+$//g')
out=bench/results/$stamp-$slug.md
python3 bench/table.py "$WORK/results.txt" "$WORK/load.txt" \
  --started "$started" --cpu "$cpu" --cores "$(nproc)" --kernel "$(uname -r)" \
  --qt "$(pkg-config --modversion Qt6Core 2>/dev/null)" \
  --wine "$( (wine64 --version || /usr/lib/wine/wine64 --version) 2>/dev/null | head -1)" \
  --xbindkeys "$(dpkg-query -W -f='${Version}' xbindkeys 2>/dev/null)" \
  --wmctrl "$(dpkg-query -W -f='${Version}' wmctrl 2>/dev/null)" >"$out"
cat "$out"
echo "written to $out" >&2
