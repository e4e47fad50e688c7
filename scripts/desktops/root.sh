#!/usr/bin/env bash
# A Debian root of one release for building and testing Kippwerk on that
# release's desktops, kept between runs outside the clone.
#
#   scripts/desktops/root.sh make RELEASE        make the root, or keep the one there
#   scripts/desktops/root.sh run RELEASE CMD...  run CMD inside it, the clone at /src
#
# KIPPWERK_ROOTS names the folder of the roots (default /var/cache/kippwerk-roots).
# A root is made anew when its package list or the way it is made changes.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
clone=$(cd "$here/../.." && pwd)
roots=${KIPPWERK_ROOTS:-/var/cache/kippwerk-roots}
mirror=${KIPPWERK_MIRROR:-http://deb.debian.org/debian}

usage() {
  sed -n '5,6p' "$0" | sed 's/^# *//' >&2
  exit 2
}

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)

packages() { sed 's/#.*//' "$here/packages.txt" | tr -s ' \n' '\n' | sed '/^$/d' | sort -u; }

# How a root is made: raise it when a change below makes older roots unfit.
layout=2
# What a root is made of: its packages and its layout. A change to either makes it anew.
recipe() { { packages; echo "layout $layout"; } | sha256sum | cut -c1-16; }

seconds_since() { echo $(($(date +%s) - $1)); }

make_root() {
  local release=$1 root="$roots/$1" want
  want="$release $(recipe)"
  if [ -f "$root/.kippwerk-recipe" ] && [ "$(cat "$root/.kippwerk-recipe")" = "$want" ]; then
    echo "root $release: kept from an earlier run ($root)"
    return
  fi
  command -v debootstrap >/dev/null || "${as_root[@]}" apt-get install -y -qq debootstrap
  echo "root $release: made anew in $root (the package list or this script changed, or none was there)"
  "${as_root[@]}" rm -rf "$root" "$root.new"
  "${as_root[@]}" mkdir -p "$roots"
  local new="$root.new" start
  # Debian 12's debootstrap knows no release after trixie; sid's script serves them.
  local script=/usr/share/debootstrap/scripts/$release
  [ -e "$script" ] || script=/usr/share/debootstrap/scripts/sid
  start=$(date +%s)
  echo "root $release: debootstrap --variant=minbase from $mirror"
  "${as_root[@]}" debootstrap --variant=minbase "$release" "$new" "$mirror" "$script" >"$roots/$release.debootstrap.log" 2>&1 ||
    { tail -20 "$roots/$release.debootstrap.log" >&2; exit 1; }
  echo "root $release: debootstrap took $(seconds_since "$start") s"

  # The archive here is a snapshot: a testing release's Release file is past its Valid-Until.
  "${as_root[@]}" tee "$new/etc/apt/apt.conf.d/90kippwerk" >/dev/null <<'EOF'
Acquire::Check-Valid-Until "false";
APT::Install-Recommends "false";
Dpkg::Use-Pty "false";
EOF
  # A stable release takes its point updates too; testing and unstable have none.
  {
    echo "deb $mirror $release main"
    if [ "$release" = trixie ]; then echo "deb $mirror $release-updates main"; fi
  } | "${as_root[@]}" tee "$new/etc/apt/sources.list" >/dev/null

  start=$(date +%s)
  local list
  list=$(packages | tr '\n' ' ')
  # run by the root's shell, with the packages as its arguments: one word each
  # shellcheck disable=SC2016,SC2086
  in_root_raw "$new" sh -c 'set -e
    apt-get update -qq
    apt-get install -y -qq --print-uris "$@" |
      awk "/^\x27/ { n++; b += \$3 } END { printf \"downloads %d packages, %d MB\\n\", n, b / 1e6 }"
    apt-get install -y -qq "$@" >/var/log/kippwerk-install.log 2>&1 ||
      { tail -30 /var/log/kippwerk-install.log; exit 1; }
    apt-get clean' sh $list
  echo "root $release: packages installed in $(seconds_since "$start") s, $(du -sh "$new" | cut -f1) on disk"
  echo "$want" | "${as_root[@]}" tee "$new/.kippwerk-recipe" >/dev/null
  "${as_root[@]}" mv "$new" "$root"
}

# Runs a command in a root: a mount namespace of its own with /proc, /sys and
# /dev bound, fresh /tmp and /dev/shm, and the clone at /src.
in_root_raw() {
  local root=$1
  shift
  "${as_root[@]}" unshare --mount --fork -- /bin/bash -s -- "$root" "$clone" "$@" <<'EOF'
set -euo pipefail
root=$1 clone=$2
shift 2
mount --make-rprivate /
for d in proc sys dev dev/pts; do mkdir -p "$root/$d"; mount --rbind "/$d" "$root/$d"; done
mount -t tmpfs tmpfs "$root/dev/shm"
mount -t tmpfs tmpfs "$root/tmp"
# mutter and KWin start XWayland only with a sticky, world-writable socket folder.
mkdir -m 1777 "$root/tmp/.X11-unix"
mkdir -p "$root/src"
mount --bind "$clone" "$root/src"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 TERM=dumb \
  DEBIAN_FRONTEND=noninteractive CI="${CI:-}" "$@"
EOF
}

[ $# -ge 2 ] || usage
command=$1 release=$2
shift 2
case "$command" in
  make) make_root "$release" ;;
  run)
    [ -f "$roots/$release/.kippwerk-recipe" ] || { echo "no root for $release: make it first" >&2; exit 1; }
    in_root_raw "$roots/$release" "$@"
    ;;
  *) usage ;;
esac
