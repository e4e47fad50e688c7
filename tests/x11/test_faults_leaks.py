"""Leaks: one start, flip and exit under Valgrind's memcheck. (The sanitizer
build's own leak check runs in every case: see the kw fixture.)"""

import os
import re
import shutil
from pathlib import Path

import pytest

import kippwerk_x11 as kx
from kippwerk_x11 import check, wait_for

pytestmark = pytest.mark.faults


def plain_program(program: Path) -> Path:
    """Valgrind cannot run a sanitizer build: it takes the plain one then."""
    if "VALGRIND_KIPPWERK" in os.environ:
        return Path(os.environ["VALGRIND_KIPPWERK"])
    preset = kx.preset_of(program)
    return kx.BUILD / "linux" / "kippwerk" if preset and "asan" in preset else program


def our_losses(text: str) -> tuple[str, list[str]]:
    """The summary of definite losses, and the loss records that are ours: those
    whose first frame below the allocator and the standard library is the
    program's own code."""
    summary = re.search(r"definitely lost: ([\d,]+) bytes in ([\d,]+) blocks", text)
    ours = []
    for record in re.split(r"\n==\d+== \n", text):
        if "are definitely lost" not in record:
            continue
        for frame in re.findall(r"(?:at|by) 0x[0-9A-F]+: (.*)", record):
            if "vg_replace_malloc" in frame or frame.startswith(
                    ("operator new", "malloc", "calloc", "realloc", "strdup", "std::",
                     "__gnu_cxx::")) or "libstdc++" in frame:
                continue
            if "kippwerk::" in frame or (re.search(
                    r"\((Kippwerk|KippForm|[A-Z]\w+)\.(cpp|h):\d+\)", frame) and "/usr/" not in frame):
                ours.append(record.strip())
            break
    total = f"{summary.group(1)} bytes in {summary.group(2)} blocks" if summary else "none"
    return total, ours


def test_valgrind_start_flip_exit(kw, desktop, tree, program, note):
    """No block that is definitely lost may have been allocated by our code."""
    valgrind = shutil.which("valgrind")
    check(valgrind, "valgrind is not installed")
    plain = plain_program(program)
    check(os.access(plain, os.X_OK), f"{plain} missing: Valgrind needs a build without sanitizers")
    window = desktop.open_test_window("Fenster Valgrind")
    log = tree.root / "memcheck.txt"
    # Under Valgrind the icon may dock long before the hotkey is grabbed: the
    # press waits for the program's own word that it is ready.
    kw.start_ready(exe=[valgrind, "--tool=memcheck", "--leak-check=full",
                        "--show-leak-kinds=definite", "--num-callers=40", f"--log-file={log}",
                        plain], timeout=180)
    check(wait_for(desktop.icon_shown, 60), "tray icon under Valgrind")
    check(desktop.activate(window), "window not activated")
    desktop.press_hotkey()
    check(wait_for(lambda: desktop.is_above(window), 60), "the press flips under Valgrind")
    kw.exit_through_menu(180)
    text = log.read_text(errors="replace")
    total, ours = our_losses(text)
    errors = re.findall(r"ERROR SUMMARY: [\d,]+ errors", text)
    note(f"valgrind_start_flip_exit: definitely lost in all: {total}; "
         f"errors: {errors[-1] if errors else 'none'}")
    check(not ours, f"definitely lost blocks of ours: {' '.join(ours)[:1500]}")
