#!/usr/bin/env bash
# The one test command: installs what is needed, runs the linters, builds the
# Linux program and both Windows programs with warnings as errors, and runs
# every test: on this machine's Debian and, for the KWin and GNOME suites, in a
# Debian 13 root (made once, kept in /var/cache/kippwerk-roots). Says how long
# each stage took.
set -euo pipefail
cd "$(dirname "$0")/.."

took=()
stage() {  # NAME COMMAND...
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@"
  took+=("$(printf '%5d s  %s' $((SECONDS - start)) "$name")")
}

linux_build() {
  cmake --preset linux -DKIPPWERK_WERROR=ON >/dev/null
  cmake --build --preset linux
  ctest --preset linux
  # Permissions do not stop root: run the file tests once more as a user they stop.
  if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
    echo "== unit tests as an unprivileged user"
    local unprivileged
    unprivileged=$(mktemp -d)
    cp build/linux/tests/unit/kippwerk_unit_tests "$unprivileged/"
    chmod 755 "$unprivileged" "$unprivileged/kippwerk_unit_tests"
    (cd "$unprivileged" && runuser -u nobody -- ./kippwerk_unit_tests --gtest_brief=1)
    rm -rf "$unprivileged"
  fi
}

asan_build() {
  cmake --preset linux-asan -DKIPPWERK_WERROR=ON >/dev/null
  cmake --build --preset linux-asan
  ctest --preset linux-asan
}

windows_builds() {
  for preset in windows-x64 windows-x86; do
    cmake --preset "$preset" -DKIPPWERK_WERROR=ON >/dev/null
    cmake --build --preset "$preset"
  done
  echo "== Windows programs: only DLLs that Windows ships"
  pytest-3 -q -p no:cacheprovider tests/win32/test_imports.py
}

wine_tests() {
  tests/win32/run-e2e.sh
  tests/win32/run-faults.sh
}

stage "set-up: Debian packages" scripts/setup-deps.sh
stage "linters: clang-format, shellcheck, flake8, eslint" scripts/lint.sh
# Made first: it downloads while nothing else needs the network.
stage "Debian 13 (trixie) root for the newer desktops" scripts/desktops/root.sh make trixie
stage "Linux build and unit tests" linux_build
stage "unit tests under AddressSanitizer and UndefinedBehaviorSanitizer" asan_build
stage "fuzzing, one minute" scripts/fuzz.sh
stage "Windows builds" windows_builds
stage "Windows program under Wine" wine_tests
stage "Linux program on a virtual X desktop" tests/x11/run-e2e.sh
stage "Linux program in a headless Plasma Wayland session (KWin 5.27)" tests/kwin/run-e2e.sh
stage "GNOME Shell extension in a headless GNOME Shell on Wayland (GNOME 43)" tests/gnome/run-e2e.sh
stage "Linux program under AddressSanitizer and UndefinedBehaviorSanitizer: end to end and faults" \
  env KIPPWERK_BIN=build/linux-asan/kippwerk tests/x11/run-e2e.sh --suite all
# The unit tests passed above: the Debian 12 build need not build and run them
# again. The Debian 13 package is built with its unit tests, in its root.
stage "packages: build them" env DEB_BUILD_OPTIONS=nocheck scripts/package.sh
stage "packages: install, check and remove them (Debian 13: KWin 6 and GNOME 48 suites)" \
  scripts/check-packages.sh

echo "== how long each stage took"
printf '%s\n' "${took[@]}"
echo "== all tests passed"
