#!/usr/bin/env bash
# End-to-end tests of the Windows program: both builds, then
# Kippwerk.exe (64-bit) under Wine on a virtual X screen, driven by
# KippwerkDriver.exe, which presses keys, clicks the tray icon and reads the
# settings file, the registry and the shell. One PASS or FAIL line per case
# and a summary line; the exit status is non-zero when any case failed.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
trap end_all EXIT
# shellcheck disable=SC2034  # named by summary in lib.sh
SUITE="Windows end-to-end tests"


# Both builds must be there (their import tables are checked by test_imports.py).
for preset in windows-x64 windows-x86; do
  if build_preset "$preset"; then pass "build-$preset"; else fail "build-$preset" "the build failed"; fi
done
[ -f "$BUILD/KippwerkDriver.exe" ] || give_up driver "the driver was not built"

mkdir -p "$E2E"
start_xvfb || give_up xvfb "no virtual X screen"
make_prefix "$E2E/prefix" || give_up wine-prefix "the Wine prefix could not be made"


# The suite's cases, as the user running the tests.
mkdir -p "$E2E/work"
driver "" "$E2E/prefix" "$E2E/work" e2e

# A program path of more than 300 characters. Wine's CreateProcess takes none
# beyond MAX_PATH, but Wine started from the Unix side does: the program is
# started here and the driver takes it over.
long_exe_path() {
  local dir program
  dir=$(case_dir "$E2E/work" long-exe-path)
  rm -rf "$dir"
  dir+=$(printf '/a-folder-with-a-rather-long-name%.0s' 1 2 3 4 5 6 7 8)
  mkdir -p "$dir"
  cp "$BUILD/Kippwerk.exe" "$dir/"
  printf '[Other]\r\nKeep=this\r\n[General]\r\nSound=1\r\nAktiv=0\r\nAutostart=0\r\n' \
    >"$dir/Kippwerk.ini"
  as_user "$E2E/prefix" "" "$WINE" "$dir/Kippwerk.exe" >/dev/null 2>&1 &
  program=$!
  driver "" "$E2E/prefix" "$E2E/work" long-exe-path
  # The driver ends the program when the case fails half-way.
  timeout 60 tail --pid="$program" -f /dev/null || kill "$program" 2>/dev/null
}
long_exe_path

# read_only_folder WORKDIR NAME [INI-TEXT]: a case directory holding the
# program (and a Kippwerk.ini when given) that nobody but root may write.
read_only_folder() {
  local dir
  dir=$(case_dir "$1" "$2")
  [ -d "$dir" ] && chmod -R u+w "$dir"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$BUILD/Kippwerk.exe" "$dir/"
  [ $# -ge 3 ] && printf '%s' "$3" >"$dir/Kippwerk.ini"
  chmod -R a-w "$dir"
}

# A read-only file and read-only program folders run as an unprivileged
# user with a prefix of its own: Wine run by root writes through both.
USER_CASES=(read-only-file exe-folder-read-only exe-folder-read-only-with-file
  exe-folder-read-only-file-writable long-settings-path)
TEST_USER=""
USER_WORK=$E2E/work
if [ "$(id -u)" -eq 0 ]; then
  USER_WORK=$E2E/user/work
  if TEST_USER=$(unprivileged_user); then
    rm -rf "$E2E/user"
    mkdir -p "$(case_dir "$USER_WORK" "")"
    chown -R "$TEST_USER" "$E2E/user"
  fi
fi
read_only_folder "$USER_WORK" exe-folder-read-only
read_only_folder "$USER_WORK" long-settings-path
read_only_folder "$USER_WORK" exe-folder-read-only-with-file \
  $'[General]\r\nSound=1\r\nAktiv=0\r\nAutostart=0\r\n'
read_only_folder "$USER_WORK" exe-folder-read-only-file-writable \
  $'[General]\r\nSound=1\r\nAktiv=0\r\nAutostart=0\r\n'
chmod a+w "$(case_dir "$USER_WORK" exe-folder-read-only-file-writable)/Kippwerk.ini"
if [ "$(id -u)" -ne 0 ]; then
  driver "" "$E2E/prefix" "$USER_WORK" "${USER_CASES[@]}"
elif [ -z "$TEST_USER" ]; then
  for name in "${USER_CASES[@]}"; do fail "$name" "no unprivileged user could be made"; done
elif make_prefix "$E2E/user/prefix" "$TEST_USER"; then
  driver "$TEST_USER" "$E2E/user/prefix" "$USER_WORK" "${USER_CASES[@]}"
else
  for name in "${USER_CASES[@]}"; do
    fail "$name" "the unprivileged user's Wine prefix could not be made"
  done
fi
for name in exe-folder-read-only exe-folder-read-only-with-file exe-folder-read-only-file-writable \
  long-settings-path; do
  chmod -R u+w "$(case_dir "$USER_WORK" "$name")"
done

summary
