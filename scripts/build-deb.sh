#!/usr/bin/env bash
# Builds the Debian package from the files of the repository as they are now
# (committed or not) and leaves it in OUTDIR: kippwerk_<version>_<arch>.deb,
# its -dbgsym, .buildinfo and .changes. Built for this machine's Debian, or
# with RELEASE inside that release's Debian root (scripts/desktops/root.sh).
# Nothing is built inside the source tree: the build runs on a copy in
# build/deb-<release>/.
#
#   scripts/build-deb.sh OUTDIR [RELEASE]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
# shellcheck disable=SC2015 # the usage when either test fails
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: scripts/build-deb.sh OUTDIR [RELEASE]" >&2; exit 2; }
mkdir -p "$1"
OUT=$(cd "$1" && pwd)
RELEASE=${2:-}

VERSION=$(sed -n 's/^project(Kippwerk VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$VERSION" ] || { echo "build-deb.sh: no project version in CMakeLists.txt" >&2; exit 1; }
DEB_BUILD=$ROOT/build/deb${RELEASE:+-$RELEASE}
rm -rf "$DEB_BUILD"
mkdir -p "$DEB_BUILD/kippwerk-$VERSION"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar --null -T - -cf - | tar -xf - -C "$DEB_BUILD/kippwerk-$VERSION"

if [ -z "$RELEASE" ]; then
  (cd "$DEB_BUILD/kippwerk-$VERSION" &&
    DEB_BUILD_OPTIONS="parallel=2 ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage --build=binary --no-sign) \
    >"$DEB_BUILD/build.log" 2>&1 || failed=1
else
  # The root's compiler cache serves the same copy built again.
  scripts/desktops/root.sh run "$RELEASE" env DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-}" \
    CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache \
    CCACHE_DIR=/var/cache/kippwerk-ccache \
    bash -c "cd /src/build/deb-$RELEASE/kippwerk-$VERSION && DEB_BUILD_OPTIONS=\"parallel=2 \$DEB_BUILD_OPTIONS\" dpkg-buildpackage --build=binary --no-sign" \
    >"$DEB_BUILD/build.log" 2>&1 || failed=1
fi
if [ -n "${failed:-}" ]; then
  tail -40 "$DEB_BUILD/build.log" >&2
  echo "build-deb.sh: dpkg-buildpackage failed (log: $DEB_BUILD/build.log)" >&2
  exit 1
fi
rm -f "$OUT"/kippwerk_*.deb "$OUT"/kippwerk-dbgsym_*.deb "$OUT"/kippwerk_*.buildinfo "$OUT"/kippwerk_*.changes
for file in "$DEB_BUILD"/kippwerk_"$VERSION"_*.deb "$DEB_BUILD"/kippwerk-dbgsym_"$VERSION"_*.*deb \
  "$DEB_BUILD"/kippwerk_"$VERSION"_*.buildinfo "$DEB_BUILD"/kippwerk_"$VERSION"_*.changes; do
  [ -e "$file" ] && mv "$file" "$OUT/"
done
echo "Debian package${RELEASE:+ for $RELEASE} in $OUT"
