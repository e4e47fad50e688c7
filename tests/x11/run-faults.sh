#!/usr/bin/env bash
# Faults and hostile input for the Linux program on the virtual X desktop of
# lib.sh: damaged settings files, races of starts, kills during a write, a
# tray host killed, the X server gone, a window that goes while the hotkey is
# pressed, and a Valgrind run. KIPPWERK_BIN picks the build under test (the
# sanitizer build, say); every case fails on a sanitizer report.
set -uo pipefail
source "$(dirname "$0")/lib.sh"

WORK=$REPO_ROOT/build/x11-faults
FILES="python3 $X11_TESTS_DIR/damaged_files.py"
# Valgrind cannot run a sanitizer build: it takes the plain one.
VALGRIND_KIPPWERK=${VALGRIND_KIPPWERK:-$REPO_ROOT/build/linux/kippwerk}
rm -rf "$WORK"
mkdir -p "$WORK/screenshots"
chmod 755 "$WORK"
trap end_all EXIT

ensure_built || { echo "FAIL: build"; exit 1; }
[ -x "$VALGRIND_KIPPWERK" ] || { echo "FAIL: $VALGRIND_KIPPWERK missing"; exit 1; }
start_desktop "$WORK" || { echo "FAIL: virtual desktop did not start"; exit 1; }

NOTES=()
note() { NOTES+=("${CASE_NAME:-}: $*"); }

CASE="" CASE_NAME=""
new_case() {
  CASE=$WORK/$1
  new_user_tree "$CASE"
}
INI() { echo "$CASE/config/Kippwerk.ini"; }
start() {
  start_kippwerk "$CASE"
  wait_for 40 icon_shown || fail "tray icon did not appear"
}
exit_through_menu() {
  choose_menu_item "$MENU_EXIT" || { fail "the menu did not open or close for the exit"; return 1; }
  wait_kippwerk_exit 30 || { fail "Kippwerk did not end after \"Kippwerk beenden\""; return 1; }
  [ "$KW_STATUS" -eq 0 ] || fail "exit code $KW_STATUS after the exit item"
}
exit_by_signal() {
  kill -TERM "$KW_PID"
  wait_kippwerk_exit 30 || { fail "Kippwerk did not end on SIGTERM"; return 1; }
  [ "$KW_STATUS" -eq 0 ] || fail "exit code $KW_STATUS after SIGTERM"
}
press() { xdotool key ctrl+alt+t; }

# The menu lines for Sound, Aktiv and Autostart as loaded.
menu_for() {
  local sound=$1 aktiv=$2 mode=$3 m=("( )" "( )" "( )")
  m[mode]="(*)"
  printf '%s\n' "$( ((aktiv)) && echo "[x]" || echo "[ ]") Aktiv" \
    "$( ((sound)) && echo "[x]" || echo "[ ]") Sound" "---" \
    "${m[0]} Kein Autostart" "${m[1]} Autostart für aktuellen Benutzer" \
    "${m[2]} Autostart für alle Benutzer" "---" "    Kippwerk beenden"
}
menu_shows() { diff <(menu_for "$@") <(last_menu "$CASE") >"$CASE/menu.diff"; }

no_litter() {
  local left
  left=$(find "$CASE/config" -maxdepth 1 -name '.Kippwerk.ini.tmp-*' | head -3)
  [ -z "$left" ] || fail "temporary files left behind: $left"
}

# As root no permission stops a read or a write, so those cases run as nobody.
RUN_AS=""
if [ "$(id -u)" -eq 0 ]; then
  id nobody >/dev/null 2>&1 || useradd --system --no-create-home nobody
  RUN_AS=nobody
fi
as_user() { if [ -n "$RUN_AS" ]; then chown -R "$RUN_AS" "$@"; fi; }

# --- damaged settings files -----------------------------------------------

# One run per row: the start shows what the file gives, one click on "Sound",
# an exit (the exit item and SIGTERM by turns), and then the file must hold
# the expected bytes exactly.
case_damaged_files() {
  local row n=0 sound aktiv mode
  for row in $($FILES names); do
    new_case "damaged-$row"
    $FILES make "$row" "$(INI)"
    read -r sound aktiv mode < <($FILES shown "$row")
    start || { FAILURE="$row: $FAILURE" && return 1; }
    choose_menu_item "$MENU_SOUND" || { fail "$row: menu"; return 1; }
    menu_shows "$sound" "$aktiv" "$mode" ||
      { fail "$row: the menu at start was not Sound=$sound Aktiv=$aktiv Autostart=$mode: $(grep '^[<>]' "$CASE/menu.diff" | tr '\n' ' ')"; return 1; }
    if ((n++ % 2 == 0)); then exit_through_menu; else exit_by_signal; fi ||
      { FAILURE="$row: $FAILURE" && return 1; }
    $FILES check "$row" "$(INI)" >"$CASE/check.txt" ||
      { fail "$row: $(cat "$CASE/check.txt")"; return 1; }
    no_litter || return 1
  done
}

case_file_is_a_directory() {
  new_case directory
  mkdir "$(INI)"
  echo keep >"$(INI)/inside"
  start || return 1
  choose_menu_item "$MENU_SOUND" || { fail "menu"; return 1; }
  check "defaults shown" menu_shows 1 1 0 || return 1
  exit_through_menu || return 1
  check "the directory is still there with its content" \
    test -d "$(INI)" -a "$(ls -A "$(INI)")" = inside -a "$(cat "$(INI)/inside")" = keep || return 1
  no_litter
}

case_dangling_symbolic_link() {
  new_case dangling-link
  ln -s ../elsewhere/real.ini "$(INI)"
  start || return 1
  choose_menu_item "$MENU_SOUND" || { fail "menu"; return 1; }
  check "defaults shown" menu_shows 1 1 0 || return 1
  exit_by_signal || return 1
  check "the link is still a link" test -L "$(INI)" || return 1
  check "the file it names was written" \
    test "$(cat "$CASE/elsewhere/real.ini")" = "$(printf '[General]\nSound=0\nAktiv=1\nAutostart=0')" ||
    return 1
  # And a link that leads to a file: the file changes, the link stays.
  start || return 1
  choose_menu_item "$MENU_SOUND" || { fail "menu"; return 1; }
  check "the next start reads through the link" menu_shows 0 1 0 || return 1
  exit_through_menu || return 1
  check "the link is still a link" test -L "$(INI)" || return 1
  check "the file it names was written again" \
    test "$(cat "$CASE/elsewhere/real.ini")" = "$(printf '[General]\nSound=1\nAktiv=1\nAutostart=0')"
}

# Write-only: the program could write the file but cannot read it, so it must
# not replace what it could not read.
case_no_right_to_read() {
  new_case unreadable
  printf '[General]\nSound=0\nAktiv=0\nAutostart=1\n[Other]\nA=1\n' >"$(INI)"
  cp "$(INI)" "$CASE/before.ini"
  as_user "$CASE"
  chmod 200 "$(INI)"
  KW_RUN_AS=$RUN_AS start || return 1
  choose_menu_item "$MENU_SOUND" || { fail "menu"; return 1; }
  check "defaults shown for a file that cannot be read" menu_shows 1 1 0 || return 1
  # runuser stands between this script and the program: the menu ends it.
  exit_through_menu || return 1
  check "the file is unchanged" cmp -s "$(INI)" "$CASE/before.ini" || return 1
  check "and still write-only" test "$(stat -c %a "$(INI)")" = 200 || return 1
  no_litter
}

# --- races and crashes ----------------------------------------------------

# Ten starts let go at the same moment: exactly one runs on, the others end
# with 0 and write nothing.
case_ten_starts_at_once() {
  new_case ten-starts
  local go=$CASE/go pids=() i
  for i in $(seq 10); do
    # shellcheck disable=SC2046,SC2016
    $(kippwerk_env "$CASE") sh -c 'echo >>"$0.waiting"; while [ ! -e "$0" ]; do sleep 0.01; done
      exec "$@"' "$go" "$KIPPWERK" >>"$CASE/kippwerk.out" 2>>"$CASE/kippwerk.err" &
    pids+=("$!")
    STARTED_PIDS+=("$!")
  done
  check "all ten wait for the signal" wait_for 30 sh -c "[ \$(wc -l <'$go.waiting') -eq 10 ]" || return 1
  : >"$go"
  local ended=0 running=() statuses=""
  count_ended() {
    ended=0 running=()
    for pid in "${pids[@]}"; do if process_gone "$pid"; then ended=$((ended + 1)); else running+=("$pid"); fi; done
    ((ended >= 9))
  }
  check "nine of the ten ended" wait_for 120 count_ended || { FAILURE="$FAILURE ($ended ended)"; return 1; }
  check "one runs on and shows its icon" wait_for 40 icon_shown || return 1
  sleep 2 # a second survivor would have had time to end or to show itself
  count_ended
  check "exactly one runs (${#running[@]} running)" test "${#running[@]}" -eq 1 || return 1
  for pid in "${pids[@]}"; do
    [ "$pid" = "${running[0]}" ] && continue
    wait "$pid"
    statuses+=" $?"
  done
  check "the nine exited with 0 (exit codes:$statuses)" test "$(tr -d ' 0' <<<"$statuses")" = "" ||
    return 1
  check "none of them wrote the settings file" test ! -e "$(INI)" || return 1
  KW_PID=${running[0]}
  exit_through_menu || return 1
  check "the one that ran wrote it" test -e "$(INI)"
}

# Menu changes, then kill -9: the file stays as the last orderly exit left it,
# and the next start shows and applies those settings.
case_kill_after_menu_changes() {
  new_case kill-9
  start || return 1
  exit_through_menu || return 1
  cp "$(INI)" "$CASE/orderly.ini"
  start || return 1
  choose_menu_item "$MENU_SOUND" || { fail "menu"; return 1; }
  choose_menu_item "$MENU_AKTIV" || { fail "menu"; return 1; }
  choose_menu_item "$MENU_AUTOSTART_USER" || { fail "menu"; return 1; }
  check "the autostart entry was made at once" wait_for 10 test -e "$CASE/config/autostart/Kippwerk.desktop" ||
    return 1
  kill -KILL "$KW_PID"
  wait_kippwerk_exit 15 || { fail "kill -9 did not end it"; return 1; }
  check "the file is byte for byte that of the orderly exit" cmp -s "$(INI)" "$CASE/orderly.ini" || return 1
  start || return 1
  open_menu || { fail "menu"; return 1; }
  check "the next start shows the settings of the orderly exit" menu_shows 1 1 0 || return 1
  xdotool key Escape
  wait_for 10 menu_closed
  check "and brought autostart back in line with them" \
    wait_for 10 test ! -e "$CASE/config/autostart/Kippwerk.desktop" || return 1
  exit_through_menu
}

# SIGTERM starts the save of a big file and kill -9 follows: in half of the
# rounds at a random moment within the time a save takes, in the other half
# the moment the editor's temporary file appears, so inside the writing of
# the new file. The file must always be complete: the one from before, or the
# one after one, two or all three of the saving's writes.
case_kill_during_write() {
  new_case kill-during-write
  local ready=$CASE/ready
  start_ready() {
    $FILES race-old "$(INI)"
    : >"$ready"
    exec 9>>"$ready"
    KIPPWERK_READY_FD=9 start_kippwerk "$CASE"
    exec 9>&-
    wait_for 40 grep -q ready "$ready" || { fail "no ready report"; return 1; }
  }
  # How long an undisturbed save takes here.
  start_ready || return 1
  local t0 t1 window
  t0=$(date +%s%N)
  exit_by_signal || return 1
  t1=$(date +%s%N)
  window=$(((t1 - t0) / 1000000))
  check "an undisturbed save writes the new state" test "$($FILES kill-states "$(INI)")" = new || return 1
  local i state inside=0 torn=0 missed=0 counts="" iterations=${KILL_ITERATIONS:-20}
  declare -A seen=()
  for ((i = 0; i < iterations; i++)); do
    start_ready || return 1
    if ((i % 2 == 0)); then
      local delay=$((RANDOM % (window + 1)))
      kill -TERM "$KW_PID"
      sleep "$((delay / 1000)).$(printf '%03d' $((delay % 1000)))"
      kill -KILL "$KW_PID" 2>/dev/null
    else
      $FILES kill-on-write "$CASE/config" "$KW_PID" $((RANDOM % 2000)) >"$CASE/at-kill" \
        2>"$CASE/watching" &
      local killer=$!
      wait_for 10 grep -q watching "$CASE/watching" || { fail "round $i: watcher"; return 1; }
      kill -TERM "$KW_PID"
      wait "$killer" || { fail "round $i: $(cat "$CASE/at-kill")"; return 1; }
      grep -q missed "$CASE/at-kill" && missed=$((missed + 1))
    fi
    wait_kippwerk_exit 30 || { fail "round $i: did not end"; return 1; }
    state=$($FILES kill-states "$(INI)") || torn=$((torn + 1))
    seen[$state]=$((${seen[$state]:-0} + 1))
    if [ -n "$(find "$CASE/config" -maxdepth 1 -name '.Kippwerk.ini.tmp-*')" ]; then
      inside=$((inside + 1))
      rm -f "$CASE"/config/.Kippwerk.ini.tmp-*
    fi
  done
  for state in "${!seen[@]}"; do counts+=" $state=${seen[$state]}"; done
  note "a save takes ${window} ms here; $iterations kills:$counts;" \
    "$inside inside the writing of the new file (its temporary file was left behind);" \
    "$missed times the watcher missed the writes"
  check "never a torn file ($torn torn)" test "$torn" -eq 0 || return 1
  check "some kills landed inside a write ($inside)" test "$inside" -gt 0
}

# The tray host dies hard and comes back: the icon returns and still works.
case_tray_host_killed() {
  new_case tray-kill-9
  start || return 1
  kill -KILL "$TINT2_PID"
  wait "$TINT2_PID" 2>/dev/null
  TINT2_PID=""
  check "the tray is gone" wait_for 10 tray_not_owned || return 1
  check "the icon went with it" wait_for 10 icon_gone || return 1
  check "Kippwerk runs on" kill -0 "$KW_PID" || return 1
  start_tray_host "$WORK" || { fail "tray host did not start again"; return 1; }
  check "the icon is back" wait_for 30 icon_shown || return 1
  screenshot "$WORK/screenshots/tray-host-back.png"
  choose_menu_item "$MENU_SOUND" || { fail "the menu of the returned icon"; return 1; }
  exit_through_menu || return 1
  check "the click through the returned icon was saved" grep -qx 'Sound=0' "$(INI)"
}

# The program's X server ends while it runs: the program must end by itself.
case_x_server_goes_away() {
  new_case x-server-gone
  local display own_display=$DISPLAY xvfb tray ready=$CASE/ready
  display=$(free_display) || { fail "no free display"; return 1; }
  Xvfb "$display" -screen 0 800x600x24 -ac -nolisten tcp >"$CASE/xvfb.log" 2>&1 &
  xvfb=$!
  STARTED_PIDS+=("$xvfb")
  check "second X server" wait_for 20 xdpyinfo -display "$display" >/dev/null 2>&1 || return 1
  DISPLAY=$display tint2 -c "$WORK/tint2rc" >"$CASE/tint2.log" 2>&1 &
  tray=$!
  STARTED_PIDS+=("$tray")
  printf '[General]\nSound=1\nAktiv=1\nAutostart=0\n' >"$(INI)"
  cp "$(INI)" "$CASE/before.ini"
  exec 9>>"$ready"
  DISPLAY=$display KIPPWERK_READY_FD=9 start_kippwerk "$CASE"
  exec 9>&-
  DISPLAY=$own_display
  check "Kippwerk ready on the second server" wait_for 40 grep -q ready "$ready" || return 1
  kill -KILL "$xvfb"
  wait "$xvfb" 2>/dev/null
  local t0=$SECONDS
  wait_kippwerk_exit 30 || { fail "Kippwerk still runs 30 s after its X server ended"; return 1; }
  note "ended $((SECONDS - t0)) s after the X server, exit code $KW_STATUS:" \
    "$(grep -v '^kippwerk\.' "$CASE/kippwerk.err" | head -1)"
  check "the settings file is left as it was" cmp -s "$(INI)" "$CASE/before.ini" || return 1
  # Nothing but an ordinary exit code: no signal, no sanitizer abort.
  check "exit code $KW_STATUS is an ordinary end" test "$KW_STATUS" -le 1
}

# The active window is destroyed at the moment of the press, again and again.
case_window_closes_during_press() {
  new_case window-goes
  start || return 1
  local i window_pid
  for i in $(seq 20); do
    open_test_window "Fenster weg $i" || { fail "test window $i"; return 1; }
    window_pid=${STARTED_PIDS[-1]}
    press &
    local presser=$!
    sleep "0.0$((RANDOM % 6))"
    kill -KILL "$window_pid"
    wait "$presser"
    wait "$window_pid" 2>/dev/null
    kill -0 "$KW_PID" 2>/dev/null || break
  done
  if process_gone "$KW_PID"; then
    wait "$KW_PID"
    fail "Kippwerk ended in round $i with exit code $?: $(grep -v '^kippwerk\.' "$CASE/kippwerk.err" | head -3)"
    return 1
  fi
  open_test_window "Fenster bleibt" || { fail "test window"; return 1; }
  press
  check "and a press still flips" wait_for 10 is_above "$TEST_WINDOW" || return 1
  exit_through_menu
}

# --- leaks ----------------------------------------------------------------

# One start, flip and exit under Valgrind's memcheck: no block that is
# definitely lost may have been allocated by our code.
case_valgrind_start_flip_exit() {
  command -v valgrind >/dev/null || { fail "valgrind is not installed"; return 1; }
  new_case valgrind
  open_test_window "Fenster Valgrind" || { fail "test window"; return 1; }
  local w=$TEST_WINDOW log=$CASE/memcheck.txt
  KW_EXE="valgrind" start_kippwerk "$CASE" --tool=memcheck --leak-check=full \
    --show-leak-kinds=definite --num-callers=40 --log-file="$log" "$VALGRIND_KIPPWERK"
  check "tray icon under Valgrind" wait_for 180 icon_shown || return 1
  activate_window "$w" || { fail "window"; return 1; }
  press
  check "the press flips under Valgrind" wait_for 60 is_above "$w" || return 1
  choose_menu_item "$MENU_EXIT" || { fail "menu"; return 1; }
  wait_kippwerk_exit 180 || { fail "did not end under Valgrind"; return 1; }
  check "exit code 0 under Valgrind" test "$KW_STATUS" -eq 0 || return 1
  python3 - "$log" >"$CASE/ours.txt" <<'EOF'
import re, sys
# A loss record is ours when the first frame below the allocator and the
# standard library is the program's own code.
text = open(sys.argv[1], errors="replace").read()
summary = re.search(r"definitely lost: ([\d,]+) bytes in ([\d,]+) blocks", text)
records = re.split(r"\n==\d+== \n", text)
ours = []
for record in records:
    if "are definitely lost" not in record:
        continue
    frames = re.findall(r"(?:at|by) 0x[0-9A-F]+: (.*)", record)
    for frame in frames:
        if "vg_replace_malloc" in frame or frame.startswith(("operator new", "malloc", "calloc",
                "realloc", "strdup", "std::", "__gnu_cxx::")) or "libstdc++" in frame:
            continue
        if "kippwerk::" in frame or re.search(r"\((Kippwerk|KippForm|[A-Z]\w+)\.(cpp|h):\d+\)", frame) \
                and "/usr/" not in frame:
            ours.append(record.strip())
        break
print("definitely lost in all:", summary.group(1) + " bytes in " + summary.group(2) + " blocks" if summary else "none")
for record in ours:
    print(record)
sys.exit(1 if ours else 0)
EOF
  local verdict=$?
  note "$(head -1 "$CASE/ours.txt"); errors: $(grep -o 'ERROR SUMMARY: [0-9,]* errors' "$log" | tail -1)"
  check "no definitely lost block of ours: $(sed -n 2,12p "$CASE/ours.txt" | tr '\n' ' ')" test "$verdict" -eq 0
}

CASES=(
  case_damaged_files
  case_file_is_a_directory
  case_dangling_symbolic_link
  case_no_right_to_read
  case_ten_starts_at_once
  case_kill_after_menu_changes
  case_kill_during_write
  case_tray_host_killed
  case_window_closes_during_press
  case_valgrind_start_flip_exit
  case_x_server_goes_away
)

# A sanitizer's report anywhere in the case's output fails the case.
sanitizer_reports() {
  grep -rlE '^==[0-9]+==ERROR|runtime error:|LeakSanitizer|AddressSanitizer' \
    --include=kippwerk.err "$WORK" 2>/dev/null
}

failed=0
for name in "${CASES[@]}"; do
  [ -n "${ONLY:-}" ] && [[ $name != *$ONLY* ]] && continue
  FAILURE=""
  CASE_NAME=${name#case_}
  base=${#STARTED_PIDS[@]}
  reports_before=$(sanitizer_reports)
  # The shell's notices of the processes killed on purpose go to a log.
  if "$name" 2>>"$WORK/shell-$CASE_NAME.log" && [ -z "$FAILURE" ]; then
    reports=$(comm -13 <(echo "$reports_before") <(sanitizer_reports))
    [ -z "$reports" ] || FAILURE="sanitizer report in $(echo "$reports" | tr '\n' ' ')"
  fi
  if [ -z "$FAILURE" ]; then
    echo "PASS: $CASE_NAME"
  else
    echo "FAIL: $CASE_NAME: $FAILURE"
    screenshot "$WORK/screenshots/FAIL-$CASE_NAME.png"
    failed=$((failed + 1))
  fi
  for ((i = ${#STARTED_PIDS[@]} - 1; i >= base; i--)); do end_process "${STARTED_PIDS[i]}"; done
  STARTED_PIDS=("${STARTED_PIDS[@]:0:base}")
  if [ -z "$TINT2_PID" ] || process_gone "$TINT2_PID"; then start_tray_host "$WORK"; fi
done

for line in "${NOTES[@]}"; do echo "note: $line"; done
if ((failed > 0)); then
  echo "x11 faults: $failed case(s) failed"
  exit 1
fi
echo "x11 faults: all cases passed"
