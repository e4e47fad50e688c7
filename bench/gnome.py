"""The GNOME half of the rules' figures: under a headless GNOME Shell (the
end-to-end harness of tests/gnome), the time from a ruled program's window
being created in the Shell to its being kept above, as the Shell's own clock
tells (the tests' probe extension notes both). Prints one result line in the
form of xbench's ("result rule-gnome kippwerk n=.. errors=.. min=.. median=..
p95=.. max=..", milliseconds); figures only.

usage: gnome.py  (bench/run.sh runs it; needs gnome-shell and a built Kippwerk)"""

import math
import os
import statistics
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path[:0] = [str(HERE.parent / "tests" / "gnome"), str(HERE.parent / "tests" / "common")]
import gnome_session as gs  # noqa: E402
import kippwerk_program as kp  # noqa: E402
from waiting import wait_for  # noqa: E402

ROUNDS = int(os.environ.get("BENCH_ROUNDS", "50"))
# One rule for the measured windows' program, the others for programs that never appear.
RULES = int(os.environ.get("BENCH_RULES", "400"))
RULE_PROGRAM = "KippwerkRegelBench"


def p95(values):
    """Nearest rank, as xbench takes it."""
    ordered = sorted(values)
    return ordered[max(math.ceil(0.95 * len(ordered)), 1) - 1]


def main() -> int:
    if gs.GNOME_SHELL is None:
        print("error rule-gnome kippwerk: gnome-shell is not installed")
        return 0
    binary = kp.kippwerk_binary()
    if not binary.exists():
        print(f"error rule-gnome kippwerk: no {binary}")
        return 0
    with tempfile.TemporaryDirectory(prefix="kippwerk-bench-gnome-") as root:
        session = gs.Session(Path(root))
        try:
            session.up()
            program = kp.Kippwerk(session, binary)
            rules = [f"Regel{i + 1}=KippwerkNie{i}" for i in range(RULES - 1)]
            program.settings.write_text("\n".join(
                ["[General]", "Sound=0", "[Immer im Vordergrund]",
                 *rules, f"Regel{RULES}={RULE_PROGRAM}"]) + "\n")
            program.start_ready()
            delays, errors = [], 0
            for i in range(ROUNDS):
                title = f"Regel-Fenster {i}"
                proc = session.start([sys.executable, gs.HERE / "testwindow.py", title,
                                      RULE_PROGRAM], session.root / "testwindow.log",
                                     env={"GDK_BACKEND": "wayland"})
                try:
                    wait_for(f"'{title}' above", lambda: session.window(title)[1], timeout=20)
                    created, above = session.probe("Timing", "(s)", (title,))
                    delays.append((above - created) / 1000)
                except AssertionError:
                    errors += 1
                finally:
                    proc.terminate()
                    proc.wait()
                    session.procs.remove(proc)
                    wait_for(f"'{title}' gone", lambda: not session.window(title)[0])
            program.end_all()
        finally:
            session.down()
    if not delays:
        print(f"result rule-gnome kippwerk n=0 errors={errors}")
        return 0
    print(f"result rule-gnome kippwerk n={len(delays)} errors={errors} min={min(delays):.3f} "
          f"median={statistics.median(delays):.3f} p95={p95(delays):.3f} "
          f"max={max(delays):.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
