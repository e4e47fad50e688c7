#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs them.
#   scripts/fuzz.sh          the test command's run: a fixed seed and a fixed number
#                            of inputs per target from the seed corpus (about a minute
#                            in all), so that it gives the same result every time
#   scripts/fuzz.sh SECONDS  a long run: each target for SECONDS, growing the corpus
#                            kept in build/fuzz/corpus/
# Findings are written to build/fuzz/ and end the run with a failure.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKIPPWERK_PROGRAM=OFF -DKIPPWERK_TESTS=OFF -DKIPPWERK_FUZZ=ON -DKIPPWERK_WERROR=ON >/dev/null
cmake --build build/fuzz

# Inputs per target for the fixed run, about ten seconds each on a quiet machine.
declare -A runs=([IniDocument]=100000 [IniInteger]=2000000 [CommandLine]=500000
                 [HotKeySetting]=250000 [DesktopEntry]=600000)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

total=0
for target in IniDocument IniInteger CommandLine HotKeySetting DesktopEntry; do
  log=build/fuzz/$target.log
  if [ $# -eq 0 ]; then
    corpus=$scratch/$target
    limits=(-seed=1 -runs="${runs[$target]}")
  else
    corpus=build/fuzz/corpus/$target
    limits=(-max_total_time="$1")
  fi
  mkdir -p "$corpus"
  if ! build/fuzz/tests/fuzz/fuzz_$target "${limits[@]}" -max_len=4096 \
      -artifact_prefix=build/fuzz/$target- "$corpus" "tests/fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 30 "$log"
    echo "FAIL fuzz $target (see $log)"
    exit 1
  fi
  done_runs=$(grep -o 'Done [0-9]* runs' "$log" | grep -o '[0-9]*')
  total=$((total + done_runs))
  echo "PASS fuzz $target: $done_runs inputs"
done
echo "fuzzing: $total inputs in all"
