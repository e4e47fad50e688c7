#!/usr/bin/env bash
# End-to-end tests of the Linux program: Kippwerk on a virtual X desktop
# (Xvfb, openbox, tint2 as the XEmbed tray host), driven with XTest keys and
# clicks on its real tray icon, checked by window state, files, the bell and
# screenshots (left in build/x11-e2e/ to be looked at).
set -uo pipefail
source "$(dirname "$0")/lib.sh"

WORK=$REPO_ROOT/build/x11-e2e
rm -rf "$WORK"
mkdir -p "$WORK/screenshots"
chmod 755 "$WORK"
trap end_all EXIT

ensure_built || { echo "FAIL: build"; exit 1; }
start_desktop "$WORK" || { echo "FAIL: virtual desktop did not start"; exit 1; }
xset r on

"$XHELPER" bells >"$WORK/bells.txt" &
STARTED_PIDS+=("$!")
wait_for 10 grep -q ready "$WORK/bells.txt" || { echo "FAIL: bell watcher"; exit 1; }
bells() { grep -c '^bell$' "$WORK/bells.txt"; }
no_active_window() { [ "$(active_window)" = 0x0 ]; }
bells_are() { [ "$(bells)" -eq "$1" ]; }

shot() { screenshot "$WORK/screenshots/$1.png"; }

CASE=""
new_case() {
  CASE=$WORK/$1
  new_user_tree "$CASE"
}
start() {
  start_kippwerk "$CASE" "$@"
  wait_for 20 icon_shown || fail "tray icon did not appear"
}
exit_through_menu() {
  choose_menu_item "$MENU_EXIT" || { fail "the menu did not open or close for the exit"; return 1; }
  wait_kippwerk_exit 15 || { fail "Kippwerk did not end after \"Kippwerk beenden\""; return 1; }
  [ "$KW_STATUS" -eq 0 ] || fail "exit code $KW_STATUS"
}
ini() { cat "$CASE/config/Kippwerk.ini"; }
expect_ini() {
  local expected
  expected=$(printf '%s\n' "$@")
  [ "$(ini 2>/dev/null)" = "$expected" ] ||
    fail "Kippwerk.ini is \"$(ini 2>&1 | tr '\n' '|')\", expected \"$(tr '\n' '|' <<<"$expected")\""
}
press() { xdotool key ctrl+alt+t; }
no_stderr_noise() {
  local logs='^kippwerk\.(menu|tooltip): '
  ! grep -Ev "$logs" "$CASE/kippwerk.err" | grep -q . ||
    fail "unexpected output on stderr: $(grep -Ev "$logs" "$CASE/kippwerk.err" | head -3)"
}

tooltip_set_is() { [ "$(last_tooltip "$CASE")" = "$1" ]; }
# Shoots the screen and reads the tooltip off it into TOOLTIP_READ.
tooltip_reads() {
  local shot=$1
  shift
  screenshot "$shot" || return 1
  TOOLTIP_READ=$(tooltip_on_screen "$shot")
  [ "$TOOLTIP_READ" = "$(printf '%s\n' "$@")" ]
}
# expect_tooltip SHOT LINE...: Kippwerk set the tooltip to these lines, and
# the tray shows them when the pointer rests on the icon (the screenshot is
# kept as SHOT.png, and the tooltip's area as SHOT-tooltip.png).
expect_tooltip() {
  local shot=$WORK/screenshots/$1.png joined
  shift
  joined=$(printf '%s\\n' "$@")
  joined=${joined%\\n}
  wait_for 10 tooltip_set_is "$joined" ||
    { fail "Kippwerk set the tooltip \"$(last_tooltip "$CASE")\", not \"$joined\""; return 1; }
  hover_icon || { fail "no tooltip window showed while the pointer rested on the icon"; return 1; }
  TOOLTIP_READ=""
  wait_for 10 tooltip_reads "$shot" "$@" ||
    fail "the tray shows the tooltip as \"$(tr '\n' '|' <<<"$TOOLTIP_READ")\", not \"${joined//\\n/|}\""
  local ok=$?
  xdotool mousemove 600 200
  wait_for 10 tooltip_gone
  return $ok
}
close_test_windows() {
  local id
  for id in $(xdotool search --classname kippwerk-test 2>/dev/null); do
    xdotool windowclose "$id" 2>/dev/null || xdotool windowkill "$id" 2>/dev/null
  done
}

# --- the cases ------------------------------------------------------------

case_press_flips_and_restores() {
  new_case flip
  start || return 1
  open_test_window "Fenster eins" || { fail "test window"; return 1; }
  local w=$TEST_WINDOW b0
  b0=$(bells)
  check "window starts normal" is_not_above "$w" || return 1
  press
  check "first press puts the window on top" wait_for 10 is_above "$w" || return 1
  check "the flip sounds" wait_for 10 bells_are $((b0 + 1)) || return 1
  shot flip-on-top
  press
  check "second press restores the window" wait_for 10 is_not_above "$w" || return 1
  check "the second flip sounds" wait_for 10 bells_are $((b0 + 2)) || return 1
  no_stderr_noise || return 1
  exit_through_menu
}

case_num_lock_on() {
  new_case numlock
  start || return 1
  open_test_window "Fenster Num Lock" || { fail "test window did not open"; return 1; }
  local w=$TEST_WINDOW
  xdotool key Num_Lock
  check "Num Lock is on" wait_for 5 sh -c 'xset q | grep -q "Num Lock:[[:space:]]*on"' || return 1
  xdotool key Caps_Lock
  press
  check "press with Num Lock and Caps Lock on flips" wait_for 10 is_above "$w" || return 1
  press
  check "second press restores" wait_for 10 is_not_above "$w"
  local ok=$?
  xdotool key Num_Lock Caps_Lock
  ((ok == 0)) && exit_through_menu
}

case_held_key_flips_once() {
  new_case hold
  start || return 1
  open_test_window "Fenster gehalten" || { fail "test window did not open"; return 1; }
  local w=$TEST_WINDOW b0
  b0=$(bells)
  # Control: held the same way, a combination that another client grabs
  # reaches it many times over, so the hold below really repeats.
  "$XHELPER" presses >"$CASE/presses.out" 2>&1 &
  local counter=$!
  STARTED_PIDS+=("$counter")
  wait_for 10 grep -q ready "$CASE/presses.out" || { fail "press counter"; return 1; }
  xdotool keydown ctrl+alt+y
  sleep 2 # held down, as a person holds it
  xdotool keyup y
  xdotool keyup ctrl alt
  check "the server repeats a held key ($(grep -c press "$CASE/presses.out") presses in 2 s)" \
    test "$(grep -c press "$CASE/presses.out")" -gt 5 || return 1
  end_process "$counter"
  xdotool keydown ctrl+alt+t
  sleep 2 # the key held down, repeating, as a person holds it
  xdotool keyup t
  xdotool keyup ctrl alt
  check "holding flips the window" wait_for 10 is_above "$w" || return 1
  # The next press both proves that the repeats were handled and undoes the flip.
  press
  check "a new press flips back" wait_for 10 is_not_above "$w" || return 1
  check "two flips, two sounds: the repeats did nothing" \
    wait_for 10 bells_are $((b0 + 2)) || return 1
  exit_through_menu
}

case_no_active_window() {
  new_case no-window
  start || return 1
  open_test_window "Fenster ohne Fokus" || { fail "test window did not open"; return 1; }
  local w=$TEST_WINDOW b0
  xdotool mousemove 500 300 click 1
  check "a click on the desktop leaves no active window" wait_for 10 no_active_window || return 1
  b0=$(bells)
  press
  activate_window "$w" || { fail "window not activated"; return 1; }
  press
  check "the press after activating flips the window" wait_for 10 is_above "$w" || return 1
  check "only that press sounded" wait_for 10 bells_are $((b0 + 1)) || return 1
  exit_through_menu
}

case_aktiv_off_and_on() {
  new_case aktiv
  start || return 1
  open_test_window "Fenster Aktiv" || { fail "test window did not open"; return 1; }
  local w=$TEST_WINDOW b0
  choose_menu_item "$MENU_AKTIV" || { fail "menu"; return 1; }
  activate_window "$w" || return 1
  b0=$(bells)
  press
  open_menu || { fail "menu"; return 1; }
  shot aktiv-off-menu
  check "menu shows Aktiv unchecked" grep -qx '\[ \] Aktiv' <(last_menu "$CASE") || return 1
  xdotool key Escape
  wait_for 10 menu_closed
  check "a press while Aktiv is off changes nothing" is_not_above "$w" || return 1
  choose_menu_item "$MENU_AKTIV" || { fail "menu"; return 1; }
  activate_window "$w" || return 1
  press
  check "with Aktiv on again the press flips" wait_for 10 is_above "$w" || return 1
  check "and only that press sounded" wait_for 10 bells_are $((b0 + 1)) || return 1
  exit_through_menu
}

case_sound_off_is_silent() {
  new_case sound
  start || return 1
  open_test_window "Fenster leise" || { fail "test window did not open"; return 1; }
  local w=$TEST_WINDOW b0
  choose_menu_item "$MENU_SOUND" || { fail "menu"; return 1; }
  activate_window "$w" || return 1
  b0=$(bells)
  press
  check "the press flips" wait_for 10 is_above "$w" || return 1
  choose_menu_item "$MENU_SOUND" || { fail "menu"; return 1; }
  activate_window "$w" || return 1
  press
  check "the next press flips back" wait_for 10 is_not_above "$w" || return 1
  check "only the press with Sound on sounded" wait_for 10 bells_are $((b0 + 1)) || return 1
  exit_through_menu
}

case_menu_by_right_button_only() {
  new_case menu
  start || return 1
  open_menu || { fail "menu does not open"; return 1; }
  check "menu as drawn at start" diff <(printf '%s\n' "[x] Aktiv" "[x] Sound" "---" \
    "(*) Kein Autostart" "( ) Autostart für aktuellen Benutzer" \
    "( ) Autostart für alle Benutzer" "---" "    Kippwerk beenden") <(last_menu "$CASE") || return 1
  shot menu-at-start
  xdotool key Escape
  wait_for 10 menu_closed || { fail "menu did not close"; return 1; }
  click_icon 1
  click_icon 1 && xdotool click --repeat 2 --delay 60 1
  local n0
  n0=$(grep -c 'kippwerk.menu: menu: ---' "$CASE/kippwerk.err")
  click_icon 3
  check "the right button opens the menu" wait_for 10 menu_open || return 1
  check "the left clicks before it opened nothing" \
    test "$(grep -c 'kippwerk.menu: menu: ---' "$CASE/kippwerk.err")" -eq $((n0 + 2)) || return 1
  xdotool key Escape
  wait_for 10 menu_closed
  # With the hotkey its own, the tooltip is the one line.
  expect_tooltip tooltip "Kippwerk - Aktiv" || return 1
  # The exit item chosen with the mouse this time: it is the menu's last line.
  open_menu || { fail "menu"; return 1; }
  local x y w h
  read -r x y w h < <(menu_geometry)
  xdotool mousemove $((x + 40)) $((y + h - 12)) click 1
  wait_kippwerk_exit 15 || { fail "exit by mouse did not end Kippwerk"; return 1; }
  check "exit code 0" test "$KW_STATUS" -eq 0
}

case_exit_writes_example_file() {
  new_case example-file
  start || return 1
  exit_through_menu || return 1
  expect_ini "[General]" "Sound=1" "Aktiv=1" "Autostart=0" || return 1
  start || return 1
  choose_menu_item "$MENU_SOUND" || { fail "menu"; return 1; }
  choose_menu_item "$MENU_AUTOSTART_USER" || { fail "menu"; return 1; }
  exit_through_menu || return 1
  expect_ini "[General]" "Sound=0" "Aktiv=1" "Autostart=1"
}

# Each row: Sound, Aktiv, Autostart as stored; then what the exit writes back.
VALUE_TABLE=(
  "false|0x0|258|1|0|0"
  "\$0|yes|0x2|0|1|2"
  "-0|x0|-1|0|0|0"
  "|+2|002|1|1|2"
  "0x|\$|3|1|1|0"
)
case_value_table() {
  new_case values
  local row sound aktiv mode wsound waktiv wmode
  for row in "${VALUE_TABLE[@]}"; do
    IFS='|' read -r sound aktiv mode wsound waktiv wmode <<<"$row"
    printf '; kept\n[Other]\nKey=Value\n[General]\nSound=%s\nAktiv=%s\nAutostart=%s\n' \
      "$sound" "$aktiv" "$mode" >"$CASE/config/Kippwerk.ini"
    start || return 1
    exit_through_menu || return 1
    expect_ini "; kept" "[Other]" "Key=Value" "[General]" "Sound=$wsound" "Aktiv=$waktiv" \
      "Autostart=$wmode" || { FAILURE="row $row: $FAILURE" && return 1; }
  done
}

# As root no permission stops a write, so these run as an ordinary user.
RUN_AS=""
if [ "$(id -u)" -eq 0 ]; then
  id nobody >/dev/null 2>&1 || useradd --system --no-create-home nobody
  RUN_AS=nobody
fi
as_user() { if [ -n "$RUN_AS" ]; then chown -R "$RUN_AS" "$@"; fi; }

case_read_only_file() {
  new_case read-only-file
  printf '[General]\nSound=0\nAktiv=1\nAutostart=0\n' >"$CASE/config/Kippwerk.ini"
  as_user "$CASE"
  chmod 444 "$CASE/config/Kippwerk.ini"
  local before
  before=$(ini)
  KW_RUN_AS=$RUN_AS start || return 1
  choose_menu_item "$MENU_SOUND" || { fail "menu"; return 1; }
  exit_through_menu || return 1
  check "the read-only file is unchanged" test "$(ini)" = "$before" || return 1
  check "and still read-only" test "$(stat -c %a "$CASE/config/Kippwerk.ini")" = 444 || return 1
  KW_RUN_AS=$RUN_AS start || return 1
  open_menu || { fail "menu"; return 1; }
  check "the next start shows the settings from before" \
    grep -qx '\[ \] Sound' <(last_menu "$CASE") || return 1
  xdotool key Escape
  wait_for 10 menu_closed
  exit_through_menu
}

case_read_only_directory() {
  new_case read-only-dir
  as_user "$CASE"
  chmod 555 "$CASE/config"
  KW_RUN_AS=$RUN_AS start || return 1
  choose_menu_item "$MENU_SOUND" || { fail "menu"; return 1; }
  exit_through_menu || return 1
  check "no file appeared in the read-only directory" test ! -e "$CASE/config/Kippwerk.ini" || return 1
  check "nothing was left behind there" test -z "$(ls -A "$CASE/config")"
}

entry_user() { echo "$CASE/config/autostart/Kippwerk.desktop"; }
entry_all() { echo "$CASE/xdg/autostart/Kippwerk.desktop"; }
valid_entry() { desktop-file-validate "$1" >"$CASE/validate.txt" 2>&1 && ! grep -q . "$CASE/validate.txt"; }

case_autostart_items() {
  new_case autostart
  start || return 1
  check "no entry at start" test ! -e "$(entry_user)" -a ! -e "$(entry_all)" || return 1
  choose_menu_item "$MENU_AUTOSTART_USER" || { fail "menu"; return 1; }
  check "current user: the user's entry" wait_for 10 test -e "$(entry_user)" || return 1
  check "current user: no entry for all" test ! -e "$(entry_all)" || return 1
  check "the user's entry is valid" valid_entry "$(entry_user)" || return 1
  choose_menu_item "$MENU_AUTOSTART_ALL" || { fail "menu"; return 1; }
  check "all users: the entry for all" wait_for 10 test -e "$(entry_all)" || return 1
  check "all users: the user's entry is gone" test ! -e "$(entry_user)" || return 1
  check "the entry for all is valid" valid_entry "$(entry_all)" || return 1
  open_menu && shot autostart-all-menu && xdotool key Escape && wait_for 10 menu_closed
  choose_menu_item "$MENU_NO_AUTOSTART" || { fail "menu"; return 1; }
  check "none: both entries gone" wait_for 10 test ! -e "$(entry_user)" -a ! -e "$(entry_all)" || return 1
  exit_through_menu
}

# The program a process runs, as the kernel names it.
pid_running() {
  local exe=$1 pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$exe" ] && echo "$pid" && return 0
  done
  return 1
}

case_autostart_entry_starts_exact_path() {
  new_case launch
  local dir="$CASE/dir with \"quotes\" \$HOME and \`tick\`"
  mkdir -p "$dir"
  cp "$KIPPWERK" "$dir/kippwerk"
  KW_EXE="$dir/kippwerk" start || return 1
  choose_menu_item "$MENU_AUTOSTART_USER" || { fail "menu"; return 1; }
  exit_through_menu || return 1
  check "entry written" test -e "$(entry_user)" || return 1
  check "entry valid" valid_entry "$(entry_user)" || return 1
  # shellcheck disable=SC2046
  $(kippwerk_env "$CASE") gio launch "$(entry_user)" >"$CASE/gio.out" 2>&1 ||
    { fail "gio launch failed: $(head -2 "$CASE/gio.out")"; return 1; }
  local pid
  check "the launcher started exactly the copy" wait_for 20 pid_running "$dir/kippwerk" >/dev/null || return 1
  pid=$(pid_running "$dir/kippwerk")
  STARTED_PIDS+=("$pid")
  check "its tray icon appears" wait_for 20 icon_shown || return 1
  kill -TERM "$pid"
  check "it ends on SIGTERM" wait_for 15 process_gone "$pid"
}

# The program that a desktop entry's Exec value runs, by the Desktop Entry rules.
exec_program() {
  python3 - "$1" <<'EOF'
import sys
value = None
for line in open(sys.argv[1], encoding="utf-8"):
    if line.startswith("Exec="):
        value = line[len("Exec="):].rstrip("\n")
# First the string escapes of the file format, then the quoting of Exec.
escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
text, i = "", 0
while i < len(value):
    if value[i] == "\\" and i + 1 < len(value) and value[i + 1] in escapes:
        text += escapes[value[i + 1]]; i += 2
    else:
        text += value[i]; i += 1
assert text.startswith('"'), text
program, i = "", 1
while text[i] != '"':
    if text[i] == "\\":
        assert text[i + 1] in '"`$\\', text
        i += 1
    elif text[i] == "%":
        assert text[i + 1] == "%", text
        i += 1
    program += text[i]; i += 1
assert text[i + 1:] == "", text
print(program, end="")
EOF
}

case_autostart_entry_with_percent() {
  new_case percent
  local dir="$CASE/100% sure %f and \\ back"
  mkdir -p "$dir"
  cp "$KIPPWERK" "$dir/kippwerk"
  KW_EXE="$dir/kippwerk" start || return 1
  choose_menu_item "$MENU_AUTOSTART_USER" || { fail "menu"; return 1; }
  exit_through_menu || return 1
  check "entry valid" valid_entry "$(entry_user)" || return 1
  local program
  program=$(exec_program "$(entry_user)") ||
    { fail "Exec value malformed: $(grep ^Exec= "$(entry_user)")"; return 1; }
  check "Exec unquotes to exactly the path (got \"$program\")" test "$program" = "$dir/kippwerk"
}

case_kippset() {
  new_case kippset
  open_test_window "Fenster KippSet" || { fail "test window did not open"; return 1; }
  local w=$TEST_WINDOW
  start /KippSet || return 1
  check "/KippSet flipped the active window" is_above "$w" || return 1
  press
  check "and the program runs on: the hotkey flips back" wait_for 10 is_not_above "$w" || return 1
  exit_through_menu
}

case_kippset_and_terminate() {
  new_case kippset-terminate
  open_test_window "Fenster KippSetAndTerminate" || { fail "test window did not open"; return 1; }
  local w=$TEST_WINDOW
  start_kippwerk "$CASE" /KippSetAndTerminate
  wait_kippwerk_exit 15 || { fail "did not end"; return 1; }
  check "exit code 0" test "$KW_STATUS" -eq 0 || return 1
  check "the window was flipped" is_above "$w" || return 1
  check "no settings file written" test ! -e "$CASE/config/Kippwerk.ini" || return 1
  start_kippwerk "$CASE" /kippsetandterminate
  wait_for 20 icon_shown || { fail "a switch in other letter case should start normally"; return 1; }
  check "a switch in other letter case flips nothing" is_above "$w" || return 1
  exit_through_menu
}

case_second_instance() {
  new_case second
  start || return 1
  local first=$KW_PID
  start_kippwerk "$CASE"
  wait_kippwerk_exit 15 || { fail "the second instance did not end"; return 1; }
  check "the second instance exits with 0" test "$KW_STATUS" -eq 0 || return 1
  check "no settings file from the second instance" test ! -e "$CASE/config/Kippwerk.ini" || return 1
  open_test_window "Fenster zweiter Start" || { fail "test window did not open"; return 1; }
  local w=$TEST_WINDOW
  start_kippwerk "$CASE" /KippSetAndTerminate
  wait_kippwerk_exit 15 || { fail "the second /KippSetAndTerminate did not end"; return 1; }
  check "the second start's switch flips all the same" is_above "$w" || return 1
  KW_PID=$first
  check "the first instance runs on" kill -0 "$first" || return 1
  press
  check "and its hotkey still works" wait_for 10 is_not_above "$w" || return 1
  exit_through_menu
}

# Without $XDG_RUNTIME_DIR the lock lives in /tmp/kippwerk-<uid>, a directory
# that must be the user's own and closed to everybody else.
case_lock_without_runtime_dir() {
  new_case no-runtime-dir
  local own=/tmp/kippwerk-$(id -u) made="" dir
  [ -e "$own" ] || made=yes
  # Qt makes itself a runtime directory too; those it makes here go again.
  for dir in "/tmp/runtime-$(id -un)" ${RUN_AS:+"/tmp/runtime-$RUN_AS"}; do
    [ -e "$dir" ] || TIDY_UP+=("$dir")
  done
  KW_NO_RUNTIME_DIR=1 start || return 1
  local first=$KW_PID
  check "the lock directory is private" test "$(stat -c '%a %u' "$own")" = "700 $(id -u)" || return 1
  check "the lock file is in it" test -f "$own/KippwerkMutex" || return 1
  KW_NO_RUNTIME_DIR=1 start_kippwerk "$CASE"
  wait_kippwerk_exit 15 || { fail "the second instance did not end"; return 1; }
  check "the second instance exits with 0" test "$KW_STATUS" -eq 0 || return 1
  KW_PID=$first
  exit_through_menu || return 1
  [ -n "$made" ] && rm -rf "$own"
  [ -n "$RUN_AS" ] || return 0
  # A directory of that name planted by another user is not used.
  local planted=/tmp/kippwerk-$(id -u "$RUN_AS")
  [ -e "$planted" ] && { fail "$planted exists already"; return 1; }
  mkdir -m 777 "$planted"
  as_user "$CASE"
  KW_RUN_AS=$RUN_AS KW_NO_RUNTIME_DIR=1 start || { rmdir "$planted"; return 1; }
  check "nothing was created in the planted directory" test -z "$(ls -A "$planted")"
  local ok=$?
  rm -rf "$planted"
  ((ok == 0)) && exit_through_menu
}

case_signals_save() {
  new_case signals
  local signal
  for signal in TERM INT HUP; do
    rm -f "$CASE/config/Kippwerk.ini"
    start || return 1
    choose_menu_item "$MENU_SOUND" || { fail "menu"; return 1; }
    kill -"$signal" "$KW_PID"
    wait_kippwerk_exit 15 || { fail "did not end on SIG$signal"; return 1; }
    check "exit code 0 after SIG$signal" test "$KW_STATUS" -eq 0 || return 1
    expect_ini "[General]" "Sound=0" "Aktiv=1" "Autostart=0" ||
      { FAILURE="SIG$signal: $FAILURE" && return 1; }
  done
}

case_combination_held_by_another_client() {
  new_case taken
  "$XHELPER" grab >"$CASE/grab.out" 2>&1 &
  local grabber=$!
  STARTED_PIDS+=("$grabber")
  wait_for 10 grep -q ready "$CASE/grab.out" || { fail "could not grab Ctrl+Alt+T first"; return 1; }
  start || return 1
  expect_tooltip taken-aktiv "Kippwerk - Aktiv" "Ctrl+Alt+T ist bereits belegt" || return 1
  open_menu || { fail "menu does not open"; return 1; }
  shot taken-menu
  xdotool key Escape
  wait_for 10 menu_closed
  check "Kippwerk runs on" kill -0 "$KW_PID" || return 1
  choose_menu_item "$MENU_AKTIV" || { fail "menu"; return 1; }
  expect_tooltip taken-inaktiv "Kippwerk - Inaktiv" "Ctrl+Alt+T ist bereits belegt" || return 1
  choose_menu_item "$MENU_SOUND" || { fail "menu"; return 1; }
  exit_through_menu || return 1
  end_process "$grabber"
  expect_ini "[General]" "Sound=0" "Aktiv=0" "Autostart=0"
}

case_hotkey_from_settings_file() {
  new_case chosen
  printf '[General]\nHotKey=Ctrl+Alt+Y\n' >"$CASE/config/Kippwerk.ini"
  start || return 1
  expect_tooltip chosen-tooltip "Kippwerk - Aktiv" || return 1
  open_test_window "Fenster gewählte Taste" || { fail "test window did not open"; return 1; }
  local w=$TEST_WINDOW b0
  b0=$(bells)
  # Ctrl+Alt+T first: Kippwerk takes keys in order, so a flip by it would come first.
  # That it does not listen for it at all shows in the grab below.
  press
  xdotool key ctrl+alt+y
  check "Ctrl+Alt+Y flips the window, Ctrl+Alt+T does not" wait_for 10 is_above "$w" || return 1
  xdotool key ctrl+alt+y
  check "Ctrl+Alt+Y flips it back" wait_for 10 is_not_above "$w" || return 1
  check "two flips, two sounds" wait_for 10 bells_are $((b0 + 2)) || return 1
  "$XHELPER" grab >"$CASE/grab.out" 2>&1 &
  STARTED_PIDS+=("$!")
  check "Ctrl+Alt+T is left free for others" wait_for 10 grep -q ready "$CASE/grab.out" || return 1
  exit_through_menu || return 1
  expect_ini "[General]" "HotKey=Ctrl+Alt+Y" "Sound=1" "Aktiv=1" "Autostart=0"
}

# A combination chosen with the German names, held by another client: the
# tooltip names it as the keyboard layout does.
case_chosen_hotkey_taken() {
  new_case chosen-taken
  printf '[General]\nHotKey=strg + ALT + y\n' >"$CASE/config/Kippwerk.ini"
  "$XHELPER" presses >"$CASE/presses.out" 2>&1 &
  STARTED_PIDS+=("$!")
  wait_for 10 grep -q ready "$CASE/presses.out" || { fail "could not grab Ctrl+Alt+Y first"; return 1; }
  start || return 1
  expect_tooltip chosen-taken "Kippwerk - Aktiv" "Ctrl+Alt+Y ist bereits belegt" || return 1
  exit_through_menu
}

case_keyboard_mapping_change() {
  new_case mapping
  start || return 1
  open_test_window "Fenster Tastenbelegung" || { fail "test window did not open"; return 1; }
  local w=$TEST_WINDOW t y
  t=$(xmodmap -pke | awk '$4 == "t" { print $2; exit }')
  y=$(xmodmap -pke | awk '$4 == "y" { print $2; exit }')
  xmodmap -e "keycode $t = y Y" -e "keycode $y = t T"
  press # xdotool now presses the other key, which Kippwerk must have grabbed anew
  local ok=0
  wait_for 10 is_above "$w" || ok=1
  xmodmap -e "keycode $t = t T" -e "keycode $y = y Y"
  ((ok == 0)) || { fail "no flip after T moved to another key"; return 1; }
  press
  check "and again after it moved back" wait_for 10 is_not_above "$w" || return 1
  exit_through_menu
}

# With a layout that has no T at all (Russian), the hotkey is the key in T's
# place, as on Windows, and the new layout is taken up while Kippwerk runs.
case_layout_without_latin_letters() {
  new_case russian
  start || return 1
  open_test_window "Fenster Russisch" || { fail "test window did not open"; return 1; }
  local w=$TEST_WINDOW t ok=0
  t=$(xmodmap -pke | awk '$4 == "t" { print $2; exit }')
  setxkbmap ru
  check "the layout has no T any more" sh -c '! xmodmap -pke | grep -qw t' || ok=1
  if ((ok == 0)); then
    "$XHELPER" ctrl-alt "$t"
    check "Ctrl+Alt and the key in T's place flip the window" wait_for 10 is_above "$w" || ok=1
  fi
  setxkbmap us
  ((ok == 0)) || return 1
  exit_through_menu
}

# Hotkey texts on the server's layouts, English and localized (code: English|localized).
case_key_names() {
  new_case key-names
  local codes=(C054 6041 12070 4000 40AD 21 90 4059)
  local us=("modifiers Shift|Ctrl|Alt|Win" "C054 Ctrl+Alt+T|Ctrl+Alt+T"
    "6041 Ctrl+Shift+A|Ctrl+Shift+A" "12070 Shift+Win+F1|Shift+Win+F1" "4000 Ctrl+|Ctrl+"
    "40AD Ctrl+Volume Mute|Ctrl+Volume Mute" "21 Page Up|Page Up" "90 Num Lock|Num Lock"
    "4059 Ctrl+Y|Ctrl+Y")
  local ru=("${us[@]}")
  ru[1]="C054 Ctrl+Alt+T|Ctrl+Alt+Е"
  ru[2]="6041 Ctrl+Shift+A|Ctrl+Shift+Ф"
  ru[8]="4059 Ctrl+Y|Ctrl+Н"
  local layout ok=0
  for layout in us ru; do
    setxkbmap "$layout"
    local -n expected=$layout
    if ! diff <(printf '%s\n' "${expected[@]}") <("$KEYNAMES" "${codes[@]}" 2>/dev/null) \
      >"$CASE/diff-$layout.txt"; then
      fail "layout $layout: $(grep '^[<>]' "$CASE/diff-$layout.txt" | head -4 | tr '\n' ' ')"
      ok=1
      break
    fi
  done
  setxkbmap us
  return $ok
}

case_tray_host_restarts() {
  new_case tray-restart
  start || return 1
  stop_tray_host || { fail "tray host did not stop"; return 1; }
  check "the icon went with the tray host" wait_for 10 icon_gone || return 1
  check "Kippwerk runs on without a tray" kill -0 "$KW_PID" || return 1
  start_tray_host "$WORK" || { fail "tray host did not start again"; return 1; }
  check "the icon is back" wait_for 20 icon_shown || return 1
  shot tray-restarted
  exit_through_menu
}

case_tray_host_comes_later() {
  new_case tray-later
  stop_tray_host || { fail "tray host did not stop"; return 1; }
  start_kippwerk "$CASE"
  check "Kippwerk starts and waits for a tray" wait_for 10 sh -c \
    "grep -q . /proc/$KW_PID/status && ! grep -q '^State:.*Z' /proc/$KW_PID/status" || return 1
  local ok=0
  start_tray_host "$WORK" || ok=1
  ((ok == 0)) || { fail "tray host did not start"; return 1; }
  check "the icon appears when the tray host comes" wait_for 20 icon_shown || return 1
  exit_through_menu
}

CASES=(
  case_press_flips_and_restores
  case_num_lock_on
  case_held_key_flips_once
  case_no_active_window
  case_aktiv_off_and_on
  case_sound_off_is_silent
  case_menu_by_right_button_only
  case_exit_writes_example_file
  case_value_table
  case_read_only_file
  case_read_only_directory
  case_autostart_items
  case_autostart_entry_starts_exact_path
  case_autostart_entry_with_percent
  case_kippset
  case_kippset_and_terminate
  case_second_instance
  case_lock_without_runtime_dir
  case_signals_save
  case_combination_held_by_another_client
  case_hotkey_from_settings_file
  case_chosen_hotkey_taken
  case_keyboard_mapping_change
  case_layout_without_latin_letters
  case_key_names
  case_tray_host_restarts
  case_tray_host_comes_later
)

failed=0
TIDY_UP=()
for name in "${CASES[@]}"; do
  [ -n "${ONLY:-}" ] && [[ $name != *$ONLY* ]] && continue
  FAILURE=""
  base=${#STARTED_PIDS[@]}
  if "$name" && [ -z "$FAILURE" ]; then
    echo "PASS: ${name#case_}"
  else
    echo "FAIL: ${name#case_}: ${FAILURE:-failed}"
    shot "FAIL-${name#case_}"
    xwininfo -root -tree >"$WORK/FAIL-${name#case_}-windows.txt" 2>&1
    failed=$((failed + 1))
  fi
  # End what the case started (Kippwerk, windows, helpers), newest first.
  for ((i = ${#STARTED_PIDS[@]} - 1; i >= base; i--)); do end_process "${STARTED_PIDS[i]}"; done
  STARTED_PIDS=("${STARTED_PIDS[@]:0:base}")
  for dir in "${TIDY_UP[@]}"; do rm -rf "$dir"; done
  TIDY_UP=()
  if [ -z "$TINT2_PID" ] || process_gone "$TINT2_PID"; then start_tray_host "$WORK"; fi
done

echo "screenshots: $WORK/screenshots"
if ((failed > 0)); then
  echo "x11 end-to-end: $failed case(s) failed"
  exit 1
fi
echo "x11 end-to-end: all cases passed"
