#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader gets from one program, read through AT-SPI.

The program is named by the first argument (its application name). Listens
from the start for the events a screen reader speaks from, and answers
one command a line on standard input with one line of JSON on standard output:

  tree            every object of the program, depth first:
                  [{"role", "name", "description", "states", "actions"}, ...]
                  ([] while it is not on the desktop)
  events          the events since the last "events", and forgets them:
                  [{"type", "role", "name", "detail"}, ...]
  do ACTION NAME  runs the action of the program's object named NAME:
                  true/false

Runs with the system's Python, which has Debian's pyatspi.
"""

import json
import os
import sys

import pyatspi
from gi.repository import GLib

EVENTS = (
    "object:state-changed:showing",
    "object:state-changed:focused",
    "object:property-change:accessible-name",
    "object:property-change:accessible-value",
    "object:value-changed",
    "object:children-changed",
)

heard = []


def described(obj):
    try:
        return obj.getRoleName(), obj.name
    except Exception:  # an object that went away meanwhile
        return "", ""


def on_event(event):
    role, name = described(event.source)
    if isinstance(event.any_data, str) and event.any_data:
        name = event.any_data
    heard.append({"type": str(event.type), "role": role, "name": name,
                  "detail": event.detail1})


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def walk(obj, out):
    try:
        # Names such as a clock's change without an event: ask anew.
        obj.clearCache()
        states = obj.getState().getStates()
        actions = []
        try:
            act = obj.queryAction()
            actions = [act.getName(i) for i in range(act.nActions)]
        except NotImplementedError:
            pass
        out.append({"role": obj.getRoleName(), "name": obj.name,
                    "description": obj.description,
                    "states": sorted(pyatspi.stateToString(s) for s in states),
                    "actions": actions})
        for i in range(obj.childCount):
            child = obj.getChildAtIndex(i)
            if child is not None:
                walk(child, out)
    except Exception:
        pass


def find(obj, name):
    if obj.name == name:
        return obj
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        found = find(child, name) if child is not None else None
        if found is not None:
            return found
    return None


def answer(line):
    verb, _, rest = line.partition(" ")
    if verb == "tree":
        out = []
        app = application(sys.argv[1])
        if app is not None:
            walk(app, out)
        return out
    if verb == "events":
        out = list(heard)
        heard.clear()
        return out
    if verb == "do":
        action, _, name = rest.partition(" ")
        app = application(sys.argv[1])
        obj = find(app, name) if app is not None else None
        if obj is None:
            return False
        act = obj.queryAction()
        for i in range(act.nActions):
            if act.getName(i) == action:
                return bool(act.doAction(i))
        return False
    return None


pending = b""


def on_input(source, condition):
    # Read what is there, not a line: a buffered reader could hold a second
    # command where the main loop no longer sees it.
    global pending
    data = os.read(sys.stdin.fileno(), 65536)
    if not data:
        pyatspi.Registry.stop()
        return False
    pending += data
    while b"\n" in pending:
        line, pending = pending.split(b"\n", 1)
        print(json.dumps(answer(line.decode().strip())), flush=True)
    return True


pyatspi.Registry.registerEventListener(on_event, *EVENTS)
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
print(json.dumps("listening"), flush=True)
pyatspi.Registry.start()
