# Shared steps of the Linux end-to-end tests and the demo: a virtual X desktop
# (Xvfb, openbox, a tint2 panel as tray host), Kippwerk in it, and what a
# person does there (keys, clicks) and sees (window state, tray icon, menu).
# Sourced by bash scripts; every process started here is ended by its id.

X11_TESTS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO_ROOT=$(cd "$X11_TESTS_DIR/../.." && pwd)
# KIPPWERK_BIN runs the suites on another build, e.g. build/linux-asan/kippwerk.
KIPPWERK=${KIPPWERK_BIN:-${KIPPWERK:-$REPO_ROOT/build/linux/kippwerk}}
# Leaks that LeakSanitizer finds inside system libraries are not ours.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$X11_TESTS_DIR/lsan-suppressions.txt:print_suppressions=0}
XHELPER=$REPO_ROOT/build/linux/tests-x11/xhelper
KEYNAMES=$REPO_ROOT/build/linux/tests-x11/keynames

STARTED_PIDS=()  # everything to end when the script ends
XVFB_PID="" OPENBOX_PID="" TINT2_PID=""

log() { printf '    %s\n' "$*" >&2; }

# Polls a command until it succeeds; false after `timeout` seconds.
wait_for() {
  local timeout=$1
  shift
  local end=$((SECONDS + timeout))
  until "$@"; do
    ((SECONDS >= end)) && return 1
    sleep 0.1
  done
}

# Ends a process that this script started, and reaps it.
end_process() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  wait_for 5 process_gone "$pid" || kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 0
}

process_gone() { ! kill -0 "$1" 2>/dev/null; }

end_all() {
  end_process "$TINT2_PID"
  TINT2_PID=""
  local i
  for ((i = ${#STARTED_PIDS[@]} - 1; i >= 0; i--)); do end_process "${STARTED_PIDS[i]}"; done
  STARTED_PIDS=()
}

ensure_built() {
  if [ ! -x "$KIPPWERK" ]; then
    (cd "$REPO_ROOT" && cmake --preset linux >/dev/null && cmake --build --preset linux -j2 --target kippwerk) || return 1
  fi
  mkdir -p "$(dirname "$XHELPER")"
  if [ ! -x "$KEYNAMES" ] || [ "$X11_TESTS_DIR/keynames.cpp" -nt "$KEYNAMES" ] ||
    [ "$KIPPWERK" -nt "$KEYNAMES" ]; then
    local src=$REPO_ROOT/src
    # shellcheck disable=SC2046
    c++ -std=c++20 -O1 -fPIC -I"$src/core" -I"$src/x11" "$X11_TESTS_DIR/keynames.cpp" \
      "$src/x11/XKeyboardLayouts.cpp" "$src/x11/KeySymTable.cpp" "$src/x11/XConnection.cpp" \
      "$REPO_ROOT/build/linux/src/core/libkippwerk_core.a" -o "$KEYNAMES" \
      $(pkg-config --cflags --libs Qt6Gui xcb xcb-keysyms xcb-ewmh xcb-xkb xkbcommon) || return 1
  fi
  if [ ! -x "$XHELPER" ] || [ "$X11_TESTS_DIR/xhelper.cpp" -nt "$XHELPER" ]; then
    # shellcheck disable=SC2046
    c++ -std=c++20 -O1 -Wall -Wextra "$X11_TESTS_DIR/xhelper.cpp" -o "$XHELPER" \
      $(pkg-config --cflags --libs xcb xcb-xkb xcb-keysyms xcb-xtest) || return 1
  fi
}

free_display() {
  local n
  for n in $(seq 92 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      echo ":$n"
      return 0
    fi
  done
  return 1
}

# Starts Xvfb, the window manager and the tray host; exports DISPLAY.
start_desktop() {
  local workdir=$1
  DISPLAY=$(free_display) || return 1
  export DISPLAY
  # -ac: a test user other than the one who started the server may connect.
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -ac -noreset -nolisten tcp >"$workdir/xvfb.log" 2>&1 &
  XVFB_PID=$!
  STARTED_PIDS+=("$XVFB_PID")
  wait_for 20 xdpyinfo_ok || return 1
  openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
  OPENBOX_PID=$!
  STARTED_PIDS+=("$OPENBOX_PID")
  wait_for 20 window_manager_running || return 1
  xsetroot -solid '#3a6ea5'
  cat >"$workdir/tint2rc" <<'EOF'
# background 1: the panel
rounded = 0
border_width = 1
background_color = #d8d8d8 100
border_color = #808080 100
# background 2: a task button
rounded = 2
border_width = 1
background_color = #f0f0f0 100
border_color = #a0a0a0 100

panel_items = TS
panel_size = 100% 32
panel_position = bottom center horizontal
panel_background_id = 1
taskbar_mode = single_desktop
task_background_id = 2
task_active_background_id = 2
task_font_color = #000000 100
task_active_font_color = #000000 100
task_maximum_size = 200 28
systray_padding = 4 4 4
systray_background_id = 0
systray_icon_size = 24
EOF
  start_tray_host "$workdir" || return 1
}

xdpyinfo_ok() { xdpyinfo >/dev/null 2>&1; }
window_manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# The XEmbed tray host owns the selection _NET_SYSTEM_TRAY_S0.
tray_selection_owned() { "$XHELPER" tray >/dev/null 2>&1; }

start_tray_host() {
  local workdir=$1
  tint2 -c "$workdir/tint2rc" >>"$workdir/tint2.log" 2>&1 &
  TINT2_PID=$!
  wait_for 20 tray_selection_owned
}

stop_tray_host() {
  end_process "$TINT2_PID"
  TINT2_PID=""
  wait_for 10 tray_not_owned
}
tray_not_owned() { ! tray_selection_owned; }

# Kippwerk's tray icon, embedded in the panel: "x y width height" on screen.
icon_geometry() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null |
    awk '/\("kippwerk" "kippwerk"\)/ && match($0, /^ */) && RLENGTH > 5 { print $1 }'); do
    local info
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    grep -q 'Map State: IsViewable' <<<"$info" || continue
    local x y w h
    x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
    w=$(awk '/Width:/ { print $2 }' <<<"$info")
    h=$(awk '/Height:/ { print $2 }' <<<"$info")
    if ((w <= 64 && h <= 64)); then
      echo "$x $y $w $h"
      return 0
    fi
  done
  return 1
}

icon_shown() { icon_geometry >/dev/null; }
icon_gone() { ! icon_shown; }

# Kippwerk's top-level windows that are shown, one id a line.
shown_top_levels() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null |
    awk '/\("kippwerk" "kippwerk"\)/ && match($0, /^ */) && RLENGTH == 5 { print $1 }'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id"
  done
}

is_tooltip_window() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '= _NET_WM_WINDOW_TYPE_TOOLTIP'; }

# "x y width height" of a window on screen.
window_geometry() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}

# Kippwerk's open menu, a top-level popup: "x y width height".
menu_geometry() {
  local id x y w h
  for id in $(shown_top_levels); do
    is_tooltip_window "$id" && continue
    read -r x y w h < <(window_geometry "$id")
    if ((w > 64)); then
      echo "$x $y $w $h"
      return 0
    fi
  done
  return 1
}
menu_open() { menu_geometry >/dev/null; }
menu_closed() { ! menu_open; }

click_icon() {
  local button=$1 x y w h
  read -r x y w h < <(icon_geometry) || return 1
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click "$button"
}

# A click that comes while Qt still tidies up after the last menu may be taken
# as the one that closed it; a person then clicks again, and so does this.
open_menu() {
  local attempt
  for attempt in 1 2 3; do
    click_icon 3 || return 1
    wait_for 5 menu_open && return 0
  done
  return 1
}

# Chooses the menu's n-th item (separators do not count) with the arrow keys.
choose_menu_item() {
  local n=$1 keys=()
  open_menu || return 1
  for ((i = 0; i < n; i++)); do keys+=(Down); done
  xdotool key --delay 40 "${keys[@]}" Return
  wait_for 10 menu_closed
}
MENU_AKTIV=1 MENU_SOUND=2 MENU_NO_AUTOSTART=3 MENU_AUTOSTART_USER=4 MENU_AUTOSTART_ALL=5 MENU_EXIT=6

# A fresh user: home, XDG directories and runtime directory under `dir`.
new_user_tree() {
  local dir=$1
  mkdir -p "$dir/home" "$dir/config" "$dir/xdg" "$dir/run"
  chmod 700 "$dir/run"
  : >"$dir/no-alsa.conf"
}

# The environment that Kippwerk runs in: the tree's directories, Qt on xcb
# with the XEmbed tray (a session bus address that leads nowhere, so that none
# is started on the display), no session manager, the menu log on, and no
# sound device, so that every sound is the X bell that xhelper hears. The
# menu and tooltip logs say what the program handed to Qt.
kippwerk_env() {
  local dir=$1
  local runtime="XDG_RUNTIME_DIR=$dir/run"
  [ -n "${KW_NO_RUNTIME_DIR:-}" ] && runtime="-u XDG_RUNTIME_DIR"
  echo env -u SESSION_MANAGER $runtime DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-bus" \
    HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_CONFIG_DIRS="$dir/xdg" \
    QT_QPA_PLATFORM=xcb DISPLAY="$DISPLAY" \
    QT_LOGGING_RULES="kippwerk.menu.info=true;kippwerk.tooltip.info=true" ALSA_CONFIG_PATH="$dir/no-alsa.conf"
}

# Starts Kippwerk in the tree (more arguments go to the program); sets KW_PID.
start_kippwerk() {
  local dir=$1
  shift
  # shellcheck disable=SC2046
  $(kippwerk_env "$dir") ${KW_RUN_AS:+runuser -u "$KW_RUN_AS" --} "${KW_EXE:-$KIPPWERK}" "$@" \
    >>"$dir/kippwerk.out" 2>>"$dir/kippwerk.err" &
  KW_PID=$!
  STARTED_PIDS+=("$KW_PID")
}

# Waits for a started Kippwerk to end; sets KW_STATUS.
wait_kippwerk_exit() {
  local timeout=${1:-15}
  wait_for "$timeout" process_gone "$KW_PID" || return 1
  wait "$KW_PID"
  KW_STATUS=$?
  return 0
}

# A plain test window that the window manager activates; sets TEST_WINDOW.
open_test_window() {
  local title=$1 geometry=${2:-300x120+150+150}
  xmessage -name kippwerk-test -title "$title" -geometry "$geometry" "$title" >/dev/null 2>&1 &
  STARTED_PIDS+=("$!")
  TEST_WINDOW=$(xdotool search --sync --limit 1 --name "^$title\$") || return 1
  activate_window "$TEST_WINDOW"
}

activate_window() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1
  wait_for 10 window_active "$1"
}

active_window() {
  xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | awk '{ print $NF }'
}
window_active() { [ "$(printf '0x%x' "$1")" = "$(active_window)" ]; }

is_above() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_ABOVE; }
is_not_above() { ! is_above "$1"; }
window_state() { if is_above "$1"; then echo "always on top"; else echo "normal"; fi; }

# The menu as Kippwerk last drew it, from its menu log.
last_menu() {
  grep 'kippwerk.menu: menu:' "$1/kippwerk.err" | tail -n 8 | sed 's/^kippwerk.menu: menu: //'
}

screenshot() { import -silent -window root "$1"; }

# The tooltip as Kippwerk last set it, from its tooltip log (line breaks as "\n").
last_tooltip() {
  grep 'kippwerk.tooltip: tooltip: ' "$1/kippwerk.err" | tail -n 1 | sed 's/^kippwerk.tooltip: tooltip: //'
}

# The tooltip window that Qt shows while the pointer rests on the icon: "x y width height".
tooltip_geometry() {
  local id
  for id in $(shown_top_levels); do
    is_tooltip_window "$id" && window_geometry "$id" && return 0
  done
  return 1
}
tooltip_shown() { tooltip_geometry >/dev/null; }
tooltip_gone() { ! tooltip_shown; }

# Rests the pointer on the tray icon, coming from elsewhere, until the
# tooltip shows. Now and then Qt shows none for a hover; a person then moves
# the pointer a little on the icon, or leaves it and comes back, as this does.
hover_icon() {
  local x y w h attempt
  for attempt in 1 2 3 4; do
    read -r x y w h < <(icon_geometry) || return 1
    xdotool mousemove 600 200
    wait_for 10 tooltip_gone || return 1
    xdotool mousemove $((x + w / 2 - 1)) $((y + h / 2 - 1)) mousemove $((x + w / 2)) $((y + h / 2))
    wait_for 4 tooltip_shown && return 0
    xdotool mousemove $((x + w / 2 + 1)) $((y + h / 2 + 1))
    wait_for 4 tooltip_shown && return 0
  done
  return 1
}

# The shown tooltip's text as read off the screenshot SHOT (tesseract on the
# tooltip window's area, enlarged), one line each, blanks squeezed. The
# letters are those of Kippwerk's tooltips, or the "Y" may come out as a "¥".
tooltip_on_screen() {
  local shot=$1 x y w h letters
  letters=$(printf '%s' {A..Z} {a..z} {0..9})
  read -r x y w h < <(tooltip_geometry) || return 1
  convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -scale 400% "${shot%.png}-tooltip.png" &&
    tesseract "${shot%.png}-tooltip.png" - -l eng --psm 6 \
      -c "tessedit_char_whitelist=$letters+- " 2>/dev/null |
    sed 's/[[:space:]]\+/ /g; s/^ //; s/ $//' | grep .
}

# A case's checks: the first that fails leaves its description in FAILURE.
FAILURE=""
fail() {
  FAILURE=$*
  return 1
}
# check DESCRIPTION COMMAND...: the command must succeed.
check() {
  local what=$1
  shift
  "$@" || fail "$what"
}
