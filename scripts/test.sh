#!/usr/bin/env bash
# The one test command: installs what is needed, builds the Linux program and
# both Windows programs with warnings as errors, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-deps.sh

echo "== Linux build and unit tests"
cmake --preset linux -DKIPPWERK_WERROR=ON >/dev/null
cmake --build --preset linux
ctest --preset linux

# Permissions do not stop root: run the file tests once more as a user they stop.
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
  echo "== unit tests as an unprivileged user"
  unprivileged=$(mktemp -d)
  cp build/linux/tests/unit/kippwerk_unit_tests "$unprivileged/"
  chmod 755 "$unprivileged" "$unprivileged/kippwerk_unit_tests"
  (cd "$unprivileged" && runuser -u nobody -- ./kippwerk_unit_tests --gtest_brief=1)
  rm -rf "$unprivileged"
fi

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset linux-asan -DKIPPWERK_WERROR=ON >/dev/null
cmake --build --preset linux-asan
ctest --preset linux-asan

echo "== fuzzing, one minute"
scripts/fuzz.sh

echo "== Windows builds"
for preset in windows-x64 windows-x86; do
  cmake --preset "$preset" -DKIPPWERK_WERROR=ON >/dev/null
  cmake --build --preset "$preset"
done

echo "== Windows programs: only DLLs that Windows ships"
pytest-3 -q -p no:cacheprovider tests/win32/test_imports.py

echo "== Windows program under Wine"
tests/win32/run-e2e.sh
tests/win32/run-faults.sh

echo "== Linux program on a virtual X desktop"
tests/x11/run-e2e.sh

echo "== Linux program in a headless Plasma Wayland session"
tests/kwin/run-e2e.sh

echo "== GNOME Shell extension in a headless GNOME Shell on Wayland"
tests/gnome/run-e2e.sh

echo "== Linux program under AddressSanitizer and UndefinedBehaviorSanitizer: end to end and faults"
KIPPWERK_BIN=build/linux-asan/kippwerk tests/x11/run-e2e.sh --suite all

echo "== packages: build them, then install, check and remove them"
# The unit tests passed above: the Debian build need not build and run them again.
DEB_BUILD_OPTIONS=nocheck scripts/package.sh
scripts/check-packages.sh

echo "== all tests passed"
