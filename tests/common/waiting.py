"""Waiting for a state, as every desktop harness does: polled, never slept."""

import time

# The machine is shared and loaded: generous limits, always polled.
TIMEOUT = 40


def wait_for(what, check, timeout=TIMEOUT):
    """Polls check until it gives something true, and returns that."""
    end = time.monotonic() + timeout
    while not (value := check()):
        if time.monotonic() > end:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.1)
    return value
