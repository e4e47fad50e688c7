"""The settings file at its largest and the one-shot flip: a settings file of
12 MB in 300,000 sections, with which Kippwerk starts (process start → hotkey
grabbed and icon docked), flips once with /KippSetAndTerminate (side by side
with wmctrl), and saves (inside one process); and the one-shot's floor, the
loading of the program with no X server to reach. Prints result lines (see
xbench.cpp and savebench.cpp) on stdout; figures only.

usage: settings.py XBENCH SAVEBENCH  (bench/settings.sh builds both and runs this)"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "x11"))
import kippwerk_x11 as kx  # noqa: E402

RUNS = os.environ.get("BENCH_SETTINGS_RUNS", "10")
ONESHOTS = os.environ.get("BENCH_ONESHOTS", "20")
SECTIONS = int(os.environ.get("BENCH_SETTINGS_SECTIONS", "300000"))
WORK = kx.BUILD / "bench" / "settings"
WMCTRL = "wmctrl -r :ACTIVE: -b toggle,above"


def log(text: str) -> None:
    print(f"    {text}", file=sys.stderr, flush=True)


def renamed(output: str, suffix: str) -> str:
    """The result lines with "-large" after their section, beside the plain run's."""
    return re.sub(r"^(result|error) (\S+) ", lambda m: f"{m[1]} {m[2]}{suffix} ", output,
                  flags=re.M)


def write_large_file(path: Path) -> None:
    # Sections of 40 bytes, "General" last, where a lookup has the farthest to go.
    with open(path, "w") as out:
        out.write("; a settings file that grew\n")
        for i in range(SECTIONS):
            out.write(f"[Section{i:06d}]\nValue=abcdefghijklmnopq\n")
        out.write("[General]\nSound=1\nAktiv=1\nAutostart=0\n")


def main(xbench: Path, savebench: Path) -> int:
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
            print(f"error setup settings: the virtual desktop did not start: {error}")
            return 1
        tree = kx.UserTree(WORK / "user")
        kippwerk = kx.Kippwerk(desktop, tree, program, processes, "")
        session = kippwerk.env(QT_LOGGING_RULES="")
        write_large_file(tree.ini)
        print(f"settings-file bytes={tree.ini.stat().st_size} sections={SECTIONS + 1}", flush=True)

        log(f"start-up with the large settings file, {RUNS} runs")
        run = subprocess.run([xbench, "startup", RUNS, program], env=session, stderr=errors,
                             capture_output=False, stdout=subprocess.PIPE, text=True)
        print(renamed(run.stdout, "-large"), end="", flush=True)

        log(f"one-shot flips with the large settings file, {ONESHOTS} runs each")
        run = subprocess.run([xbench, "oneshot", ONESHOTS, f"kippwerk={program} /KippSetAndTerminate",
                              f"wmctrl={WMCTRL}"], env=session, stderr=errors,
                             stdout=subprocess.PIPE, text=True)
        print(renamed(run.stdout, "-large"), end="", flush=True)

        log(f"the one-shot's floor: loading the program, {ONESHOTS} runs each")
        floor = {k: v for k, v in session.items() if k != "DISPLAY"}
        for name, command in (("kippwerk", [program, "/KippSetAndTerminate"]),
                              ("wmctrl", WMCTRL.split())):
            subprocess.run([savebench, "spawn", name, ONESHOTS, *command], env=floor,
                           stderr=subprocess.DEVNULL)

        log(f"first read and save of the large settings file, {RUNS} runs")
        subprocess.run([savebench, "file", tree.ini, RUNS])
        return 0
    finally:
        processes.end_all()


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1]), Path(sys.argv[2])))
