#!/usr/bin/env bash
# Faults and hostile input for the Linux program: damaged settings files, races
# of starts, kills during a write, the tray host or the X server gone, and a
# Valgrind run. The cases are in test_faults_*.py; KIPPWERK_BIN picks the build.
exec "$(dirname "$0")/run-e2e.sh" --suite faults "$@"
