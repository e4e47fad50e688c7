#!/usr/bin/env bash
# End-to-end tests of the Linux program on a virtual X desktop (pytest; see
# conftest.py). KIPPWERK_BIN picks the build under test; more arguments go to
# pytest, e.g. --suite all, -k menu, or a file such as test_menu.py.
set -euo pipefail
dir=$(cd "$(dirname "$0")" && pwd)
# Cases are named short from the suite's folder; a program named relative to here stays found.
if [ -n "${KIPPWERK_BIN:-}" ] && [ -e "$KIPPWERK_BIN" ]; then
  KIPPWERK_BIN=$(realpath "$KIPPWERK_BIN")
  export KIPPWERK_BIN
fi
cd "$dir"
export PYTHONDONTWRITEBYTECODE=1
# Debian's pytest belongs to Debian's Python, which another python3 on PATH may hide.
for python in python3 /usr/bin/python3; do
  if "$python" -c 'import pytest' 2>/dev/null; then
    exec "$python" -m pytest -c pytest.ini --rootdir . "$@"
  fi
done
echo "pytest is missing: apt-get install python3-pytest" >&2
exit 2
