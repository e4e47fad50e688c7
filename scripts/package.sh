#!/usr/bin/env bash
# Builds what a user installs and leaves it in dist/:
#   kippwerk_<version>_amd64.deb (and its -dbgsym), built by dpkg-buildpackage
#   trixie/kippwerk_<version>_amd64.deb, the same for Debian 13, built in its root
#   Kippwerk-<version>-setup.exe, the Windows installer (NSIS)
#   Kippwerk-<version>-windows.zip, the portable Windows programs
# The version is CMake's project version. Nothing is built inside the source
# tree: the Debian builds run on copies in build/deb*/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
DIST=$ROOT/dist
mkdir -p "$DIST"

echo "== Windows programs"
for preset in windows-x64 windows-x86; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -- -j2 >/dev/null
done

VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows-x64/CMakeCache.txt)
[ -n "$VERSION" ] || { echo "package.sh: no project version in build/windows-x64/CMakeCache.txt" >&2; exit 1; }
# The version block's four numbers: 1.0.0 is 1.0.0.0.
VERSION4=$VERSION
while [ "$(tr -cd . <<<"$VERSION4" | wc -c)" -lt 3 ]; do VERSION4+=.0; done
scripts/check-version.sh "$VERSION"
echo "version $VERSION"

echo "== Debian package"
scripts/build-deb.sh "$DIST"

echo "== Debian 13 package, built in a Debian 13 (trixie) root"
scripts/desktops/root.sh make trixie
# Its unit tests run there (nothing else builds for Debian 13), and a warning fails it.
DEB_BUILD_OPTIONS="werror" scripts/build-deb.sh "$DIST/trixie" trixie

echo "== Windows installer"
rm -f "$DIST"/Kippwerk-*-setup.exe
makensis -V2 -DVERSION="$VERSION" -DVERSION4="$VERSION4" -DBUILD="$ROOT/build" \
  -DRESOURCES="$ROOT/resources" -DOUTFILE="$DIST/Kippwerk-$VERSION-setup.exe" \
  packaging/windows/Kippwerk.nsi

echo "== portable zip"
ZIP_BUILD=$ROOT/build/zip
rm -rf "$ZIP_BUILD" "$DIST"/Kippwerk-*-windows.zip
top=$ZIP_BUILD/Kippwerk-$VERSION
mkdir -p "$top/64-Bit" "$top/32-Bit"
cp build/windows-x64/Kippwerk.exe "$top/64-Bit/"
cp build/windows-x86/Kippwerk.exe "$top/32-Bit/"
# Notepad of older Windows shows only CRLF line ends, and takes UTF-8 for
# what it is only after a byte-order mark.
{
  printf '\xEF\xBB\xBF'
  sed -e "s/@VERSION@/$VERSION/" -e 's/$/\r/' packaging/windows/LIESMICH.txt
} >"$top/LIESMICH.txt"
# The same bytes from the same programs: fixed times, no extra fields.
find "$top" -exec touch -d "@$(git log -1 --format=%ct 2>/dev/null || echo 0)" {} +
(cd "$ZIP_BUILD" && find "Kippwerk-$VERSION" | LC_ALL=C sort | zip -X -q -@ "$DIST/Kippwerk-$VERSION-windows.zip")

echo "== in dist/"
ls -l "$DIST"
