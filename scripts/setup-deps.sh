#!/usr/bin/env bash
# Installs the Debian packages Kippwerk needs. Safe to run again: apt-get skips
# what is already there.
#
#   scripts/setup-deps.sh [program] [demo]
#
# "program": building and running the Linux program; "demo": besides, the
# virtual desktop that shows it at work where there is no display (the build
# of its helpers brings the unit tests' libraries). Without an argument:
# everything that building, running and testing Kippwerk needs.
set -euo pipefail

program=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-wayland x11proto-dev libxkbcommon-dev libxcb1-dev libxcb-keysyms1-dev libxcb-ewmh-dev libxcb-xkb-dev
  libcanberra-dev libasound2-dev sound-theme-freedesktop
)
demo=(
  libgtest-dev libgmock-dev libxcb-xtest0-dev
  xvfb openbox tint2 x11-utils x11-xserver-utils xdotool imagemagick desktop-file-utils
  libglib2.0-bin dbus-x11 fonts-dejavu-core python3
)
tests=(
  # linters (scripts/lint.sh)
  clang-format shellcheck flake8 eslint
  # fuzzing
  clang libclang-rt-14-dev
  # Windows cross build and Wine
  g++-mingw-w64-x86-64-win32 g++-mingw-w64-i686-win32 binutils-mingw-w64 wine64
  # leak check of the Linux program in the fault tests
  valgrind
  # reading the tray's tooltip off a screenshot
  tesseract-ocr
  # the Linux program's KWin way and its tests under a headless Plasma Wayland session
  kwin-wayland xwayland waybar xterm libwayland-bin libwayland-dev plasma-wayland-protocols
  # the KWin harness's calls on the session bus
  python3-gi
  # the GNOME way: Kippwerk's Shell extension (checked under gjs) and its tests under a headless
  # GNOME Shell on Wayland, with a tray host; a GTK window and images for the tests
  gnome-shell mutter gnome-shell-extension-appindicator gjs gir1.2-gtk-3.0 gir1.2-gdkpixbuf-2.0
  # benchmarks: the usual alternative to compare with
  xbindkeys wmctrl
  # packages: Debian package, Windows installer and zip, and their checks
  debhelper dpkg-dev fakeroot lintian appstream nsis zip python3-pytest file
  # Debian roots of newer releases, for their desktops and their package
  debootstrap
  # the installer is a 32-bit program (so that it runs on every Windows): Wine's 32-bit half
  wine32:i386
)

packages=()
for group in "${@:-program demo tests}"; do
  for name in $group; do
    case $name in
      program) packages+=("${program[@]}") ;;
      demo) packages+=("${demo[@]}") ;;
      tests) packages+=("${tests[@]}") ;;
      *) echo "setup-deps.sh: no group \"$name\" (program, demo, tests)" >&2; exit 2 ;;
    esac
  done
done

# Kippwerk's KWin script is tested under Node.js; a machine may have its own.
[[ " ${packages[*]} " == *" kwin-wayland "* ]] && ! command -v node >/dev/null && packages+=(nodejs)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${as_root[@]}" dpkg --add-architecture i386
fi
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
