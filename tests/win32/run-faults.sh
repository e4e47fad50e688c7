#!/usr/bin/env bash
# Hostile input and faults for the Windows program under Wine: damaged
# settings files, ten starts at once, a run killed after menu changes, the
# foreground window gone at the press, and the shell killed. One PASS or FAIL
# line per case and a summary line; the exit status is non-zero when any case
# failed.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
trap end_all EXIT
# shellcheck disable=SC2034  # named by summary in lib.sh
SUITE="Windows fault tests"


build_preset windows-x64 || give_up build "the build failed"
[ -f "$BUILD/KippwerkDriver.exe" ] || give_up driver "the driver was not built"
FAULTS=$E2E/faults
mkdir -p "$FAULTS"
start_xvfb || give_up xvfb "no virtual X screen"
make_prefix "$FAULTS/prefix" || give_up wine-prefix "the Wine prefix could not be made"


mkdir -p "$FAULTS/work"
driver "" "$FAULTS/prefix" "$FAULTS/work" faults

# A file that the user running Kippwerk may not read. Root reads everything,
# so that case runs as an unprivileged user with a prefix of its own.
unreadable_file() {
  local user
  if [ "$(id -u)" -ne 0 ]; then
    fail unreadable-file "needs root to set up a file another user may not read"
    return
  fi
  user=$(unprivileged_user) || { fail unreadable-file "no unprivileged user could be made"; return; }
  local home=$FAULTS/user
  rm -rf "$home"
  local dir
  dir=$(case_dir "$home/work" unreadable-file)
  mkdir -p "$dir"
  chown -R "$user" "$home"
  printf '[General]\r\nSound=0\r\nAktiv=0\r\nAutostart=1\r\n' >"$dir/Kippwerk.ini"
  chown root:root "$dir/Kippwerk.ini"
  chmod 600 "$dir/Kippwerk.ini"
  cp -p "$dir/Kippwerk.ini" "$home/expected.ini"
  if ! make_prefix "$home/prefix" "$user"; then
    fail unreadable-file "the unprivileged user's Wine prefix could not be made"
    return
  fi
  local before=$FAILURES
  driver "$user" "$home/prefix" "$home/work" unreadable-file
  if [ "$FAILURES" -eq "$before" ] && ! cmp -s "$dir/Kippwerk.ini" "$home/expected.ini"; then
    fail unreadable-file-unchanged "the bytes of the unreadable Kippwerk.ini changed"
  fi
}
unreadable_file

# Last: it kills the shell of the desktop that every case here shares.
driver "" "$FAULTS/prefix" "$FAULTS/work" tray-host-killed

summary
