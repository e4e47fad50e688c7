# shellcheck shell=bash
# Shared by run-e2e.sh, run-faults.sh and screenshot.sh: the builds, a virtual X screen and
# fresh Wine prefixes whose programs all share one Wine desktop named "shell"
# (it shows a taskbar with a notification area).

REPO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WIN32_TESTS_LIB=$REPO_ROOT/tests/win32/lib.sh
BUILD=$REPO_ROOT/build/windows-x64
# shellcheck disable=SC2034  # used by the scripts that source this file
E2E=$BUILD/e2e
WINE=$(command -v wine64 || echo /usr/lib/wine/wine64)
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEDEBUG=-all

XVFB_PID=""
PREFIXES=()

# build_preset PRESET: configures a Windows preset when it has no build
# tree yet, then brings its programs up to date (quick when they are).
build_preset() {
  local preset=$1
  (
    cd "$REPO_ROOT" || exit 1
    if [ ! -f "build/$preset/CMakeCache.txt" ]; then
      cmake --preset "$preset" >/dev/null || exit 1
    fi
    cmake --build --preset "$preset" -- -j2 >/dev/null
  ) && [ -f "$REPO_ROOT/build/$preset/Kippwerk.exe" ]
}

# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.2
  done
}

# start_xvfb: a virtual screen on a display that Xvfb picks itself and
# reports on a file descriptor, so that runs started together never collide;
# sets DISPLAY.
start_xvfb() {
  local reported display
  reported=$(mktemp) || return 1
  Xvfb -displayfd 3 -screen 0 1024x768x24 -ac -nolisten tcp 3>"$reported" >/dev/null 2>&1 &
  XVFB_PID=$!
  if wait_for 60 grep -qx '[0-9][0-9]*' "$reported"; then
    display=$(head -n 1 "$reported")
    export DISPLAY=":$display"
    rm -f "$reported"
    return 0
  fi
  kill "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
  rm -f "$reported"
  return 1
}

# unprivileged_user: the name of a system user without rights of its own,
# made when missing (needs root). Wine run by root writes through read-only
# files and reads every file, so such cases run as this user.
unprivileged_user() {
  local user=kippwerk-e2e
  id "$user" >/dev/null 2>&1 ||
    useradd --system --no-create-home --shell /usr/sbin/nologin "$user" >/dev/null 2>&1 ||
    id "$user" >/dev/null 2>&1 || return 1
  echo "$user"
}

# make_prefix DIR [USER]: a fresh prefix whose programs run on the "shell" desktop.
make_prefix() {
  local dir=$1 user=${2:-} attempt
  for attempt in 1 2; do
    rm -rf "$dir"
    mkdir -p "$dir"
    [ -n "$user" ] && chown "$user" "$dir"
    [ "$attempt" -eq 1 ] && PREFIXES+=("$dir:$user")
    # Wine's own words go to a log beside the prefix, shown when the prefix fails.
    if boot_prefix "$dir" "$user" >"$dir.log" 2>&1; then
      return 0
    fi
    echo "make_prefix: attempt $attempt at $dir failed; the end of $dir.log:" >&2
    tail -n 15 "$dir.log" >&2
    # A first boot can fail on a server that still holds the folder: end it, once more.
    as_user "$dir" "$user" "$WINESERVER" -k >/dev/null 2>&1
    sleep 2
  done
  return 1
}

boot_prefix() {
  local dir=$1 user=$2
  as_user "$dir" "$user" "$WINE" wineboot -i &&
    as_user "$dir" "$user" "$WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f &&
    as_user "$dir" "$user" "$WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d 1024x768 /f &&
    # A service of the new prefix now and then never ends, and the server with
    # it: bounded, so that the boot is made once more instead of waiting forever.
    as_user "$dir" "$user" timeout 120 "$WINESERVER" -w
}

# as_user PREFIX USER COMMAND...: runs a command in a prefix, as that user when one is given.
as_user() {
  local prefix=$1 user=$2
  shift 2
  if [ -n "$user" ]; then
    runuser -u "$user" -- env HOME="$prefix/.." WINEPREFIX="$prefix" WINEDEBUG=-all DISPLAY="$DISPLAY" "$@"
  else
    env WINEPREFIX="$prefix" "$@"
  fi
}

# case_dir WORKDIR NAME: the directory that the driver gives the case of
# that name (below the work directory's "Prüfung Ω").
case_dir() { printf '%s/Pr\xc3\xbcfung \xce\xa9/%s' "$1" "$2"; }

# windows_path PATH: the path as a Wine program sees it (Z: is the root).
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

end_all() {
  local entry
  for entry in "${PREFIXES[@]}"; do
    as_user "${entry%%:*}" "${entry#*:}" "$WINESERVER" -k >/dev/null 2>&1
  done
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
}

# The suites' tally: one PASS or FAIL line per case, a FAIL with its reason.
PASSES=0
FAILURES=0
pass() {
  echo "PASS $1"
  PASSES=$((PASSES + 1))
}
fail() {
  echo "FAIL $1${2:+: $2}"
  FAILURES=$((FAILURES + 1))
}

# driver USER PREFIX WORKDIR SUITE-OR-CASE...: runs the driver's cases under
# Wine and passes on their lines; a driver that dies without a FAIL line
# fails too.
driver() {
  local user=$1 prefix=$2 work=$3
  shift 3
  local output status
  # shellcheck disable=SC2016  # expanded by the inner shell
  output=$(timeout 900 bash -c 'source "$1"; shift; as_user "$@"' _ "$WIN32_TESTS_LIB" \
    "$prefix" "$user" "$WINE" "$(windows_path "$BUILD/KippwerkDriver.exe")" \
    "$(windows_path "$BUILD/Kippwerk.exe")" "$(windows_path "$work")" "$@" 2>&1 | tr -d '\r')
  status=$?
  grep -E '^(PASS|FAIL) ' <<<"$output"
  PASSES=$((PASSES + $(grep -c '^PASS ' <<<"$output")))
  FAILURES=$((FAILURES + $(grep -c '^FAIL ' <<<"$output")))
  if [ "$status" -ne 0 ] && ! grep -q '^FAIL ' <<<"$output"; then
    fail "driver $*" "ended with status $status: $(tail -3 <<<"$output" | tr '\n' ' ')"
  fi
}

# summary: the closing line of the suite named in SUITE; true when nothing failed.
summary() {
  echo "${SUITE:-Windows tests}: $PASSES passed, $FAILURES failed in $SECONDS s"
  [ "$FAILURES" -eq 0 ]
}

# give_up NAME REASON: a failed step that the rest of the suite needs.
give_up() {
  fail "$1" "$2"
  summary
  exit 1
}
