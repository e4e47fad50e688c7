#!/usr/bin/env bash
# Checks what scripts/package.sh left in dist/: the Debian package (lintian,
# AppStream, installed with apt-get, the Linux end-to-end suite against
# /usr/bin/kippwerk, removed again), the same for the Debian 13 package in
# its Debian 13 root with the KWin and GNOME suites, the portable zip, and under Wine the
# installer (a silent install for the current user and one for all users, the
# installed program flipping a window, a silent uninstall that leaves only
# the settings file). Installs and removes the package on this machine: needs
# root or sudo.
set -uo pipefail
cd "$(dirname "$0")/.." || exit
status=0

echo "== Debian package and portable zip"
# Debian's pytest, whichever python3 comes first on the PATH.
PYTEST=(pytest-3)
command -v pytest-3 >/dev/null || PYTEST=(python3 -m pytest)
"${PYTEST[@]}" -q -p no:cacheprovider tests/packages || status=1

echo "== Debian 13 package in its Debian 13 (trixie) root: the KWin and GNOME suites against it"
# The suites' helpers come from the package's own build there.
version=$(sed -n 's/^project(Kippwerk VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# shellcheck disable=SC2012 # one folder named obj-<triplet> by debhelper
helpers=$(cd build/deb-trixie/kippwerk-"$version" 2>/dev/null && ls -d obj-*/tests/kwin 2>/dev/null | head -1)
if [ -z "$helpers" ]; then
  echo "no build of the Debian 13 package in build/deb-trixie: run scripts/package.sh" >&2
  status=1
else
  scripts/desktops/root.sh run trixie env KIPPWERK_DIST=/src/dist/trixie \
    KIPPWERK_PACKAGE_SUITES="kwin gnome" \
    KIPPWERK_TEST_HELPERS="/src/build/deb-trixie/kippwerk-$version/$helpers" \
    python3 -m pytest -q -p no:cacheprovider /src/tests/packages/test_debian.py || status=1
fi

echo "== Windows installer under Wine"
source tests/win32/lib.sh
trap end_all EXIT
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
SETUP=$REPO_ROOT/dist/Kippwerk-$VERSION-setup.exe
if [ ! -f "$SETUP" ] || [ ! -f "$BUILD/KippwerkDriver.exe" ]; then
  fail installer "dist/$(basename "$SETUP") or the driver is missing: run scripts/package.sh"
else
  INSTALLER_TESTS=$E2E/installer
  mkdir -p "$INSTALLER_TESTS/work"
  # The shipped installer is a 32-bit program (it runs on every Windows). A
  # kernel without 32-bit support cannot start Wine's 32-bit loader; there
  # the same script is built for 64-bit and that build is checked instead.
  if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
    echo "This machine cannot run 32-bit programs: checking a 64-bit build of the same installer script."
    SETUP=$INSTALLER_TESTS/Kippwerk-$VERSION-setup.exe
    VERSION4=$VERSION
    while [ "$(tr -cd . <<<"$VERSION4" | wc -c)" -lt 3 ]; do VERSION4+=.0; done
    makensis -V2 "-XTarget amd64-unicode" -DVERSION="$VERSION" -DVERSION4="$VERSION4" \
      -DBUILD="$REPO_ROOT/build" -DRESOURCES="$REPO_ROOT/resources" -DOUTFILE="$SETUP" \
      packaging/windows/Kippwerk.nsi || fail installer "the 64-bit build of the installer failed"
  fi
  if start_xvfb && make_prefix "$INSTALLER_TESTS/prefix"; then
    KIPPWERK_SETUP=$(windows_path "$SETUP") KIPPWERK_VERSION=$VERSION \
      driver "" "$INSTALLER_TESTS/prefix" "$INSTALLER_TESTS/work" installer
  else
    fail installer "no virtual X screen or Wine prefix"
  fi
fi
[ "$FAILURES" -eq 0 ] || status=1

if [ $status -eq 0 ]; then echo "All package checks passed."; else echo "Package checks failed."; fi
exit $status
