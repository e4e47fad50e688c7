"""Ending a desktop session's programs, as every desktop harness does."""

import contextlib
import signal
import subprocess


def end_newest_first(procs):
    """Ends each program, newest first: asked to end, then killed after 15 s."""
    for proc in reversed(procs):
        for sig, patience in ((signal.SIGTERM, 15), (signal.SIGKILL, None)):
            if proc.poll() is not None:
                break
            proc.send_signal(sig)
            with contextlib.suppress(subprocess.TimeoutExpired):
                proc.wait(patience)
