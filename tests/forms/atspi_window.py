#!/usr/bin/env python3
"""Finds a program's window on the accessibility bus (AT-SPI over D-Bus), as a screen reader
sees it, and presses its buttons there: a way in that needs no X server, so it works the same
under Wayland.

  atspi_window.py wait-shown APPLICATION TITLE TIMEOUT   its top-level window TITLE is showing
  atspi_window.py press APPLICATION BUTTON               press the push button named BUTTON
"""
import sys
import time

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
ACTION = "org.a11y.atspi.Action"
REGISTRY = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
STATE_SHOWING = 25
STATE_VISIBLE = 30


def accessibility_bus():
    session = dbus.SessionBus()
    launcher = session.get_object("org.a11y.Bus", "/org/a11y/bus")
    address = dbus.Interface(launcher, "org.a11y.Bus").GetAddress()
    return dbus.bus.BusConnection(str(address))


class Node:
    def __init__(self, bus, reference):
        self.bus = bus
        self.reference = (str(reference[0]), str(reference[1]))
        self.object = bus.get_object(*self.reference, introspect=False)

    def call(self, interface, method, *arguments):
        return getattr(dbus.Interface(self.object, interface), method)(*arguments, timeout=10)

    def name(self):
        return str(self.call("org.freedesktop.DBus.Properties", "Get", ACCESSIBLE, "Name"))

    def role(self):
        return str(self.call(ACCESSIBLE, "GetRoleName"))

    def children(self):
        return [Node(self.bus, child) for child in self.call(ACCESSIBLE, "GetChildren")]

    def has_state(self, state):
        words = self.call(ACCESSIBLE, "GetState")
        return bool(int(words[state // 32]) & (1 << (state % 32)))

    def find(self, role, name):
        """The first node below this one, depth first, with that role and name."""
        for child in self.children():
            if child.role() == role and child.name() == name:
                return child
            found = child.find(role, name)
            if found is not None:
                return found
        return None


def application(bus, name):
    for child in Node(bus, REGISTRY).children():
        try:
            if child.name() == name:
                return child
        except dbus.DBusException:
            pass  # an application that ended while the list was read
    return None


def wait_shown(bus, name, title, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            program = application(bus, name)
            windows = program.children() if program else []
            if any(window.name() == title and window.has_state(STATE_SHOWING)
                   and window.has_state(STATE_VISIBLE) for window in windows):
                return True
        except dbus.DBusException:
            pass  # not registered yet
        time.sleep(0.2)
    return False


def press(bus, name, button_name):
    program = application(bus, name)
    button = program.find("push button", button_name) if program else None
    if button is None:
        return False
    # Action 0 of a push button is its press, as the space bar gives it.
    return bool(button.call(ACTION, "DoAction", 0))


def main(arguments):
    bus = accessibility_bus()
    if arguments[0] == "wait-shown":
        found = wait_shown(bus, arguments[1], arguments[2], float(arguments[3]))
        if not found:
            print(f"no showing window \"{arguments[2]}\" of {arguments[1]}", file=sys.stderr)
    elif arguments[0] == "press":
        found = press(bus, arguments[1], arguments[2])
        if not found:
            print(f"no push button \"{arguments[2]}\" of {arguments[1]}", file=sys.stderr)
    else:
        raise SystemExit(f"unknown command {arguments[0]}")
    return 0 if found else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
