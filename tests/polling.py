"""Waiting, in the tests that drive the running program, for what it shows to come true."""

import time


def wait_until(what, predicate, timeout=20.0, pause=lambda: time.sleep(0.1)):
    """predicate()'s first true value, asked again after each pause(); fails with `what` once
    `timeout` seconds have gone by."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        pause()
