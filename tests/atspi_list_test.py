#!/usr/bin/python3
"""The running program read from outside through AT-SPI, as a screen reader reads it.

atspi_list_test.py PROGRAM

Runs inside tests/atspi_session.sh (a private session bus and AT-SPI bus on the X server of
./test). Starts PROGRAM, types ranges into its entry boxes and clicks its button with real X
input (xdotool), and reads List1 back over the bus: its role and name, its lines as children
and as the rows of its Table interface, the states of the selected and current line, and the
children-changed events that tell of a new result. Needs the system's python3, for pyatspi.
"""

import atexit
import os
import signal
import subprocess
import sys
import time
import unittest

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
import pyatspi  # noqa: E402

import polling  # noqa: E402
from logged_process import LoggedProcess  # noqa: E402

PROGRAM = None
LIST_NAME = "الأعداد الأولية في هذا المجال هي:"
# Label5, the rule a range keeps, which each box's name gives after the box's caption.
RULE = "ملحوظة : يجب أن تكون نهاية المجال أكبر من بدايته وأن تكون البداية غير سالبة."


def primes(start, end):
    """The primes of [start, end], by a sieve: the reference the lines are compared with."""
    if end < 2:
        return []
    sieve = bytearray([1]) * (end + 1)
    sieve[0:2] = b"\0\0"
    for i in range(2, int(end**0.5) + 1):
        if sieve[i]:
            sieve[i * i :: i] = bytearray(len(sieve[i * i :: i]))
    return [str(n) for n in range(max(start, 0), end + 1) if sieve[n]]


def pump(seconds):
    """Lets the bus deliver its events for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= end:
            return
        time.sleep(0.01)


def wait_until(what, predicate, timeout=20.0):
    """As polling.wait_until, handling the bus's events while it waits."""
    return polling.wait_until(what, predicate, timeout, pause=lambda: pump(0.05))


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, timeout=30)


def states(accessible):
    return set(accessible.getState().getStates())


def find(root, predicate, depth=0):
    """The first accessible under root that predicate accepts; lists are not walked into."""
    if predicate(root):
        return root
    if depth > 8 or root.getRole() in (pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX):
        return None
    for child in root:
        if child is not None:
            found = find(child, predicate, depth + 1)
            if found is not None:
                return found
    return None


class Program(LoggedProcess):
    """PROGRAM on the bus, in a session of its own, stopped by PID however the tests end."""

    def __init__(self, path):
        env = dict(os.environ)
        # With this variable Qt 6.4 connects to the bus but never registers the application.
        env.pop("AT_SPI_BUS_ADDRESS", None)
        env.update(QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LANG="C.UTF-8")
        super().__init__([path], env, start_new_session=True)
        try:
            self.app = wait_until("the program on the AT-SPI bus", self._application)
            self.window = wait_until(
                "its window", lambda: next((w for w in self.app if w is not None), None)
            )
            self.list = wait_until("List1", lambda: self._find_role(pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX))
            self.start = self._find_named("من : " + RULE, self._editable)
            self.end = self._find_named("إلى : " + RULE, self._editable)
            self.button = self._find_named("معالجة", lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON)
            # No window manager: the window gets the X input focus from here.
            xid = subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                check=True, capture_output=True, text=True, timeout=10,
            ).stdout.split()[0]
            xdotool("windowfocus", "--sync", xid)
            wait_until("the window active", lambda: pyatspi.STATE_ACTIVE in states(self.window))
        except BaseException:
            self.stop()
            raise

    def _application(self):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        if self.process.poll() is not None:
            raise AssertionError("the program ended: " + self.output())
        return None

    @staticmethod
    def _editable(accessible):
        return pyatspi.STATE_EDITABLE in states(accessible)

    def _find_role(self, *roles):
        return find(self.window, lambda a: a.getRole() in roles)

    def _find_named(self, name, predicate):
        found = find(self.window, lambda a: a.name == name and predicate(a))
        if found is None:
            raise AssertionError("no control named %r" % name)
        return found

    # Input, as a user gives it: a click in the middle of a control, typing, keys.
    def click(self, accessible):
        extents = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        xdotool("mousemove", extents.x + extents.width // 2, extents.y + extents.height // 2,
                "click", "1")

    def type_into(self, box, text):
        self.click(box)
        xdotool("key", "--delay", "20", "ctrl+a", "BackSpace")
        if text:
            xdotool("type", "--delay", "20", "--", text)
        content = box.queryText()
        wait_until("%r in the box" % text, lambda: content.getText(0, -1) == text, 5)

    def process_range(self, start, end, lines, timeout=20.0):
        """Types the range, clicks the button, and waits until the list holds that many lines."""
        self.type_into(self.start, start)
        self.type_into(self.end, end)
        self.click(self.button)
        table = self.list.queryTable()
        wait_until("%d lines" % lines, lambda: table.nRows == lines or None, timeout)

    def lines(self):
        """Every line, read as the rows of the list's table (its children are only the lines
        around its view when it is long)."""
        table = self.list.queryTable()
        return [table.getAccessibleAt(row, 0).name for row in range(table.nRows)]

    def children(self):
        return [self.list.getChildAtIndex(i) for i in range(self.list.childCount)]


class ListOnTheBus(unittest.TestCase):
    program = None
    events = []
    # (role, name) of each object that took the focus, and the names of notifications shown.
    focused = []
    notices = []

    # What a screen reader listens to. Qt 6.4 sends a child's removal only to a bus where someone
    # listens to state changes too.
    EVENTS = ("object:children-changed", "object:state-changed", "focus:")

    @classmethod
    def setUpClass(cls):
        # Listening before the program starts, so that it knows from the start to send them.
        pyatspi.Registry.registerEventListener(cls.on_event, *cls.EVENTS)
        pump(0.3)
        cls.program = Program(PROGRAM)
        atexit.register(cls.program.stop)

    @classmethod
    def tearDownClass(cls):
        if cls.program is not None:
            cls.program.stop()
        pyatspi.Registry.deregisterEventListener(cls.on_event, *cls.EVENTS)

    @classmethod
    def on_event(cls, event):
        if event.type.startswith("focus:"):
            cls.focused.append((event.source.getRole(), event.source.name))
            return
        if event.type == "object:state-changed:showing":
            if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
                cls.notices.append(event.source.name)
            return
        if not event.type.startswith("object:children-changed"):
            return
        try:
            child = event.any_data.name if event.any_data is not None else None
        except Exception:  # a child already gone answers nothing
            child = None
        cls.events.append((event.type, event.source.path, child))

    def changes_of_list(self):
        return [(kind, child) for kind, path, child in self.events if path == self.program.list.path]

    def test_list_is_named_and_its_lines_are_list_items(self):
        program = self.program
        program.process_range("10", "30", 6)
        self.assertEqual(program.list.getRole(), pyatspi.ROLE_LIST)
        self.assertEqual(program.list.name, LIST_NAME)
        self.assertIn(pyatspi.STATE_MANAGES_DESCENDANTS, states(program.list))
        expected = ["11", "13", "17", "19", "23", "29"]
        self.assertEqual(program.lines(), expected)
        table = program.list.queryTable()
        self.assertEqual((table.nRows, table.nColumns), (6, 1))
        for row, text in enumerate(expected):
            cell = table.getAccessibleAt(row, 0)
            self.assertEqual((cell.getRole(), cell.name), (pyatspi.ROLE_LIST_ITEM, text))
            self.assertEqual(cell.getIndexInParent(), row)
            self.assertEqual(cell.parent.path, program.list.path)

    def test_thousands_of_lines_read_back_whole(self):
        program = self.program
        expected = primes(0, 104729)
        self.assertEqual(len(expected), 10000)
        program.process_range("0", "104729", len(expected))
        began = time.monotonic()
        lines = program.lines()
        took = time.monotonic() - began
        print("read %d lines through the bus in %.2f s" % (len(lines), took), flush=True)
        self.assertEqual(lines, expected)
        table = program.list.queryTable()
        self.assertEqual(table.nRows, len(expected))
        self.assertEqual(table.getAccessibleAt(len(expected) - 1, 0).name, "104729")
        # A line scrolled out of view is there, but not showing.
        self.assertNotIn(pyatspi.STATE_SHOWING, states(table.getAccessibleAt(9000, 0)))
        self.assertIn(pyatspi.STATE_SHOWING, states(table.getAccessibleAt(0, 0)))

    def test_rejected_range_empties_the_list_and_both_are_announced(self):
        program = self.program
        program.process_range("97", "101", 2)
        self.events.clear()
        program.process_range("5", "5", 0)
        self.assertEqual(program.lines(), [])
        self.assertEqual(program.list.queryTable().nRows, 0)
        wait_until("the emptying announced",
                   lambda: any(kind == "object:children-changed:remove"
                               for kind, _ in self.changes_of_list()), 5)
        self.events.clear()
        program.process_range("10", "30", 6)
        wait_until("the new lines announced",
                   lambda: ("object:children-changed:add", "11") in self.changes_of_list(), 5)

    def test_clicked_line_is_selected_and_current(self):
        program = self.program
        program.process_range("10", "30", 6)
        program.click(program.list.getChildAtIndex(2))
        wait_until("List1 focused", lambda: pyatspi.STATE_FOCUSED in states(program.list))
        table = program.list.queryTable()
        wait_until("line 2 selected", lambda: list(table.getSelectedRows()) == [2])
        self.assert_line_selected_and_current(2)
        xdotool("key", "Down")
        wait_until("line 3 selected", lambda: list(table.getSelectedRows()) == [3])
        self.assert_line_selected_and_current(3)
        self.assertTrue(table.isRowSelected(3))
        self.assertFalse(table.isRowSelected(2))

    def test_entering_the_list_ends_the_focus_on_its_current_line(self):
        program = self.program
        program.process_range("10", "30", 6)
        program.click(program.list.getChildAtIndex(3))
        wait_until("line 3 current", lambda: pyatspi.STATE_FOCUSED in states(
            program.list.getChildAtIndex(3)))
        for entry in ("first", "return"):
            xdotool("key", "Tab")
            wait_until("the button focused", lambda: self.focused[-1:] == [
                (pyatspi.ROLE_PUSH_BUTTON, "معالجة")], 5)
            self.focused.clear()
            xdotool("key", "shift+Tab")
            # The list may be told first; the line must be told last.
            wait_until("List1 focused", lambda: pyatspi.STATE_FOCUSED in states(program.list), 5)
            pump(1.0)
            self.assertEqual(self.focused[-1], (pyatspi.ROLE_LIST_ITEM, "19"), entry)
            self.assertNotIn((pyatspi.ROLE_PUSH_BUTTON, "معالجة"), self.focused, entry)

    def test_a_long_list_has_few_children_and_its_count_in_its_name(self):
        """[0, 10^8], 5,761,455 lines: a screen reader that walks the list's children, as Orca
        does to count its items, meets a few dozen lines around the view, cells of its table
        whose indexes and rows agree, and no list item to miscount; the count follows the list's
        name; the current line, moved to the end, is one of the children, and the first line
        then none."""
        program = self.program
        self.notices.clear()
        program.process_range("0", "100000000", 5761455, timeout=180)
        wait_until("the count told", lambda: self.notices or None, 10)
        self.assertEqual(program.list.name, LIST_NAME + " " + self.notices[-1])
        began = time.monotonic()
        children = program.children()
        print("walked the %d children of 5761455 lines in %.3f s"
              % (len(children), time.monotonic() - began), flush=True)
        self.assertGreaterEqual(len(children), 20)
        self.assertLessEqual(len(children), 100)
        self.assertEqual([child.name for child in children], primes(0, 1000)[:len(children)])
        for index, child in enumerate(children):
            self.assertEqual((child.getRole(), child.getIndexInParent()),
                             (pyatspi.ROLE_TABLE_CELL, index))

        program.click(children[0])
        wait_until("the first line focused",
                   lambda: pyatspi.STATE_FOCUSED in states(children[0]) or None, 5)
        self.focused.clear()
        xdotool("key", "End")
        wait_until("the last line focused",
                   lambda: self.focused[-1:] == [(pyatspi.ROLE_TABLE_CELL, "99999989")] or None, 5)
        count = program.list.childCount
        last = program.list.getChildAtIndex(count - 1)
        self.assertEqual(last.name, "99999989")
        self.assertIn(pyatspi.STATE_FOCUSED, states(last))
        table = program.list.queryTable()
        self.assertEqual(table.getAccessibleAt(5761454, 0).getIndexInParent(), count - 1)
        self.assertEqual(table.getAccessibleAt(0, 0).getIndexInParent(), -1)

    def test_a_click_tells_its_count_in_a_notification(self):
        program = self.program
        self.notices.clear()
        program.process_range("0", "100", 25)
        wait_until("the count told", lambda: self.notices == ["25 عددًا"], 5)
        program.process_range("5", "5", 0)  # rejected: the list empties and nothing is told
        pump(1.0)
        self.assertEqual(self.notices, ["25 عددًا"])

    def test_picture_and_boxes_read_whole(self):
        program = self.program
        picture = find(program.window, lambda a: a.getRole() == pyatspi.ROLE_IMAGE)
        self.assertIsNotNone(picture)
        self.assertEqual(picture.name, "غربال الأعداد الأولية: 2 3 5 7 11 13 17")
        self.assertIn(pyatspi.STATE_FOCUSABLE, states(picture))
        # Wider than the box: shown whole in its tooltip, which is not its description; the
        # boxes have none.
        program.type_into(program.start, "727110889")
        self.assertEqual((program.start.description, program.end.description), ("", ""))
        text = program.start.queryText()
        for offset in (0, 4, 8):
            _, start, end = text.getAttributeRun(offset, False)
            self.assertEqual((start, end), (0, 9), offset)

    def assert_line_selected_and_current(self, row):
        for index in range(self.program.list.childCount):
            line_states = states(self.program.list.getChildAtIndex(index))
            chosen = index == row
            self.assertEqual(pyatspi.STATE_SELECTED in line_states, chosen, index)
            self.assertEqual(pyatspi.STATE_FOCUSED in line_states, chosen, index)
            self.assertIn(pyatspi.STATE_SELECTABLE, line_states)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = sys.argv.pop(1)
    # Stopped by ./test or CTest: the program goes too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    Atspi.set_timeout(5000, 20000)
    unittest.main(verbosity=2)
