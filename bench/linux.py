"""The Linux half of the benchmark: Kippwerk and xbindkeys+wmctrl side by side
on one virtual desktop (Xvfb, openbox, tint2 as tray host). Prints result
lines (see xbench.cpp) and "idle"/"memory" lines on stdout; figures only.

usage: linux.py XBENCH QTFLOOR  (bench/linux.sh builds both and runs this)"""

import math
import os
import shutil
import subprocess
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "x11"))
import kippwerk_x11 as kx  # noqa: E402

ROUNDS = os.environ.get("BENCH_ROUNDS", "50")
STARTS = os.environ.get("BENCH_STARTS", "20")
ONESHOTS = os.environ.get("BENCH_ONESHOTS", "20")
IDLE_SECONDS = int(os.environ.get("BENCH_IDLE_SECONDS", "60"))
# Rules in the settings file for the latency and idle figures: one for the
# measured windows' program, the others for programs that never appear.
RULES = int(os.environ.get("BENCH_RULES", "400"))
RULE_CLASS = "KippwerkRegelBench"
WORK = kx.BUILD / "bench" / "linux"


def log(text: str) -> None:
    print(f"    {text}", file=sys.stderr, flush=True)


def say(text: str) -> None:
    print(text, flush=True)


def status_field(pid: int, name: str) -> int:
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(name + ":"):
            return int(line.split()[1])
    return 0


def switches(pid: int, kind: str) -> int:
    """Context switches of all the process's threads."""
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            for line in (task / "status").read_text().splitlines():
                if line.startswith(kind + ":"):
                    total += int(line.split()[1])
        except OSError:
            continue
    return total


def ticks(pid: int) -> int:
    """utime + stime of the whole process, in clock ticks."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def idle_figures(pid: int) -> dict[str, int]:
    return {"voluntary": switches(pid, "voluntary_ctxt_switches"),
            "involuntary": switches(pid, "nonvoluntary_ctxt_switches"), "ticks": ticks(pid)}


def split_latency(latency: Path, trace: Path, prefix: Path) -> None:
    """Kippwerk's presses split in three by its trace, which shares the clock:
    press sent → key taken → request flushed (its own share) → PropertyNotify."""
    samples = [dict(w.split("=") for w in line.split()[2:]) for line in open(latency)
               if line.startswith("sample kippwerk ")]
    traces = [dict(w.split("=") for w in line.split()[1:]) for line in open(trace)]
    parts = {"to-key": [], "own-share": [], "to-notify": []}
    for sample in samples:
        start, end = float(sample["start"]), float(sample["end"])
        for entry in traces:
            key, sent = int(entry["key"]) / 1e6, int(entry["sent"]) / 1e6
            if start <= key <= sent <= end:
                parts["to-key"].append(key - start)
                parts["own-share"].append(sent - key)
                parts["to-notify"].append(end - sent)
                break
    for name, values in parts.items():
        Path(f"{prefix}-{name}.txt").write_text("".join(f"{v:.6f}\n" for v in values))


def rss_parts(pid: int) -> None:
    """Where Kippwerk's resident pages lie: anonymous or file-backed, and the
    largest mappings by file."""
    for kind in ("RssAnon", "RssFile"):
        say(f"rss-part {kind[3:]} rss_kb={status_field(pid, kind)}")
    rss: dict[str, int] = {}
    name = "[anon]"
    for line in Path(f"/proc/{pid}/smaps").read_text().splitlines():
        words = line.split()
        if "-" in words[0] and len(words) >= 5 and not words[0].endswith(":"):
            name = os.path.basename(words[5]) if len(words) > 5 else "[anon]"
        elif words[0] == "Rss:":
            rss[name] = rss.get(name, 0) + int(words[1])
    for name, kb in sorted(rss.items(), key=lambda item: -item[1])[:6]:
        say(f"rss-part {name} rss_kb={kb}")


def second_starts(program: Path, env: dict, runs: int, errors) -> str:
    """A start beside a Kippwerk that runs on, from the process's start to its
    end, as a result line; the running one is left as it was."""
    samples, failed = [], 0
    for _ in range(runs):
        begun = time.monotonic()
        done = subprocess.run([program], env=env, stderr=errors, timeout=60)
        samples.append((time.monotonic() - begun) * 1000)
        failed += done.returncode != 0
    samples.sort()
    median = statistics.median(samples)
    p95 = samples[max(math.ceil(0.95 * len(samples)), 1) - 1]
    return (f"result second-start kippwerk n={len(samples)} errors={failed} min={samples[0]:.3f} "
            f"median={median:.3f} p95={p95:.3f} max={samples[-1]:.3f}")


def main(xbench: Path, qtfloor: Path) -> int:
    program = kx.program_under_test()
    xhelper = kx.helper_build_dir(program) / "tests" / "x11" / "xhelper"
    shutil.rmtree(WORK, ignore_errors=True)
    WORK.mkdir(parents=True)
    processes = kx.Processes()
    errors = open(WORK / "xbench.err", "ab")
    try:
        desktop = kx.Desktop(WORK, xhelper, processes)
        try:
            desktop.start()
        except (RuntimeError, OSError) as error:
            say(f"error setup linux: the virtual desktop did not start: {error}")
            return 1
        kippwerk = kx.Kippwerk(desktop, kx.UserTree(WORK / "user"), program, processes, "")
        # The user's session as the end-to-end tests set it up, without their logs.
        session = kippwerk.env(QT_LOGGING_RULES="")

        log(f"start-up, {STARTS} runs")
        subprocess.run([xbench, "startup", STARTS, program], env=session, stderr=errors)

        # From here on Kippwerk keeps a few hundred programs on top by rule.
        kippwerk.tree.ini.parent.mkdir(parents=True, exist_ok=True)
        kippwerk.tree.ini.write_text(kx.ini_lines(
            "[Immer im Vordergrund]",
            *(f"Regel{n}=Programm{n} | *Fenster {n}*" for n in range(1, RULES)),
            f"Regel{RULES}={RULE_CLASS}"))
        say(f"rules count={RULES}")

        # The contenders for the rest: Kippwerk with its trace on, and xbindkeys
        # running wmctrl, each on its own combination.
        trace = WORK / "trace.txt"
        with open(trace, "wb") as sink:
            kippwerk.launch(pass_fds=[sink.fileno()],
                            env={**session, "KIPPWERK_TRACE_FD": str(sink.fileno())})
        if not kx.wait_for(desktop.icon_shown, 40):
            say("error setup kippwerk: no tray icon")
            return 1
        rc = WORK / "xbindkeysrc"
        rc.write_text('"wmctrl -r :ACTIVE: -b toggle,above"\n  control+alt + y\n')
        with open(WORK / "xbindkeys.log", "wb") as sink:
            xbindkeys = processes.start(["xbindkeys", "-n", "-f", rc], env=desktop.env,
                                        stdout=sink, stderr=sink)

        log(f"hotkey latency, {ROUNDS} presses each")
        latency = WORK / "latency.txt"
        with open(latency, "wb") as sink:
            measured = subprocess.run([xbench, "latency", ROUNDS, "kippwerk=t",
                                       "xbindkeys+wmctrl=y", "floor=@direct"], env=desktop.env,
                                      stdout=sink, stderr=errors)
        if measured.returncode != 0:
            say("error latency all: see build/bench/linux/xbench.err")
        for line in latency.read_text().splitlines():
            if not line.startswith("sample "):
                say(line)
        split_latency(latency, trace, WORK / "split")
        for part in ("to-key", "own-share", "to-notify"):
            with open(WORK / f"split-{part}.txt", "rb") as values:
                subprocess.run([xbench, "stats", f"kippwerk-{part}"], stdin=values)

        log(f"rule latency, {ROUNDS} windows")
        if subprocess.run([xbench, "rules", ROUNDS, RULE_CLASS], env=desktop.env,
                          stderr=errors).returncode != 0:
            say("error rule kippwerk: see build/bench/linux/xbench.err")

        log(f"one-shot flips, {ONESHOTS} runs each")
        # xbench splits each command at blanks.
        oneshot = subprocess.run([xbench, "oneshot", ONESHOTS,
                                  f"kippwerk={program} /KippSetAndTerminate",
                                  "wmctrl=wmctrl -r :ACTIVE: -b toggle,above"],
                                 env=session, stderr=errors)
        if oneshot.returncode != 0:
            say("error oneshot all: see build/bench/linux/xbench.err")

        log(f"second starts beside the running one, {ONESHOTS} runs")
        say(second_starts(program, session, int(ONESHOTS), errors))

        # Idle cost: all threads' voluntary switches and CPU ticks, no input.
        time.sleep(2)  # the last one-shot's sound and repaint die down
        contenders = {"kippwerk": kippwerk.proc.pid, "xbindkeys": xbindkeys.pid}
        before = {name: idle_figures(pid) for name, pid in contenders.items()}
        log(f"idle, {IDLE_SECONDS} s")
        time.sleep(IDLE_SECONDS)
        for name, pid in contenders.items():
            if not kx.pid_alive(pid):
                say(f"error idle {name}: not running")
                continue
            after = idle_figures(pid)
            threads = len(list(Path(f"/proc/{pid}/task").iterdir()))
            say(f"idle {name} seconds={IDLE_SECONDS} voluntary="
                f"{after['voluntary'] - before[name]['voluntary']} involuntary="
                f"{after['involuntary'] - before[name]['involuntary']} ticks="
                f"{after['ticks'] - before[name]['ticks']} threads={threads}")
            pss = next((line.split()[1] for line in
                        Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines()
                        if line.startswith("Pss:")), "0")
            say(f"memory {name} rss_kb={status_field(pid, 'VmRSS')} pss_kb={pss}")
        if kippwerk.running():
            rss_parts(kippwerk.proc.pid)

        # The same for the smallest Qt tray program, started only now so that it
        # shares no pages with Kippwerk while Kippwerk's PSS is read.
        with open(WORK / "qtfloor.log", "wb") as sink:
            floor = processes.start([qtfloor], env=session, stdout=sink, stderr=sink)
        time.sleep(5)  # it docks and settles; its RSS is read once
        if floor.poll() is None:
            say(f"memory qtfloor rss_kb={status_field(floor.pid, 'VmRSS')} "
                f"anon_kb={status_field(floor.pid, 'RssAnon')}")
        else:
            say("error memory qtfloor: did not start")
        return 0
    finally:
        processes.end_all()
        errors.close()


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1]), Path(sys.argv[2])))
