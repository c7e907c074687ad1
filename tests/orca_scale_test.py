#!/usr/bin/python3
"""What Orca says when the list is long and the listing takes minutes.

orca_scale_test.py PROGRAM

Runs inside tests/atspi_session.sh, with Orca set up as tests/orca_speech_test.py sets it up (a
namespace and HOME of its own, speech-dispatcher started by tests/orca_launcher.py), and reads
Orca's debug log. A listing of [0, 4 * 10^8] (21,336,326 lines, most of a minute) sends Orca no
more events than it keeps up with: its log never reports a flood (Orca 43 stops handling events
that do not come from the focus once more than 50 wait, and the count told at the end would be
one of them), where-am-I is answered meanwhile, and the count is spoken once, at the end. The
list of those lines is entered, left and entered again, each time with its name, its count and
its current line spoken at once (a reader that walked its children to count them would take
hours). With Orca frozen (SIGSTOP), keys and the close box still reach the window: it goes on
painting, and the close ends a listing at once.

Without Orca the test is skipped.
"""

import os
import signal
import subprocess
import sys
import time
import unittest

import atspi_list_test as session  # noqa: E402
import orca_speech_test as speech  # noqa: E402

PROGRAM = None
LONG_END = "400000000"
LONG_LINES = 21336326


def orca_pid(orca):
    """Orca's own process: the first in its namespace, the only child of unshare."""
    unshare = orca.process.pid
    with open("/proc/%d/task/%d/children" % (unshare, unshare)) as children:
        return int(children.read().split()[0])


def window_ids(pid):
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], check=True,
                          capture_output=True, text=True, timeout=10).stdout.split()


def window_image(pid):
    """The pixels of the window of process `pid`, as the X server has them (xwd)."""
    return subprocess.run(["xwd", "-silent", "-id", window_ids(pid)[0]], check=True,
                          capture_output=True, timeout=10).stdout


def close_window(pid):
    """Sends the window of process `pid` WM_DELETE_WINDOW, as a window manager's close box does."""
    from Xlib import X, display, protocol

    ids = window_ids(pid)
    x = display.Display()
    try:
        for wid in ids:
            window = x.create_resource_object("window", int(wid))
            window.send_event(protocol.event.ClientMessage(
                window=window, client_type=x.intern_atom("WM_PROTOCOLS"),
                data=(32, [x.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0])),
                event_mask=0)
        # Waits until the server has the request: a flush alone, right before the close, was
        # seen to lose it.
        x.sync()
    finally:
        x.close()


class OrcaAtScale(unittest.TestCase):
    orca = None

    @classmethod
    def setUpClass(cls):
        cls.orca = speech.Orca()

    @classmethod
    def tearDownClass(cls):
        cls.orca.stop()

    def setUp(self):
        self.program = session.Program(PROGRAM)
        self.addCleanup(self.program.stop)

    def heard(self, since):
        return speech.spoken(self.orca.speech()[since:])

    def wait_heard(self, what, predicate, since, timeout):
        """The first utterance since `since` that `predicate` accepts, and when it was seen."""
        deadline = time.monotonic() + timeout
        while True:
            found = next((u for u in self.heard(since) if predicate(u)), None)
            if found is not None:
                return found, time.monotonic()
            if time.monotonic() > deadline:
                self.fail("%s not heard within %.0f s; heard %s" % (what, timeout,
                                                                   self.heard(since)[-12:]))
            time.sleep(0.05)

    def quiet(self):
        """Waits until Orca has said nothing new for 1.5 s; the utterances so far."""
        said, still_since = len(self.orca.speech()), time.monotonic()
        while time.monotonic() - still_since < 1.5:
            time.sleep(0.1)
            if len(self.orca.speech()) != said:
                said, still_since = len(self.orca.speech()), time.monotonic()
        return said

    def to_the_button(self, end):
        """Types [0, end] and takes the focus to the button with Tab, as an Orca user does."""
        program = self.program
        program.type_into(program.start, "0")
        program.type_into(program.end, end)
        for key in ("Tab", "Tab"):
            session.xdotool("key", key)
        session.wait_until("the button focused",
                           lambda: session.pyatspi.STATE_FOCUSED in session.states(program.button),
                           5)
        return self.quiet()

    def test_a_long_listing_is_told_and_its_list_entered_at_once(self):
        mark = self.to_the_button(LONG_END)
        log_start = self.orca.log_size()
        began = time.monotonic()
        session.xdotool("key", "space")
        # Orca's own keys reach it during the listing: where am I, on the button.
        time.sleep(5)
        asked = len(self.orca.speech())
        session.xdotool("key", "KP_Enter")
        answer, at = self.wait_heard("where am I during the listing",
                                     lambda u: not u.endswith(" percent."), asked, 10)
        self.assertEqual(answer, "معالجة push button.")
        self.assertIsNone(self.program.process.poll())
        self.assertNotEqual(self.program.list.queryTable().nRows, LONG_LINES, "still listing")
        told, _ = self.wait_heard("the count", lambda u: u.startswith("notification "), mark, 240)
        listing = time.monotonic() - began
        table = self.program.list.queryTable()
        self.assertEqual(table.nRows, LONG_LINES)
        count = told[len("notification "):].rstrip(".")
        mark = self.quiet()
        with open(self.orca.log, errors="replace") as log:
            log.seek(log_start)
            during = log.read()
        floods = [line for line in during.splitlines() if "FLOOD?" in line or "DELUGE!" in line]
        self.assertEqual(floods[:3], [], "Orca's queue during a listing of %.0f s" % listing)
        progress = [u for u in speech.spoken(self.orca.speech()) if u.endswith(" percent.")]
        print("listing of %.0f s: count %r heard once; Orca read the progress %d times"
              % (listing, count, len(progress)), flush=True)
        self.assertEqual([u for u in self.heard(0) if u.startswith("notification ")], [told])

        line = "2."
        for entry in ("entered", "entered again"):
            with self.subTest(entry):
                key = time.monotonic()
                session.xdotool("key", "shift+Tab")
                _, at = self.wait_heard("the current line", lambda u: u == line, mark, 15)
                self.assertLessEqual(at - key, 2.0, "the list spoken %.1f s after the key"
                                     % (at - key))
                self.assertEqual(self.heard(mark),
                                 [session.LIST_NAME + " " + count + ".", "list.", line])
                session.xdotool("key", "Down")
                self.wait_heard("the line after", lambda u: u == "3.", mark, 5)
                line = "3."
                session.xdotool("key", "Tab")
                self.wait_heard("the button", lambda u: u == "معالجة push button.", mark, 5)
                mark = self.quiet()

    def test_close_ends_a_listing_while_orca_is_frozen(self):
        self.to_the_button("2147483647")
        session.xdotool("key", "space")
        time.sleep(2)
        orca = orca_pid(self.orca)
        os.kill(orca, signal.SIGSTOP)
        try:
            # Keys that Qt hands to the frozen screen reader first.
            for key in ("Down", "shift+Tab", "a"):
                session.xdotool("key", key)
            time.sleep(2)
            self.assertIsNone(self.program.process.poll(), "still listing")
            # The window is drawn anew meanwhile: the count on the progress strip moves on.
            first = window_image(self.program.process.pid)
            time.sleep(1)
            self.assertNotEqual(window_image(self.program.process.pid), first,
                                "the window repaints while Orca is frozen")
            began = time.monotonic()
            close_window(self.program.process.pid)
            try:
                self.program.process.wait(5)
            except subprocess.TimeoutExpired:
                self.fail("the program still runs 5 s after the close")
            took = time.monotonic() - began
            print("closed %.3f s after WM_DELETE_WINDOW, Orca frozen" % took, flush=True)
            self.assertLessEqual(took, 0.5)
        finally:
            os.kill(orca, signal.SIGCONT)


def main():
    global PROGRAM
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = sys.argv.pop(1)
    if not os.access(speech.ORCA, os.X_OK) or speech.shutil.which("unshare") is None:
        print("[  SKIPPED ] Orca is not installed (packages orca, speech-dispatcher)")
        sys.exit(speech.SKIP)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    session.Atspi.set_timeout(5000, 20000)
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
