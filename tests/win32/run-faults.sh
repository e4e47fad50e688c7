#!/usr/bin/env bash
# Hostile input and faults for the Windows program under Wine: damaged
# settings files, ten starts at once, a run killed after menu changes, the
# foreground window gone at the press, and the shell killed. One PASS or FAIL
# line per case; the exit status is non-zero when any case failed.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
trap end_all EXIT


DAMAGED_FILES="empty-file binary-garbage nul-inside-a-value ten-megabyte-file one-megabyte-line
  one-megabyte-value no-newline-at-the-end crlf-and-lf-mixed utf-8-byte-order-mark
  utf-16le-byte-order-mark section-twice key-twice settings-path-is-a-directory"
RACES="ten-starts-at-once ending-start-leaves-the-hotkey killed-after-menu-changes
  foreground-closes-at-press"

build_preset windows-x64 || { echo "FAIL the build failed"; exit 1; }
[ -f "$BUILD/KippwerkDriver.exe" ] || { echo "FAIL the driver was not built"; exit 1; }
FAULTS=$E2E/faults
mkdir -p "$FAULTS"
start_xvfb || { echo "FAIL no virtual X screen"; exit 1; }
make_prefix "$FAULTS/prefix" || { echo "FAIL the Wine prefix could not be made"; exit 1; }


mkdir -p "$FAULTS/work"
# shellcheck disable=SC2086  # the lists are split into case names
driver "" "$FAULTS/prefix" "$FAULTS/work" $DAMAGED_FILES
# shellcheck disable=SC2086
driver "" "$FAULTS/prefix" "$FAULTS/work" $RACES

# A file that the user running Kippwerk may not read. Root reads everything,
# so that case runs as an unprivileged user with a prefix of its own.
unreadable_file() {
  local user=kippwerk-e2e
  if [ "$(id -u)" -ne 0 ]; then
    echo "FAIL unreadable-file: needs root to set up a file another user may not read"
    FAILURES=$((FAILURES + 1))
    return
  fi
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
  local home=$FAULTS/user
  rm -rf "$home"
  # The case's directory as the driver names it (the work directory's
  # subdirectory "Prüfung Ω").
  local dir
  dir="$home/work/Pr$(printf '\xc3\xbc')fung $(printf '\xce\xa9')/unreadable-file"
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
  if [ $FAILURES -eq "$before" ] && ! cmp -s "$dir/Kippwerk.ini" "$home/expected.ini"; then
    fail unreadable-file-unchanged "the bytes of the unreadable Kippwerk.ini changed"
  fi
}
unreadable_file

# Last: it kills the shell of the desktop that every case here shares.
driver "" "$FAULTS/prefix" "$FAULTS/work" tray-host-killed

if [ $FAILURES -eq 0 ]; then
  echo "All Windows fault tests passed."
else
  echo "$FAILURES Windows fault test(s) failed."
fi
[ $FAILURES -eq 0 ]
