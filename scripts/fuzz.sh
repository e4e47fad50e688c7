#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for the given number of seconds (default 12, one minute in all).
# Findings are written to build/fuzz/ and end the run with a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-12}

cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKIPPWERK_PROGRAM=OFF -DKIPPWERK_TESTS=OFF -DKIPPWERK_FUZZ=ON -DKIPPWERK_WERROR=ON >/dev/null
cmake --build build/fuzz

for target in IniDocument IniInteger CommandLine HotKeySetting DesktopEntry; do
  corpus=build/fuzz/corpus/$target
  mkdir -p "$corpus"
  log=build/fuzz/$target.log
  if ! build/fuzz/tests/fuzz/fuzz_$target -max_total_time="$seconds" -max_len=4096 \
      -artifact_prefix=build/fuzz/$target- "$corpus" "tests/fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 30 "$log"
    echo "FAIL fuzz $target (see $log)"
    exit 1
  fi
  echo "PASS fuzz $target: $(grep -o 'Done [0-9]* runs' "$log")"
done
