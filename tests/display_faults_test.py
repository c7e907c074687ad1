"""The program when its display fails: none to start on, one that does not answer, and one lost
while the program runs, idle or in the middle of a listing.

Each case runs the program against X servers of its own (private Xvfbs on displays that they
pick themselves), which it stops, kills or freezes as the case needs. What must hold: exit
status 1 (a status, not a signal, so no core), exactly one line on stderr saying what is
missing or what was lost, and, for a display lost, the end within a second.

    display_faults_test.py PROGRAM
"""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = None
# A session's runtime directory, private as a session's is; without one Qt warns on stderr.
RUNTIME_DIR = tempfile.TemporaryDirectory()
os.chmod(RUNTIME_DIR.name, 0o700)


def clean_environment(**extra):
    """The caller's environment without its display, session or platform choice."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
                        "SESSION_MANAGER", "QT_STYLE_OVERRIDE")}
    env["XDG_RUNTIME_DIR"] = RUNTIME_DIR.name
    env.update(extra)
    return env


class Xvfb:
    """A private X server, stopped by its PID however the case ends."""

    def __enter__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-dpi", "96",
             "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as reported:
            number = reported.readline().strip()
        if not number:
            raise RuntimeError("Xvfb reported no display")
        self.display = ":" + number
        for _ in range(100):
            if subprocess.run(["xprop", "-root"], env=clean_environment(DISPLAY=self.display),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
                return self
            time.sleep(0.1)
        raise RuntimeError("Xvfb on %s never answered" % self.display)

    def __exit__(self, *_):
        if self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGCONT)
            self.stop()

    def stop(self):
        """Ends the server with SIGTERM: its clients' connections close as with SIGKILL, and it
        removes its lock file and socket, which another server starting meanwhile could
        otherwise take over half-way."""
        self.process.terminate()
        self.process.wait()


class Program:
    """The program started with an environment, its stderr kept in a file."""

    def __init__(self, env):
        self.stderr = tempfile.TemporaryFile()
        self.process = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.DEVNULL,
                                        stderr=self.stderr)

    def wait(self, seconds):
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise

    def __del__(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.stderr.close()

    def error_lines(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors="replace").splitlines()

    def cpu_seconds(self):
        with open("/proc/%d/stat" % self.process.pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def xdotool(display, *args):
    return subprocess.run(["xdotool", *args], env=clean_environment(DISPLAY=display),
                          capture_output=True, text=True, check=True).stdout


def window_of(display, program):
    pid = program.process.pid
    for _ in range(100):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                               env=clean_environment(DISPLAY=display), capture_output=True,
                               text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.1)
    raise AssertionError("the program's window never showed on %s (status %s, stderr %s)" %
                         (display, program.process.poll(), program.error_lines()))


class DisplayFaults(unittest.TestCase):

    def assert_one_line_exit(self, program, status, *words):
        self.assertEqual(status, 1, "exit status (a negative one is a signal)")
        lines = program.error_lines()
        self.assertEqual(len(lines), 1, lines)
        for word in words:
            self.assertIn(word, lines[0])

    def assert_ends_within_a_second(self, program, since, what):
        """The program's exit status, once it has ended within a second of `since`."""
        try:
            status = program.wait(5)
        except subprocess.TimeoutExpired:
            self.fail("the program went on more than 5 s after " + what)
        seconds = time.monotonic() - since
        print("ended %.3f s after %s, status %d: %s" %
              (seconds, what, status, program.error_lines()))
        self.assertLess(seconds, 1.0)
        return status

    def test_no_display_to_start_on(self):
        with Xvfb() as frozen:
            # A server that takes the connection and then never answers: stopped.
            os.kill(frozen.process.pid, signal.SIGSTOP)
            cases = [
                ("neither variable set", clean_environment(), 5, ["DISPLAY", "WAYLAND_DISPLAY"]),
                ("xcb chosen, DISPLAY unset", clean_environment(QT_QPA_PLATFORM="xcb"), 5,
                 ["DISPLAY"]),
                ("no server on DISPLAY", clean_environment(DISPLAY=":%d" % (900 + os.getpid() % 99)),
                 5, ["DISPLAY=:"]),
                ("a server that does not answer", clean_environment(DISPLAY=frozen.display), 15,
                 ["DISPLAY=" + frozen.display, "did not answer"]),
                ("no compositor on WAYLAND_DISPLAY",
                 clean_environment(WAYLAND_DISPLAY="absent-%d" % os.getpid(),
                                   QT_QPA_PLATFORM="wayland"), 5, ["WAYLAND_DISPLAY"]),
            ]
            for name, env, limit, words in cases:
                with self.subTest(name):
                    program = Program(env)
                    status = program.wait(limit)
                    self.assert_one_line_exit(program, status, *words)

    def lose_display(self, listing, kill_client=False):
        with Xvfb() as server:
            program = Program(clean_environment(DISPLAY=server.display))
            window = window_of(server.display, program)
            if listing:
                # Without a window manager the window takes the focus only when given it; it
                # opens with the focus in the start box, and Tab goes on to the end box, the
                # list and the button.
                xdotool(server.display, "windowfocus", "--sync", window)
                xdotool(server.display, "type", "--delay", "20", "0")
                xdotool(server.display, "key", "Tab")
                xdotool(server.display, "type", "--delay", "20", "2147483647")
                xdotool(server.display, "key", "Tab", "Tab", "space")
                # The whole range takes the better part of an hour: once the program has used
                # half a second of processor time since the click, it is listing. On a busy
                # machine that takes longer than half a second, so it is waited for.
                before = program.cpu_seconds()
                deadline = time.monotonic() + 10
                while program.cpu_seconds() - before < 0.5 and time.monotonic() < deadline:
                    time.sleep(0.1)
                self.assertGreaterEqual(program.cpu_seconds() - before, 0.5,
                                        "the program is listing")
            else:
                time.sleep(0.5)
            self.assertIsNone(program.process.poll())
            killed = time.monotonic()
            if kill_client:
                # The server lives on and closes the program's connection (xkill).
                subprocess.run(["xkill", "-id", window], env=clean_environment(DISPLAY=server.display),
                               capture_output=True, check=True)
            else:
                server.stop()
            status = self.assert_ends_within_a_second(
                program, killed, "its display was lost (%s)" % ("listing" if listing else "idle"))
            self.assert_one_line_exit(program, status)
            # The program's own line, listing or idle, not the toolkit's.
            self.assertRegex(program.error_lines()[0],
                             r"^primes-in-range: the connection to the X display :\d+ was lost$")

    def test_command_line_answers_with_a_display_or_without(self):
        # (arguments, status, stdout's first line, the stderr line's words)
        cases = [
            (["--help"], 0, "Usage: primes-in-range [--help] [--version] [Qt's options]", None),
            (["-h"], 0, "Usage: primes-in-range [--help] [--version] [Qt's options]", None),
            (["--version"], 0, "primes-in-range 1.0.0", None),
            (["-reverse", "-style", "Fusion", "--version"], 0, "primes-in-range 1.0.0", None),
            (["--bogus"], 2, None, ["unknown option '--bogus'", "--help"]),
            (["-style", "Fusion", "extra"], 2, None, ["unexpected argument 'extra'"]),
        ]
        with Xvfb() as server:
            for where, env in (("no display", clean_environment()),
                               ("a display", clean_environment(DISPLAY=server.display))):
                for arguments, status, out, words in cases:
                    with self.subTest(where=where, arguments=arguments):
                        done = subprocess.run([PROGRAM, *arguments], env=env, capture_output=True,
                                              text=True, timeout=10)
                        self.assertEqual(done.returncode, status, done.stderr)
                        if out is not None:
                            self.assertEqual(done.stdout.splitlines()[0], out)
                            self.assertEqual(done.stderr, "")
                        else:
                            self.assertEqual(done.stdout, "")
                            lines = done.stderr.splitlines()
                            self.assertEqual(len(lines), 1, lines)
                            for word in words:
                                self.assertIn(word, lines[0])

    def test_display_lost_in_the_middle_of_a_listing(self):
        self.lose_display(listing=True)

    def test_display_lost_while_idle(self):
        self.lose_display(listing=False)

    def test_connection_closed_by_the_server_while_idle(self):
        self.lose_display(listing=False, kill_client=True)

    def test_window_destroyed_from_outside_ends_the_program(self):
        with Xvfb() as server:
            program = Program(clean_environment(DISPLAY=server.display))
            window = window_of(server.display, program)
            time.sleep(0.5)
            destroyed = time.monotonic()
            xdotool(server.display, "windowclose", window)  # XDestroyWindow
            status = self.assert_ends_within_a_second(program, destroyed,
                                                      "its window was destroyed")
            self.assertEqual(status, 0)
            self.assertEqual(program.error_lines(), [])


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
