"""The program on an X11 desktop under a window manager: the window switcher (Alt+Tab) brings the
covered window back while it stays off the taskbar, and a second start brings the running window
forward, ends its launcher's startup feedback and ends itself with status 0, leaving one window;
a start by D-Bus activation, as a desktop makes one, opens the window; without a session bus each
start opens its own.

Each case runs its own Xvfb, its own session bus (a dbus-daemon with a configuration of this
test's, which activates nothing) and the window manager named, with a home of its own so that no
user's settings reach it; every process it started is ended by its PID.

    desktop_session_test.py PROGRAM MANAGER     (MANAGER: openbox or xfwm4)
"""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from Xlib import X, Xatom, display as xdisplay

from polling import wait_until

PROGRAM = None
MANAGER = None
MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "xfwm4": ["xfwm4", "--compositor=off", "--sm-client-disable"],
}
APP_ID = "io.github.primesinrange.primes"
XFCONFD = "/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd"
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%s</listen>
  <servicedir>%s</servicedir>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class Desktop:
    """Xvfb, a session bus and the window manager, ended by their PIDs however the case ends."""

    def __enter__(self):
        self.home = tempfile.TemporaryDirectory()
        self.processes = []
        runtime = os.path.join(self.home.name, "runtime")
        os.mkdir(runtime, 0o700)
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER",
                                 "DBUS_SESSION_BUS_ADDRESS", "DESKTOP_STARTUP_ID",
                                 "XDG_ACTIVATION_TOKEN", "QT_STYLE_OVERRIDE", "XDG_SESSION_TYPE",
                                 "AT_SPI_BUS_ADDRESS")}
        self.env.update(HOME=self.home.name, XDG_RUNTIME_DIR=runtime,
                        XDG_CONFIG_HOME=os.path.join(self.home.name, "config"),
                        XDG_CACHE_HOME=os.path.join(self.home.name, "cache"),
                        XDG_CONFIG_DIRS="/etc/xdg", LANG=os.environ.get("LANG", "C.UTF-8"),
                        QT_QPA_PLATFORM="xcb")
        try:
            self.display_name = ":" + self.reported(
                ["Xvfb", "-displayfd", "{fd}", "-screen", "0", "1024x768x24", "-dpi", "96",
                 "-nolisten", "tcp"], "Xvfb's display number")
            self.env["DISPLAY"] = self.display_name
            # xfwm4 reads its key bindings (Alt+Tab among them) from xfconf's daemon, which the
            # bus starts on demand; it is the one service the bus can start.
            services = os.path.join(self.home.name, "services")
            os.mkdir(services)
            with open(os.path.join(services, "org.xfce.Xfconf.service"), "w") as service:
                service.write("[D-BUS Service]\nName=org.xfce.Xfconf\nExec=%s\n" % XFCONFD)
            # The program's, as its install writes it, for a start by D-Bus activation.
            with open(os.path.join(services, APP_ID + ".service"), "w") as service:
                service.write("[D-BUS Service]\nName=%s\nExec=%s\n" % (APP_ID, PROGRAM))
            with open(os.path.join(self.home.name, "bus.conf"), "w") as config:
                config.write(BUS_CONFIG % (self.home.name, services))
            self.env["DBUS_SESSION_BUS_ADDRESS"] = self.reported(
                ["dbus-daemon", "--nofork", "--config-file=" + config.name,
                 "--print-address={fd}"], "the session bus's address")
            self.x = xdisplay.Display(self.display_name)
            self.root = self.x.screen().root
            # No accessibility bus here: the manager's toolkit would warn that it found none.
            self.start(MANAGERS[MANAGER], env=dict(self.env, NO_AT_BRIDGE="1"))
            wait_until(MANAGER + " managing the screen (_NET_SUPPORTING_WM_CHECK)",
                       lambda: self.root.get_full_property(self.atom("_NET_SUPPORTING_WM_CHECK"),
                                                           Xatom.WINDOW), timeout=10)
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *_):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(3)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.home.cleanup()

    def start(self, command, **kwargs):
        process = subprocess.Popen(command, env=kwargs.pop("env", self.env),
                                   stdin=subprocess.DEVNULL, **kwargs)
        self.processes.append(process)
        return process

    def reported(self, command, what):
        """What a service writes on the descriptor that `{fd}` in its command names."""
        read, write = os.pipe()
        self.start([part.replace("{fd}", str(write)) for part in command], pass_fds=(write,),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as reported:
            line = reported.readline().strip()
        if not line:
            raise AssertionError("%s never came (%s)" % (what, command[0]))
        return line

    def atom(self, name):
        return self.x.intern_atom(name)

    def active(self):
        value = self.root.get_full_property(self.atom("_NET_ACTIVE_WINDOW"), Xatom.WINDOW)
        return value.value[0] if value and len(value.value) else None

    def top(self):
        """The window on top of the manager's stacking order."""
        value = self.root.get_full_property(self.atom("_NET_CLIENT_LIST_STACKING"), Xatom.WINDOW)
        return value.value[-1] if value and len(value.value) else None

    def states(self, window):
        value = self.x.create_resource_object("window", window).get_full_property(
            self.atom("_NET_WM_STATE"), Xatom.ATOM)
        return {self.x.get_atom_name(a) for a in (value.value if value else [])}

    def windows_of(self, process):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid)],
                               env=self.env, capture_output=True, text=True).stdout.split()
        return [int(w) for w in found]

    def program(self, **env):
        process = self.start([PROGRAM], env=dict(self.env, **env), stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        window = wait_until("the program's window", lambda: self.windows_of(process),
                            timeout=20)[0]
        wait_until("the program's window active", lambda: self.active() == window, timeout=10)
        return process, window

    def other_window(self):
        """An ordinary window of another client, which takes the focus and covers the program's."""
        screen = self.x.screen()
        window = self.root.create_window(300, 200, 600, 500, 0, screen.root_depth, X.InputOutput,
                                         X.CopyFromParent, background_pixel=screen.white_pixel)
        window.set_wm_name("other")
        window.set_wm_class("other", "Other")
        window.set_wm_hints(flags=1, input=1)
        window.map()
        self.x.sync()
        wait_until("the other window active", lambda: self.active() == window.id, timeout=10)
        return window.id

    def server_time(self):
        """The X server's time now: the stamp of a property changed on a window made for it."""
        window = self.root.create_window(0, 0, 1, 1, 0, 0, X.InputOnly, X.CopyFromParent,
                                         event_mask=X.PropertyChangeMask)
        window.change_property(Xatom.WM_NAME, Xatom.STRING, 8, b"time")
        self.x.sync()
        while True:
            event = self.x.next_event()
            if event.type == X.PropertyNotify and event.window.id == window.id:
                window.destroy()
                return event.time

    def alt_tab(self):
        for keys in (["keydown", "alt"], ["key", "Tab"], ["keyup", "alt"]):
            subprocess.run(["xdotool", *keys], env=self.env, check=True)
            time.sleep(0.3)


def cpu_seconds(process):
    """The processor time a process has used."""
    with open("/proc/%d/stat" % process.pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class StartupMessages:
    """The startup notification messages sent to the root window, read on a connection of its
    own: each is the bytes of its client messages, from _NET_STARTUP_INFO_BEGIN to a nul."""

    def __init__(self, desktop):
        self.x = xdisplay.Display(desktop.display_name)
        self.begin = self.x.intern_atom("_NET_STARTUP_INFO_BEGIN")
        self.more = self.x.intern_atom("_NET_STARTUP_INFO")
        self.x.screen().root.change_attributes(event_mask=X.PropertyChangeMask)
        self.x.sync()
        self.partial, self.whole = {}, []

    def read(self):
        while self.x.pending_events():
            event = self.x.next_event()
            if event.type != X.ClientMessage or event.client_type not in (self.begin, self.more):
                continue
            if event.client_type == self.begin:
                self.partial[event.window.id] = b""
            piece = bytes(event.data[1])
            text = self.partial.get(event.window.id, b"") + piece
            if b"\0" in piece:
                self.whole.append(text.split(b"\0")[0].decode())
                self.partial.pop(event.window.id, None)
            else:
                self.partial[event.window.id] = text
        return self.whole


class DesktopSession(unittest.TestCase):

    def test_alt_tab_brings_the_covered_window_back(self):
        with Desktop() as desktop:
            program, window = desktop.program()
            other = desktop.other_window()
            self.assertEqual(desktop.top(), other, "the other window covers the program's")
            desktop.alt_tab()
            wait_until("Alt+Tab to make the program's window active (active %#x)" %
                       (desktop.active() or 0), lambda: desktop.active() == window, timeout=3)
            self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", desktop.states(window))
            self.assertIsNone(program.poll())

    def test_second_start_brings_the_running_window_forward(self):
        # (case, the second start's environment, the startup message it ends with, whether the
        # first start is in the middle of a listing of the whole range then)
        cases = [
            ("no startup id", {}, None, False),
            ("a launcher's startup id", {"DESKTOP_STARTUP_ID": "launcher-7_TIME%d"},
             'remove: ID="launcher-7_TIME%d"', False),
            ("during a listing", {}, None, True),
        ]
        for name, env, message, listing in cases:
            with self.subTest(name), Desktop() as desktop:
                first, window = desktop.program()
                if listing:
                    # The window opens with the focus in the start box; Tab goes on to the end
                    # box, the list and the button.
                    before = cpu_seconds(first)
                    for keys in (["type", "--delay", "30", "0"], ["key", "Tab"],
                                 ["type", "--delay", "30", "2147483647"],
                                 ["key", "Tab", "Tab", "space"]):
                        subprocess.run(["xdotool", *keys], env=desktop.env, check=True)
                    wait_until("the listing running (half a second of processor time)",
                               lambda: cpu_seconds(first) - before > 0.5, timeout=10)
                desktop.other_window()
                watch = StartupMessages(desktop)
                # A launcher's id carries the time of the user's action: the server's time now.
                stamp = desktop.server_time()
                env = {k: v % stamp for k, v in env.items()}
                second = desktop.start([PROGRAM], env=dict(desktop.env, **env),
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                try:
                    status = second.wait(10)
                except subprocess.TimeoutExpired:
                    self.fail("the second start still runs 10 s later (windows %s)" %
                              desktop.windows_of(second))
                self.assertEqual(status, 0, second.stderr.read())
                wait_until("the running window active after the second start (active %#x)" %
                           (desktop.active() or 0), lambda: desktop.active() == window, timeout=5)
                self.assertEqual(desktop.top(), window, "the running window on top")
                self.assertEqual(desktop.windows_of(first), [window])
                self.assertEqual(desktop.windows_of(second), [])
                if message is not None:
                    wait_until("the startup id's remove message",
                               lambda: message % stamp in watch.read(), timeout=3)

    def test_a_start_by_the_bus_opens_the_window_and_activates_it(self):
        # As a desktop starts a DBusActivatable entry: Activate called on the name, which the bus
        # starts the program for; the call's answer comes once the program runs.
        with Desktop() as desktop:
            watch = StartupMessages(desktop)
            startup_id = "launcher-9_TIME%d" % desktop.server_time()
            called = subprocess.run(
                ["gdbus", "call", "--session", "--timeout", "20", "--dest", APP_ID,
                 "--object-path", "/" + APP_ID.replace(".", "/"),
                 "--method", "org.freedesktop.Application.Activate",
                 "{'desktop-startup-id': <'%s'>}" % startup_id],
                env=desktop.env, capture_output=True, text=True, timeout=30)
            self.assertEqual(called.returncode, 0, called.stderr)
            owner = subprocess.run(
                ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                 "/org/freedesktop/DBus", "--method",
                 "org.freedesktop.DBus.GetConnectionUnixProcessID", APP_ID],
                env=desktop.env, capture_output=True, text=True, check=True).stdout
            pid = int(owner.strip("()\n, ").split()[-1])
            try:
                found = wait_until("the window of the program the bus started",
                                   lambda: subprocess.run(
                                       ["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                                       env=desktop.env, capture_output=True,
                                       text=True).stdout.split(), timeout=20)
                window = int(found[0])
                wait_until("that window active", lambda: desktop.active() == window, timeout=10)
                wait_until("the startup id's remove message",
                           lambda: 'remove: ID="%s"' % startup_id in watch.read(), timeout=5)
            finally:
                # The bus's child, not this test's: ended by its PID here.
                os.kill(pid, signal.SIGTERM)

    def test_without_a_session_bus_each_start_opens_its_window(self):
        with Desktop() as desktop:
            no_bus = "unix:path=" + os.path.join(desktop.home.name, "no-bus")
            first, window = desktop.program(DBUS_SESSION_BUS_ADDRESS=no_bus)
            second, other = desktop.program(DBUS_SESSION_BUS_ADDRESS=no_bus)
            self.assertNotEqual(window, other)
            self.assertIsNone(first.poll())
            self.assertIsNone(second.poll())


if __name__ == "__main__":
    PROGRAM, MANAGER = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
