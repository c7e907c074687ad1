"""The program in a Wayland session: Debian's weston (headless backend) with XWayland, in a
private runtime directory, XDG_SESSION_TYPE=wayland and qt6-wayland installed.

    wayland_session_test.py PROGRAM APP_ID

With an X server reachable (DISPLAY set), and no platform chosen, the window is an X11 client
of XWayland, with the fixed size and the frame without minimise or maximise that X11 can ask
for; the program speaks no Wayland. A platform the user chose (QT_QPA_PLATFORM=wayland,
-platform wayland) holds. With no DISPLAY, it runs natively: the app id is the desktop entry's
id, and the minimum size equals the maximum. What Qt sends the compositor is read from
WAYLAND_DEBUG's log of its requests.

Natively, the frame is Qt's own (weston draws none): under weston on its X11 backend, inside a
private Xvfb so that clicks reach it, the title bar's buttons are counted on a screenshot, and
its maximise and minimise are clicked: the program goes on, and its window shows again at its
own size.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from logged_process import LoggedProcess
from polling import wait_until

PROGRAM = None
APP_ID = None
TITLE = "الأعداد الأولية"


class Weston:
    """weston on the headless backend with XWayland, or on its X11 backend inside the X server
    of `inside` (a display), stopped by its PID."""

    def __init__(self, inside=None):
        self.inside = inside

    def __enter__(self):
        self.runtime = tempfile.mkdtemp(prefix="weston-")
        os.chmod(self.runtime, 0o700)
        self.socket = "wayland-test-%d" % os.getpid()
        common = ["--use-pixman", "--socket=" + self.socket, "--width=1024", "--height=768",
                  "--idle-time=0"]
        if self.inside is None:
            self.weston = LoggedProcess(
                ["weston", "--backend=headless-backend.so", "--xwayland", *common],
                self.environment())
            self.display = wait_until("XWayland's display", self._x_display)
        else:
            self.weston = LoggedProcess(["weston", "--backend=x11-backend.so", *common],
                                        self.environment(DISPLAY=self.inside))
            wait_until("weston's socket",
                       lambda: os.path.exists(os.path.join(self.runtime, self.socket)))
        return self

    def _x_display(self):
        written = self.weston.output()
        if self.weston.process.poll() is not None:
            raise AssertionError("weston ended: " + written[-2000:])
        found = re.search(r"xserver listening on display (:\d+)", written)
        if found and os.path.exists(os.path.join(self.runtime, self.socket)):
            return found.group(1)
        return None

    def environment(self, **extra):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
                            "QT_STYLE_OVERRIDE", "SESSION_MANAGER", "XDG_CURRENT_DESKTOP")}
        env["XDG_RUNTIME_DIR"] = self.runtime
        env.update(extra)
        return env

    def session(self, **extra):
        """A Wayland session's environment, as a desktop gives its programs."""
        return self.environment(XDG_SESSION_TYPE="wayland", WAYLAND_DISPLAY=self.socket,
                                WAYLAND_DEBUG="1", **extra)

    def __exit__(self, *_):
        self.weston.stop(seconds=10)
        self.weston.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


class Program(LoggedProcess):
    """The program with an environment; its output, WAYLAND_DEBUG's log included, in a file."""

    def __init__(self, env, *args):
        super().__init__([PROGRAM, *args], env)

    def stop(self):
        super().stop()
        self.log.close()


def x(display, *command):
    return subprocess.run(command, env={"PATH": os.environ["PATH"], "DISPLAY": display},
                          capture_output=True, text=True).stdout


class WaylandSession(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.weston = Weston().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.weston.__exit__(None, None, None)

    def run_program(self, env, *args):
        program = Program(env, *args)
        self.addCleanup(program.stop)
        return program

    def test_through_xwayland_where_an_x_server_answers(self):
        display = self.weston.display
        program = self.run_program(self.weston.session(DISPLAY=display))

        def window():
            if program.process.poll() is not None:
                raise AssertionError("the program ended: " + program.output())
            found = x(display, "xdotool", "search", "--onlyvisible", "--name", TITLE).split()
            return found[0] if found else None

        xid = wait_until("the window on XWayland", window)
        hints = x(display, "xprop", "-id", xid, "WM_NORMAL_HINTS")
        self.assertIn("minimum size: 312 by 264", hints)
        self.assertIn("maximum size: 312 by 264", hints)
        # flags, functions, decorations: no minimise (bit 5) or maximise (6) decoration, and
        # not "all but" (bit 0).
        motif = x(display, "xprop", "-id", xid, "_MOTIF_WM_HINTS")
        values = [int(v, 0) for v in motif.split("=")[1].split(",")]
        self.assertEqual(values[2] & (1 | 32 | 64), 0, motif)
        self.assertEqual(values[1] & (1 | 8 | 16), 0, motif)
        self.assertIn("_NET_WM_WINDOW_TYPE_DIALOG",
                      x(display, "xprop", "-id", xid, "_NET_WM_WINDOW_TYPE"))
        # weston's window manager writes _NET_WM_STATE itself with the few states it knows, so
        # the skip-taskbar state set before mapping is not there to be read (the X11 tests read
        # it under openbox and xfwm4); weston has no taskbar to keep it off.
        print("\nXWayland: window %s; %s; %s; %s" % (
            xid, motif.strip(), x(display, "xprop", "-id", xid, "_NET_WM_STATE").strip(),
            x(display, "xprop", "-id", xid, "_NET_WM_ALLOWED_ACTIONS").strip()))
        time.sleep(0.5)
        self.assertNotIn("xdg_toplevel", program.output(), "the program spoke Wayland itself")

    def assert_native(self, program, app_id=None):
        log = wait_until("a Wayland toplevel", lambda: "set_app_id" in program.output() and
                       program.output())
        time.sleep(0.5)
        log = program.output()
        self.assertIn("xdg_toplevel", log)
        if app_id is not None:
            self.assertIn('set_app_id("%s")' % app_id, log)
        minimum = re.findall(r"set_min_size\((\d+), (\d+)\)", log)
        maximum = re.findall(r"set_max_size\((\d+), (\d+)\)", log)
        self.assertTrue(minimum and maximum, "no size limits sent")
        self.assertEqual(minimum[-1], maximum[-1])
        self.assertNotEqual(minimum[-1], ("0", "0"))
        return minimum[-1]

    def test_natively_where_only_wayland_is_there(self):
        program = self.run_program(self.weston.session())
        size = self.assert_native(program, APP_ID)
        print("\nnative: app id %s, min = max = %s" % (APP_ID, size))

    def test_the_platform_the_user_chose_holds(self):
        cases = [
            ("QT_QPA_PLATFORM", self.weston.session(DISPLAY=self.weston.display,
                                                    QT_QPA_PLATFORM="wayland"), []),
            ("-platform", self.weston.session(DISPLAY=self.weston.display),
             ["-platform", "wayland"]),
        ]
        for name, env, args in cases:
            with self.subTest(name):
                program = Program(env, *args)
                try:
                    self.assert_native(program, APP_ID)
                finally:
                    program.stop()


class Xvfb:
    """A private X server, stopped by its PID; it picks a free display itself."""

    def __enter__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as answer:
            self.display = ":" + answer.readline().strip()
        return self

    def __exit__(self, *_):
        self.process.terminate()
        self.process.wait(10)


def screenshot(display):
    """The screen as (width, height, RGB bytes)."""
    data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                          env={"PATH": os.environ["PATH"], "DISPLAY": display},
                          capture_output=True, check=True).stdout
    _, size, _, pixels = data.split(b"\n", 3)
    width, height = map(int, size.split())
    return width, height, pixels


# Qt's Wayland frame: 3 px on the sides and the bottom, a title bar of 30, drawn in the
# window's colour (Fusion's, 239 239 239); its buttons are 18 px squares spaced by 5, the last
# 8 px from the right edge, close, maximise, minimise from the right.
FRAME = (318, 297)
FRAME_COLOUR = bytes([239, 239, 239])


def find_frame(shot):
    """The frame's rectangle (left, top, width, height): the rows that hold a run of the frame's
    colour as wide as the frame, less its rounded corners."""
    width, height, pixels = shot
    rows = []
    for y in range(height):
        row = pixels[3 * width * y:3 * width * (y + 1)]
        at = row.find(FRAME_COLOUR * (FRAME[0] - 8))
        while at >= 0 and at % 3 != 0:
            at = row.find(FRAME_COLOUR * (FRAME[0] - 8), at + 1)
        if at >= 0:
            rows.append((y, at // 3))
    if not rows:
        return None
    top, bottom = rows[0][0], rows[-1][0]
    return min(x for _, x in rows) - 1, top, FRAME[0], bottom - top + 1


def dark_runs(shot, frame):
    """Dark runs along the middle row of the title bar's right end: two a button."""
    width, _, pixels = shot
    left, top, frame_width, _ = frame
    y = top + 15
    def luminance(x):
        r, g, b = pixels[3 * (width * y + x):3 * (width * y + x) + 3]
        return 0.2126 * r + 0.7152 * g + 0.0722 * b
    runs, dark = 0, False
    for x in range(left + frame_width - 100, left + frame_width):
        now = luminance(x) < 150
        runs += now and not dark
        dark = now
    return runs


class NativeFrame(unittest.TestCase):

    def test_the_frame_never_ends_the_program(self):
        with Xvfb() as screen, Weston(inside=screen.display) as weston:
            program = Program(weston.session())
            self.addCleanup(program.stop)

            def frame():
                if program.process.poll() is not None:
                    raise AssertionError("the program ended: " + program.output()[-2000:])
                found = find_frame(screenshot(screen.display))
                return found if found and found[3] == FRAME[1] else None

            shown = wait_until("the window's frame", frame)
            # The pointer enters weston's X window first; clicks follow it there.
            subprocess.run(["xdotool", "mousemove", "512", "384"], check=True,
                           env={"PATH": os.environ["PATH"], "DISPLAY": screen.display})
            time.sleep(2)
            shown = frame()
            runs = dark_runs(screenshot(screen.display), shown)
            print("\nnative frame at %s: %d dark runs at the title bar's right end "
                  "(close alone reads 2; minimise, maximise and close 6 or 7)" % (shown, runs))
            # Qt 6.4's decoration draws all three whatever the window's flags; each is clicked.
            buttons = [("maximise", 40), ("minimise", 63), ("maximise again", 40)]
            for name, from_right in buttons:
                with self.subTest(name):
                    left, top, width, _ = shown
                    # weston follows the pointer from X's motion events: it is moved there
                    # first, and clicked once weston has seen it arrive.
                    for action in (["mousemove", str(left + width - from_right), str(top + 15)],
                                   ["click", "1"]):
                        subprocess.run(["xdotool", *action], check=True,
                                       env={"PATH": os.environ["PATH"], "DISPLAY": screen.display})
                        time.sleep(0.5)
                    time.sleep(2)
                    self.assertIsNone(program.process.poll(),
                                      "the program ended: " + program.output()[-600:])
                    # Shown again, at its own size (the place is the compositor's).
                    shown = wait_until("the window shown again", frame)
                    self.assertEqual(shown[2:], FRAME)
            self.assertNotIn("Protocol error", program.output())


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    APP_ID = sys.argv.pop(1)
    unittest.main(verbosity=2)
