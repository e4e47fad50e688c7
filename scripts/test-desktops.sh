#!/usr/bin/env bash
# Kippwerk on the desktops of newer Debian releases: for each release named
# (default: trixie forky sid), a Debian root of it (made once, kept in
# KIPPWERK_ROOTS between runs), Kippwerk built inside with warnings as errors,
# its unit tests, and the KWin and GNOME suites run there unchanged.
#
#   scripts/test-desktops.sh [RELEASE...]
#
# KIPPWERK_SUITES chooses the suites (default "kwin gnome"); arguments after
# "--" go to each suite's pytest (for example -- -k menu).
set -euo pipefail
cd "$(dirname "$0")/.."

releases=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do releases+=("$1"); shift; done
[ "${1:-}" = -- ] && shift
[ ${#releases[@]} -eq 0 ] && releases=(trixie forky sid)
suites=${KIPPWERK_SUITES:-kwin gnome}

summary=()
stage() {  # NAME COMMAND...: runs it, says how long it took, returns its status
  local name=$1 start=$SECONDS status=0
  shift
  echo "== $name"
  "$@" || status=$?
  echo "== $name: $((SECONDS - start)) s"
  return "$status"
}

for release in "${releases[@]}"; do
  stage "$release: root" scripts/desktops/root.sh make "$release"
  # shellcheck disable=SC2016 # expanded by the root's shell
  versions=$(scripts/desktops/root.sh run "$release" sh -c \
    'printf "%s, KWin %s, Qt %s, g++ %s" "$(gnome-shell --version)" \
       "$(kwin_wayland --version 2>/dev/null | cut -d" " -f2)" \
       "$(dpkg-query -W -f="\${Version}" qt6-base-dev | cut -d+ -f1)" "$(g++ -dumpfullversion)"')
  echo "$release: $versions"
  build=build/desktop-$release
  # The compiler's cache lives in the root, so a kept root builds an unchanged
  # tree again in seconds.
  stage "$release: build and unit tests" scripts/desktops/root.sh run "$release" bash -c "
    set -e; cd /src
    export CCACHE_DIR=/var/cache/kippwerk-ccache CCACHE_BASEDIR=/src CCACHE_NOHASHDIR=1
    cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIPPWERK_WERROR=ON \
      -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
    cmake --build $build
    ctest --test-dir $build --output-on-failure -j2 >$build/ctest.log || { cat $build/ctest.log; exit 1; }
    grep 'tests passed' $build/ctest.log"
  # Every suite runs, whatever the one before it found; the table says which passed.
  for suite in $suites; do
    if stage "$release: $suite suite" scripts/desktops/root.sh run "$release" env \
      KIPPWERK_BIN="/src/$build/kippwerk" /src/tests/"$suite"/run-e2e.sh "$@"; then
      summary+=("$release: $versions: $suite suite passed")
    else
      summary+=("$release: $versions: $suite suite FAILED")
      failed=1
    fi
  done
done

echo "== desktops tried on $(date -u +%Y-%m-%d)"
printf '%s\n' "${summary[@]}"
exit "${failed:-0}"
