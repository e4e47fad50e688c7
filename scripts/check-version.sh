#!/usr/bin/env bash
# check-version.sh VERSION: the files that state the version by hand agree
# with CMake's project version (the Debian changelog, the AppStream release,
# the man page). Names each one that does not.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$1
status=0
expect() {
  local what=$1 found=$2
  if [ "$found" != "$version" ]; then
    echo "version: $what says \"$found\", CMake says \"$version\"" >&2
    status=1
  fi
}
expect debian/changelog "$(dpkg-parsechangelog -S Version)"
expect "the newest release in resources/local.kippwerk.Kippwerk.metainfo.xml" \
  "$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' resources/local.kippwerk.Kippwerk.metainfo.xml | head -1)"
expect "the man page resources/kippwerk.1" "$(sed -n 's/^\.TH .*"Kippwerk \([^"]*\)".*/\1/p' resources/kippwerk.1)"
exit $status
