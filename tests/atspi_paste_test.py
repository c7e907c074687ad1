#!/usr/bin/python3
"""Long pastes into the running program, under real X with the caret blinking in the box.

atspi_paste_test.py PROGRAM

Runs inside tests/atspi_session.sh, like atspi_list_test.py, whose Program it uses. For each
size, the text (zeros and a 7) goes on the X clipboard (xclip), and Ctrl+A Ctrl+V pastes it over "5"
in Text1. A text as long as a box holds goes in whole; longer ones (10^6 and 10^7 characters)
are refused whole, and the box still holds "5". Either way the program's resident memory grows
by at most 50 MB. With the caret blinking in the box, ten AT-SPI calls 0.2 s apart measure how
long its event loop takes to come round; those figures are printed, not judged (speed is the
benchmarks' to measure).
"""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_list_test as session  # noqa: E402

PROGRAM = None
# What a box holds (window/entry_box.h).
MAX_LENGTH = 10_000
MEMORY_SLACK = 50 * 1024 * 1024


def resident_bytes(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    raise AssertionError("no VmRSS for %d" % pid)


class Clipboard:
    """xclip owning the X clipboard with a text, stopped by its PID."""

    def __init__(self, text):
        # -loops 0 serves until stopped; -quiet keeps it in the foreground, as our child.
        self.process = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"],
                                        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.process.stdin.write(text.encode())
        self.process.stdin.close()
        session.wait_until("xclip owning the clipboard", self._owns, 20)

    @staticmethod
    def _owns():
        found = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"],
                               capture_output=True, timeout=10)
        return found.returncode == 0 and b"STRING" in found.stdout

    def stop(self):
        self.process.terminate()
        self.process.wait()


class LongPastes(unittest.TestCase):
    program = None

    @classmethod
    def setUpClass(cls):
        cls.program = session.Program(PROGRAM)

    @classmethod
    def tearDownClass(cls):
        cls.program.stop()

    def answer_seconds(self):
        """Ten AT-SPI calls 0.2 s apart: the longest the program took to answer one."""
        window = self.program.window
        longest = 0.0
        for _ in range(10):
            time.sleep(0.2)
            began = time.monotonic()
            window.queryComponent().getExtents(session.pyatspi.DESKTOP_COORDS)
            longest = max(longest, time.monotonic() - began)
        return longest

    def paste(self, length):
        program = self.program
        text = "0" * (length - 1) + "7"
        program.type_into(program.start, "5")
        content = program.start.queryText()
        idle_answer = self.answer_seconds()
        before = resident_bytes(program.process.pid)
        clipboard = Clipboard(text)
        try:
            session.xdotool("key", "ctrl+a", "ctrl+v")
            kept = length <= MAX_LENGTH
            expected = length if kept else 1
            # Long enough for the program to have read the clipboard and taken it or not.
            time.sleep(3)
            session.wait_until("the box settled", lambda: content.characterCount == expected, 30)
            if kept:
                self.assertEqual(content.getText(0, -1), text)
            else:
                self.assertEqual(content.getText(0, -1), "5")
            answer = self.answer_seconds()
            after = resident_bytes(program.process.pid)
        finally:
            clipboard.stop()
        print("\n%d characters pasted, %s: event loop answers within %.0f ms (%.0f ms before), "
              "resident %+.1f MB" % (length, "kept" if kept else "refused", answer * 1000,
                                     idle_answer * 1000, (after - before) / 2**20))
        self.assertLess(after - before, MEMORY_SLACK)

    def test_a_paste_as_long_as_a_box_holds_goes_in_whole(self):
        self.paste(MAX_LENGTH)

    def test_a_million_characters_are_refused_whole(self):
        self.paste(10**6)

    def test_ten_million_characters_are_refused_whole(self):
        self.paste(10**7)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
