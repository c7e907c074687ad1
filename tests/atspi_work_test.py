#!/usr/bin/python3
"""The running program through AT-SPI while it lists, and List1's context menu.

atspi_work_test.py PROGRAM

Runs inside tests/atspi_session.sh, as atspi_list_test.py does (whose helpers it uses). During a
listing of the whole Bound range, calls made as a screen reader makes them are answered within a
tenth of a second, the list's line count grows, and the progress is a progress bar whose value
grows. Then List1's context menu, opened with Shift+F10 and with the menu key: its items in
Arabic, and what «نسخ» and «نسخ الكل» put on the clipboard, read back with xclip; and the item it
makes active from the keyboard, through which a screen reader speaks it: the first that can be
chosen, an empty list's note, the greyed «نسخ الكل» with its reason reached by Down.
"""

import signal
import subprocess
import sys
import time
import unittest

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
import pyatspi  # noqa: E402

from atspi_list_test import Program, find, primes, pump, states, wait_until, xdotool  # noqa: E402

PROGRAM = None
MENU_ITEMS = ["نسخ", "نسخ الكل", "حفظ…"]
EMPTY_LIST_NOTE = "القائمة فارغة: لا أعداد تُنسخ أو تُحفظ"
# The keysyms that a key listener is told.
KP_ENTER = 0xFF8D
ESCAPE = 0xFF1B


def timed(call):
    """The call's value and the seconds it took."""
    began = time.monotonic()
    value = call()
    return value, time.monotonic() - began


def clipboard():
    return subprocess.run(["xclip", "-o", "-selection", "clipboard"], check=True,
                          capture_output=True, timeout=30).stdout.decode()


class WorkOnTheBus(unittest.TestCase):
    def setUp(self):
        self.program = Program(PROGRAM)

    def tearDown(self):
        self.program.stop()

    def test_answers_during_a_listing_of_the_whole_range(self):
        program = self.program
        program.type_into(program.start, "0")
        program.type_into(program.end, "2147483647")
        program.click(program.button)
        table = program.list.queryTable()
        wait_until("the first lines shown", lambda: table.nRows > 0, 5)
        strip = wait_until(
            "the progress shown",
            lambda: find(program.window, lambda a: a.getRole() == pyatspi.ROLE_PROGRESS_BAR
                         and pyatspi.STATE_SHOWING in states(a)), 5)
        # The strip tells its value and name at most every 5 s (window/progress_strip.h), so
        # they are read over a little more than that.
        counts, values, times = [], [], []
        for _ in range(10):
            rows, took = timed(lambda: table.nRows)
            counts.append(rows)
            times.append(took)
            value, took = timed(lambda: strip.queryValue().currentValue)
            values.append(value)
            times.append(took)
            name, took = timed(lambda: strip.name)
            times.append(took)
            self.assertTrue(name.startswith("الأعداد: "), name)
            time.sleep(0.6)
        print("AT-SPI calls during the listing: slowest %.1f ms, median %.1f ms; lines %d to %d"
              % (1000 * max(times), 1000 * sorted(times)[len(times) // 2], counts[0], counts[-1]),
              flush=True)
        self.assertLess(max(times), 0.1)
        self.assertGreater(counts[-1], counts[0], "the line count grows")
        self.assertEqual(counts, sorted(counts))
        self.assertGreater(values[-1], values[0], "the progress grows")
        self.assertIsNone(program.process.poll(), "still listing")

    def test_keys_reach_a_screen_reader_during_a_listing_and_escape_stops_it(self):
        """A screen reader's key listener hears the keys while a listing runs, as Orca's own keys
        (where-am-I on KP_Enter) need; the program drops them. Escape, heard too, stops the
        listing, which keeps its lines."""
        program = self.program
        heard = []

        def on_key(event):
            heard.append(event.id)
            return False

        def on_event(event):
            pass

        # Qt hands keys to the screen reader only while some client listens for events, as a
        # screen reader always does.
        pyatspi.Registry.registerEventListener(on_event, "object:state-changed:focused")
        pyatspi.Registry.registerKeystrokeListener(on_key, mask=0, kind=(pyatspi.KEY_PRESSED_EVENT,))
        try:
            pump(0.5)
            xdotool("key", "KP_Enter")
            wait_until("KP_Enter heard before the listing", lambda: KP_ENTER in heard, 5)
            program.type_into(program.start, "0")
            program.type_into(program.end, "2147483647")
            program.click(program.button)
            wait_until("the progress shown", lambda: self.progress_showing(program), 5)
            pump(0.5)
            del heard[:]
            xdotool("key", "KP_Enter")
            wait_until("KP_Enter heard during the listing", lambda: KP_ENTER in heard, 5)
            self.assertTrue(self.progress_showing(program), "still listing")
            xdotool("key", "Escape")
            wait_until("Escape heard", lambda: ESCAPE in heard, 5)
            wait_until("the listing stopped", lambda: not self.progress_showing(program), 2)
        finally:
            pyatspi.Registry.deregisterKeystrokeListener(on_key, mask=0,
                                                         kind=(pyatspi.KEY_PRESSED_EVENT,))
            pyatspi.Registry.deregisterEventListener(on_event, "object:state-changed:focused")
        table = program.list.queryTable()
        rows = table.nRows
        pump(0.5)
        self.assertGreater(rows, 0)
        self.assertEqual(table.nRows, rows, "the lines found stay, and no more come")
        self.assertIsNone(program.process.poll(), "the program runs on")

    @staticmethod
    def progress_showing(program):
        strip = find(program.window, lambda a: a.getRole() == pyatspi.ROLE_PROGRESS_BAR)
        return strip is not None and pyatspi.STATE_SHOWING in states(strip)

    def open_menu(self, keys):
        """Opens List1's context menu with `keys` and returns its items. Qt lists no popup among
        the application's children; a screen reader meets the menu through the focus, which the
        first item takes on Down."""
        item = self.focused_item(keys, "Down")
        menu = item.parent
        self.assertIn(menu.getRole(), (pyatspi.ROLE_POPUP_MENU, pyatspi.ROLE_MENU))
        return [menu.getChildAtIndex(i) for i in range(menu.childCount)]

    @staticmethod
    def focused_item(*keys):
        """The menu item that takes the focus after `keys`, pressed in turn, as a screen reader
        meets it."""
        focused = []

        def on_focus(event):
            if event.detail1 == 1 and event.source.getRole() == pyatspi.ROLE_MENU_ITEM:
                focused.append(event.source)

        pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
        try:
            pump(0.2)
            for index, key in enumerate(keys):
                if index > 0:
                    time.sleep(0.3)
                xdotool("key", key)
            return wait_until("a menu item focused after %s" % " ".join(keys),
                              lambda: focused[-1] if focused else None, 5)
        finally:
            pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")

    def test_keyboard_menu_has_an_active_item_for_a_screen_reader(self):
        program = self.program
        program.click(program.list)
        wait_until("List1 focused", lambda: pyatspi.STATE_FOCUSED in states(program.list))
        note = self.focused_item("shift+F10")
        self.assertEqual(note.name, EMPTY_LIST_NOTE)
        items = [note.parent.getChildAtIndex(i) for i in range(note.parent.childCount)]
        self.assertEqual([i.name for i in items], MENU_ITEMS + [EMPTY_LIST_NOTE])
        self.assertFalse(any(pyatspi.STATE_ENABLED in states(i) for i in items))
        xdotool("key", "Escape")

        program.process_range("0", "15485867", 1000001)
        program.click(program.list.getChildAtIndex(0))
        wait_until("List1 focused", lambda: pyatspi.STATE_FOCUSED in states(program.list))
        self.assertEqual(self.focused_item("Menu").name, "نسخ")
        reason = self.focused_item("Down")
        self.assertTrue(reason.name.startswith("نسخ الكل") and "«حفظ…»" in reason.name,
                        reason.name)
        self.assertNotIn(pyatspi.STATE_ENABLED, states(reason))
        self.assertEqual(self.focused_item("Down").name, "حفظ…")
        xdotool("key", "Escape")

    @staticmethod
    def choose(items, name):
        item = next(i for i in items if i.name == name)
        item.queryAction().doAction(0)

    def test_context_menu_copies_the_line_and_every_line(self):
        program = self.program
        program.process_range("10", "30", 6)
        program.click(program.list.getChildAtIndex(3))
        table = program.list.queryTable()
        wait_until("line 3 selected", lambda: list(table.getSelectedRows()) == [3])

        items = self.open_menu("shift+F10")
        self.assertEqual([i.name for i in items], MENU_ITEMS)
        self.assertTrue(all(pyatspi.STATE_ENABLED in states(i) for i in items))
        self.choose(items, "نسخ")
        self.assertEqual(wait_until("the line copied", lambda: clipboard() == "19" and "19", 5),
                         "19")

        items = self.open_menu("Menu")
        self.assertEqual([i.name for i in items], MENU_ITEMS)
        self.choose(items, "نسخ الكل")
        expected = "".join(line + "\n" for line in primes(10, 30))
        wait_until("every line copied", lambda: clipboard() == expected, 5)

    def test_copy_all_of_a_million_lines(self):
        program = self.program
        program.process_range("0", "15485863", 1000000)
        program.click(program.list.getChildAtIndex(0))
        wait_until("List1 focused", lambda: pyatspi.STATE_FOCUSED in states(program.list))
        expected = "".join(line + "\n" for line in primes(0, 15485863))
        items = self.open_menu("shift+F10")
        self.choose(items, "نسخ الكل")
        began = time.monotonic()
        text = wait_until("the lines on the clipboard",
                          lambda: (lambda t: t if t.startswith("2\n3\n") else None)(clipboard()), 20)
        print("10^6 lines read back with xclip within %.2f s of the choice"
              % (time.monotonic() - began), flush=True)
        self.assertTrue(text == expected, "the clipboard holds every line")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = sys.argv.pop(1)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    Atspi.set_timeout(5000, 20000)
    unittest.main(verbosity=2)
