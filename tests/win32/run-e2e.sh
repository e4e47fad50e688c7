#!/usr/bin/env bash
# End-to-end tests of the Windows program: both builds' import tables, then
# Kippwerk.exe (64-bit) under Wine on a virtual X screen, driven by
# KippwerkDriver.exe, which presses keys, clicks the tray icon and reads the
# settings file, the registry and the shell. One PASS or FAIL line per case
# and a summary line; the exit status is non-zero when any case failed.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
trap end_all EXIT
SUITE="Windows end-to-end tests"


# The DLLs that every supported Windows has.
SYSTEM_DLLS="kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll comctl32.dll msvcrt.dll"

for preset in windows-x64 windows-x86; do
  if ! build_preset "$preset"; then
    fail "build-$preset" "the build failed"
    continue
  fi
  pass "build-$preset"
  objdump=x86_64-w64-mingw32-objdump
  [ "$preset" = windows-x86 ] && objdump=i686-w64-mingw32-objdump
  dlls=$($objdump -p "$REPO_ROOT/build/$preset/Kippwerk.exe" | awk '/DLL Name:/ {print tolower($3)}')
  foreign=""
  for dll in $dlls; do
    [[ " $SYSTEM_DLLS " == *" $dll "* ]] || foreign+=" $dll"
  done
  if [ -z "$dlls" ]; then
    fail "imports-$preset" "no import table found"
  elif [ -n "$foreign" ]; then
    fail "imports-$preset" "imports DLLs that Windows does not ship:$foreign"
  else
    pass "imports-$preset"
  fi
done
[ -f "$BUILD/KippwerkDriver.exe" ] || give_up driver "the driver was not built"

mkdir -p "$E2E"
start_xvfb || give_up xvfb "no virtual X screen"
make_prefix "$E2E/prefix" || give_up wine-prefix "the Wine prefix could not be made"


# The suite's cases, as the user running the tests.
mkdir -p "$E2E/work"
driver "" "$E2E/prefix" "$E2E/work" e2e

# A read-only file runs as an unprivileged user with a prefix of its own:
# Wine run by root writes through it.
if [ "$(id -u)" -eq 0 ]; then
  if TEST_USER=$(unprivileged_user); then
    rm -rf "$E2E/user"
    mkdir -p "$E2E/user/work"
    chown -R "$TEST_USER" "$E2E/user"
    if make_prefix "$E2E/user/prefix" "$TEST_USER"; then
      driver "$TEST_USER" "$E2E/user/prefix" "$E2E/user/work" read-only-file
    else
      fail read-only-file "the unprivileged user's Wine prefix could not be made"
    fi
  else
    fail read-only-file "no unprivileged user could be made"
  fi
else
  driver "" "$E2E/prefix" "$E2E/work" read-only-file
fi

summary
