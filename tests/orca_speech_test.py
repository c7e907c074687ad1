#!/usr/bin/python3
"""What a screen reader says of the running program: Orca, headless, with every control.

orca_speech_test.py PROGRAM

Runs inside tests/atspi_session.sh (a private session bus and AT-SPI bus on the X server of
./test). Starts Orca, then PROGRAM, drives the window with real X keys (xdotool) as a user of
Orca would, and reads what Orca sends to speech, step by step, from its debug log.

Orca runs in a PID namespace of its own (unshare), where it sees no other Orca: it would refuse
to start beside one, and its --replace would end every process named orca on the machine. Its
HOME is private; there tests/orca_launcher.py sets up and starts the speech-dispatcher it speaks
through. Orca logs every key it is given, so a key that leaves its log unchanged for a few
seconds means that Orca is stuck (on a blocked speech path, say): the test then stops at once,
saying whether speech-dispatcher still answers. Everything is stopped by PID: the namespace's
first process, whose end takes the namespace's other processes (speech-dispatcher among them)
with it.

Without Orca the test is skipped; tests/atspi_list_test.py reads the same tree through pyatspi.
"""

import atexit
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import atspi_list_test as session  # noqa: E402
from atspi_paste_test import Clipboard  # noqa: E402
import orca_launcher  # noqa: E402

PROGRAM = None
ORCA = "/usr/bin/orca"
LAUNCHER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "orca_launcher.py")
SKIP = 77

LIST = session.LIST_NAME
PICTURE = "غربال الأعداد الأولية: 2 3 5 7 11 13 17"
# Label5, the rule a range keeps: read once with each box, after the box's caption.
RULE = session.RULE
FROM = "من : %s text." % RULE
TO = "إلى : %s text." % RULE
BOX_HOLDS = 40000
REFUSED = "notification النص أطول مما يتسع له المربع: %d حرف على الأكثر." % BOX_HOLDS


class Orca:
    """Orca in a namespace and a HOME of its own, its speech read from its debug log."""

    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="orca-home-")
        self.log = os.path.join(self.home, "orca-debug.log")
        env = dict(os.environ, HOME=self.home, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        # As for the program: the bus is found through the session bus.
        env.pop("AT_SPI_BUS_ADDRESS", None)
        unshare = ["unshare", "--pid", "--fork", "--mount-proc", "--kill-child"]
        if os.geteuid() != 0:
            unshare[1:1] = ["--user", "--map-root-user"]
        self.output = open(os.path.join(self.home, "orca.out"), "w")
        self.process = subprocess.Popen(
            [*unshare, "/usr/bin/python3", LAUNCHER, self.log], env=env, stdout=self.output,
            stderr=subprocess.STDOUT, start_new_session=True)
        try:
            session.polling.wait_until(
                "Orca speaking", lambda: self._running() and "Screen reader on." in self.speech(),
                60)
        except BaseException:
            self.stop()
            raise

    def _running(self):
        if self.process.poll() is not None:
            raise AssertionError("Orca ended:\n" + self.tail())
        return True

    def log_size(self):
        try:
            return os.path.getsize(self.log)
        except OSError:
            return 0

    def answers(self, since, seconds=5):
        """Fails at once, naming the cause, if Orca has written nothing since the log had `since`
        bytes (keys pressed then) for `seconds`."""
        deadline = time.monotonic() + seconds
        while self._running() and self.log_size() <= since:
            if time.monotonic() > deadline:
                speech = ("speech-dispatcher still answers" if orca_launcher.speech_answers(
                    self.home, 3) else "speech-dispatcher does not answer either")
                raise AssertionError(
                    "Orca stopped answering: nothing in its log for %d s after a key; %s.\n"
                    "speech-dispatcher's log ends:\n%s\nOrca's output ends:\n%s" % (
                        seconds, speech, orca_launcher.speech_log(self.home), self.tail()))
            time.sleep(0.1)

    def tail(self):
        self.output.flush()
        with open(os.path.join(self.home, "orca.out"), errors="replace") as out:
            return out.read()[-3000:]

    def log_text(self, since=0):
        """Orca's debug log from byte `since` on."""
        try:
            with open(self.log, "rb") as log:
                log.seek(since)
                return log.read().decode(errors="replace")
        except FileNotFoundError:
            return ""

    def speech(self):
        """Everything Orca has sent to speech so far, one utterance an item."""
        try:
            with open(self.log, errors="replace") as log:
                text = log.read()
        except FileNotFoundError:
            return []
        return re.findall(r"SPEECH OUTPUT: '(.*?)' ?\{", text)

    def stop(self):
        """Ends the namespace by its first process, then unshare; both by PID."""
        if self.process.poll() is None:
            try:
                with open("/proc/%d/task/%d/children" % (self.process.pid, self.process.pid)) as f:
                    first = [int(pid) for pid in f.read().split()]
            except OSError:
                first = []
            for pid in first:
                os.kill(pid, signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                # unshare then kills the namespace's first process, and the kernel the rest.
                self.process.kill()
                self.process.wait()
        self.output.close()
        shutil.rmtree(self.home, ignore_errors=True)


def spoken(utterances):
    """The utterances without Orca's echo of the keys pressed ('tab ', 'left shift ', '1 ')."""
    return [u for u in utterances if not u.endswith(" ")]


class OrcaSpeaks(unittest.TestCase):
    orca = None
    program = None

    @classmethod
    def setUpClass(cls):
        cls.orca = Orca()
        atexit.register(cls.orca.stop)
        cls.mark = len(cls.orca.speech())
        cls.program = session.Program(PROGRAM)
        atexit.register(cls.program.stop)

    @classmethod
    def tearDownClass(cls):
        if cls.program is not None:
            cls.program.stop()
        if cls.orca is not None:
            cls.orca.stop()

    def says(self, step, expected, *keys):
        """Presses the keys, then expects Orca to say exactly `expected` and nothing after. What
        Orca logged meanwhile is kept in `logged`."""
        logged_from = self.orca.log_size()
        pressed = time.monotonic()
        for index, key in enumerate(keys):
            if index > 0:
                time.sleep(0.3)
            since = self.orca.log_size()
            session.xdotool("key", key)
            pressed = time.monotonic()
            self.orca.answers(since)
        deadline = pressed + 10
        heard, last_heard = [], pressed
        while True:
            now = spoken(self.orca.speech()[self.mark:])
            if now != heard:
                heard, last_heard = now, time.monotonic()
            if heard == expected or time.monotonic() > deadline:
                break
            time.sleep(0.1)
        # What was heard, and its last utterance's time after the last key, for the run's log.
        print("%4.1f s  %s: %s" % (last_heard - pressed, step, heard), flush=True)
        if heard == expected:
            # Nothing more comes: a description or a second reading would follow at once.
            time.sleep(1.0)
            heard = spoken(self.orca.speech()[self.mark:])
        self.mark = len(self.orca.speech())
        self.logged = self.orca.log_text(logged_from)
        # Each step is judged on its own, so that one fault does not hide those after it.
        with self.subTest(step):
            self.assertEqual(heard, expected)

    def quiet(self):
        """Lets Orca finish what it says (nothing new for 1.5 s), and forgets it."""
        said, still_since = len(self.orca.speech()), time.monotonic()
        deadline = still_since + 15
        while time.monotonic() - still_since < 1.5 and time.monotonic() < deadline:
            time.sleep(0.1)
            if len(self.orca.speech()) != said:
                said, still_since = len(self.orca.speech()), time.monotonic()
        self.mark = said

    def test_every_step_of_a_session(self):
        program = self.program
        self.says("window opens", ["الأعداد الأولية frame.", FROM])
        self.says("Tab to the empty Text2", [TO], "Tab")
        self.says("Tab to the empty List1", [LIST, "list.", "فارغة."], "Tab")
        self.says("Tab to the button", ["معالجة push button."], "Tab")
        self.says("Tab to Picture1", [PICTURE + " image."], "Tab")
        self.says("where am I on Picture1", [PICTURE + " image."], "KP_Enter")
        self.says("Shift+Tab back to the button", ["معالجة push button."], "shift+Tab")
        # Both boxes empty: the range is rejected and the list stays empty, silently.
        self.says("Space with a rejected range", [], "space")

        program.type_into(program.start, "0")
        program.type_into(program.end, "100")
        self.quiet()
        self.says("Tab to List1, still empty", [LIST, "list.", "فارغة."], "Tab")
        self.says("Tab to the button", ["معالجة push button."], "Tab")
        # The count, in Arabic; the focus stays on the button, which is not spoken again.
        self.says("Space with [0, 100]", ["notification 25 عددًا."], "space")

        self.says("Shift+Tab into the filled List1",
                  [LIST, "List with 25 items.", "2."], "shift+Tab")
        for line in ("3", "5", "7", "11"):
            self.says("Down to " + line, [line + "."], "Down")
        self.says("where am I on a line", ["list item.", "11.", "5 of 25."], "KP_Enter")
        self.says("Tab to the button", ["معالجة push button."], "Tab")
        self.says("Shift+Tab back into List1", [LIST, "List with 25 items.", "11."],
                  "shift+Tab")
        # Tab selects a box's whole text; it is read once, whole, and in Arabic: Orca asks for
        # the language of the text's attribute. (Orca 43 only logs that request and speaks in
        # its own locale's voice; later ones switch to it.)
        self.says("Shift+Tab into Text2 holding 100", [TO, "100 selected."],
                  "shift+Tab")
        with self.subTest("the language Orca asks for the box's text"):
            self.assertIn("'ar'", re.findall(r"voice requested with language=('[^']*')",
                                             self.logged))

        # Wider than Text1: its tooltip shows it whole, and is not read as a description.
        program.type_into(program.start, "727110889")
        self.quiet()
        self.says("Tab to Text2", [TO, "100 selected."], "Tab")
        # QLineEdit drops its selection when it loses the focus, before the next control takes
        # it, and Orca says so.
        self.says("Tab from the selected Text2 to List1",
                  ["Text unselected.", LIST, "List with 25 items.", "11."], "Tab")
        self.says("Tab to the button", ["معالجة push button."], "Tab")
        self.says("Tab to Picture1", [PICTURE + " image."], "Tab")
        self.says("Tab round into Text1 holding 727110889",
                  [FROM, "727110889 selected."], "Tab")

        # A paste one character longer than a box holds is refused whole, and the note that
        # shows at the box is spoken.
        clipboard = Clipboard("7" * (BOX_HOLDS + 1))
        try:
            self.quiet()
            self.says("Ctrl+V of a text too long for the box", [REFUSED], "ctrl+v")
        finally:
            clipboard.stop()
        # For the run's log: the languages Orca's speech went out in, as speech-dispatcher
        # logged them (Orca 43 takes them from its own locale).
        print("speech-dispatcher was told:", sorted(set(re.findall(
            r"SET self LANGUAGE (\S+)", orca_launcher.speech_log(self.orca.home, None)))))

def main():
    global PROGRAM
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = sys.argv.pop(1)
    if not os.access(ORCA, os.X_OK) or shutil.which("unshare") is None:
        print("[  SKIPPED ] Orca is not installed (packages orca, speech-dispatcher)")
        sys.exit(SKIP)
    # Stopped by ./test or CTest: Orca and the program go too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    session.Atspi.set_timeout(5000, 20000)
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
