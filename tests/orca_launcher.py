#!/usr/bin/python3
"""Starts Orca with its debug log written line by line.

orca_launcher.py LOG [ORCA-ARG...]

Orca opens the file of --debug-file with Python's default buffering, so what it says reaches the
file only in blocks of several kilobytes, and a test reading it would wait for text that Orca has
long spoken. This runs /usr/bin/orca in this same interpreter with that one file opened
line-buffered; every other file opens as Orca asks.
"""

import builtins
import os
import runpy
import sys

if len(sys.argv) < 2:
    sys.exit(__doc__)
log = os.path.abspath(sys.argv[1])
system_open = builtins.open


def open_line_buffered(file, mode="r", *args, **kwargs):
    if isinstance(file, str) and os.path.abspath(file) == log and "w" in mode:
        kwargs["buffering"] = 1
        return system_open(file, mode, **kwargs)
    return system_open(file, mode, *args, **kwargs)


builtins.open = open_line_buffered
sys.argv = ["/usr/bin/orca", "--debug-file", log, *sys.argv[2:]]
runpy.run_path("/usr/bin/orca", run_name="__main__")
