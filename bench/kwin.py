"""The KWin half of the rules' benchmark: in a headless Plasma Wayland session
(the end-to-end harness's, tests/kwin), the time from a ruled program's
window being added to KWin's workspace to KWin having it kept above. Both
moments are taken inside KWin, by a script of the benchmark's own that
follows the workspace, so that neither the bus nor the program measured adds
its own delay. Prints a "result" line (see table.py); figures only.

usage: kwin.py  (bench/kwin.sh builds the program and runs this)"""

import os
import re
import statistics
import sys
import tempfile
import uuid
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.path[:0] = [str(REPO / "tests" / "kwin"), str(REPO / "tests" / "common")]
import kwin_session as ks  # noqa: E402

ROUNDS = int(os.environ.get("BENCH_ROUNDS", "50"))
RULES = int(os.environ.get("BENCH_RULES", "400"))
RULE_PROGRAM = "KippwerkRegelBench"


def say(text: str) -> None:
    print(text, flush=True)


def log(text: str) -> None:
    print(f"    {text}", file=sys.stderr, flush=True)


def main() -> int:
    if ks.KWIN is None:
        say("error setup kwin: kwin_wayland is not installed")
        return 1
    build = ks.Build()
    if build.missing():
        say("error setup kwin: not built: " + ", ".join(map(str, build.missing())))
        return 1
    with tempfile.TemporaryDirectory(prefix="kippwerk-bench-kwin-") as root:
        session = ks.Session(Path(root), build)
        try:
            session.up()
            session.settings.write_text("\n".join(
                ["[Immer im Vordergrund]",
                 *(f"Regel{n}=Programm{n} | *Fenster {n}*" for n in range(1, RULES)),
                 f"Regel{RULES}={RULE_PROGRAM}"]) + "\n")
            session.start_ready()
            marker = f"rule-{uuid.uuid4().hex}"
            session.run_script("bench-rules", (
                "workspace.clientAdded.connect(function (w) {\n"
                f'  if (String(w.resourceClass) !== "{RULE_PROGRAM}") return;\n'
                "  var added = Date.now();\n"
                f'  if (w.keepAbove) return print("{marker} 0");\n'
                "  var done = false;\n"
                "  w.keepAboveChanged.connect(function () {\n"
                "    if (done || !w.keepAbove) return;\n"
                "    done = true;\n"
                f'    print("{marker} " + (Date.now() - added));\n'
                "  });\n"
                "});\n"))

            def figures():
                text = session.kwin_log.read_text(errors="replace")
                return [int(m) for m in re.findall(re.escape(marker) + r" (\d+)", text)]

            log(f"rule latency under KWin, {ROUNDS} windows, {RULES} rules")
            for n in range(ROUNDS):
                caption = f"Bench {n}"
                session.open_program_window(caption, RULE_PROGRAM)
                ks.wait_for(f"{caption} kept above", lambda: len(figures()) > n)
                session.close_window(caption)
            values = sorted(figures())
            p95 = values[min(len(values) - 1, round(0.95 * (len(values) - 1)))]
            say(f"rules count={RULES}")
            say(f"result rule-kwin kippwerk n={len(values)} median={statistics.median(values)} "
                f"min={values[0]} p95={p95} max={values[-1]}")
        except (AssertionError, OSError) as error:
            say(f"error rule-kwin kippwerk: {error}")
            return 1
        finally:
            session.down()
    return 0


if __name__ == "__main__":
    sys.exit(main())
