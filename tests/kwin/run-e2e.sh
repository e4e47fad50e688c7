#!/usr/bin/env bash
# End-to-end tests of the Linux program in a headless Plasma Wayland session
# (pytest, a file per topic; fixtures in conftest.py); arguments go to pytest,
# e.g. -k menu. KIPPWERK_BIN picks the program (default build/linux/kippwerk).
set -euo pipefail
cd "$(dirname "$0")/../.."
# Debian's pytest belongs to Debian's Python, which another python3 on PATH may hide.
for python in python3 /usr/bin/python3; do
  if "$python" -c 'import pytest' 2>/dev/null; then
    exec "$python" -m pytest -q tests/kwin "$@"
  fi
done
echo "pytest is missing (package python3-pytest)" >&2
exit 1
