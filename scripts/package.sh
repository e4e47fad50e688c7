#!/usr/bin/env bash
# Builds what a user installs and leaves it in dist/:
#   kippwerk_<version>_amd64.deb (and its -dbgsym), built by dpkg-buildpackage
#   Kippwerk-<version>-setup.exe, the Windows installer (NSIS)
#   Kippwerk-<version>-windows.zip, the portable Windows programs
# The version is CMake's project version. Nothing is built inside the source
# tree: the Debian build runs on a copy in build/deb/.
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
DEB_BUILD=$ROOT/build/deb
rm -rf "$DEB_BUILD"
mkdir -p "$DEB_BUILD/kippwerk-$VERSION"
# The files of the repository as they are now, committed or not.
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar --null -T - -cf - | tar -xf - -C "$DEB_BUILD/kippwerk-$VERSION"
(
  cd "$DEB_BUILD/kippwerk-$VERSION"
  DEB_BUILD_OPTIONS="parallel=2 ${DEB_BUILD_OPTIONS:-}" \
    dpkg-buildpackage --build=binary --no-sign >"$DEB_BUILD/build.log" 2>&1
) || { tail -40 "$DEB_BUILD/build.log" >&2; echo "package.sh: dpkg-buildpackage failed (log: $DEB_BUILD/build.log)" >&2; exit 1; }
rm -f "$DIST"/kippwerk_*.deb "$DIST"/kippwerk-dbgsym_*.deb "$DIST"/kippwerk_*.buildinfo "$DIST"/kippwerk_*.changes
for file in "$DEB_BUILD"/kippwerk_"$VERSION"_*.deb "$DEB_BUILD"/kippwerk-dbgsym_"$VERSION"_*.*deb \
  "$DEB_BUILD"/kippwerk_"$VERSION"_*.buildinfo "$DEB_BUILD"/kippwerk_"$VERSION"_*.changes; do
  [ -e "$file" ] && mv "$file" "$DIST/"
done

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
