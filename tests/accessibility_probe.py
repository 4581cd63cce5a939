#!/usr/bin/python3
"""Reads a running program back through the accessibility bus, for
tst_accessibility. One request a line on standard input, one JSON answer a
line on standard output. Events are collected between requests.

Requests:
  windows             the program's windows: role, name, showing
  buttons             every push button in showing windows: window, name,
                      description, actions, enabled
  press WINDOW NAME   runs the "Press" action of that button
  table NAME          the table's size and its cells: name, selected, focused
  events              focus, selection and name changes seen since the last
                      asking
"""

import json
import select
import sys

import pyatspi
from gi.repository import GLib

PROGRAM = sys.argv[1] if len(sys.argv) > 1 else "Zendrilo"
events = []


def on_event(event):
    try:
        source = event.source
        events.append({
            "type": event.type,
            "detail": event.detail1,
            "role": source.getRoleName(),
            "name": source.name,
            "index": source.getIndexInParent(),
        })
    except Exception as error:  # a source gone since the event
        events.append({"type": event.type, "error": str(error)})


def program():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == PROGRAM:
            return app
    return None


def windows():
    app = program()
    if app is None:
        return []
    found = []
    for index in range(app.childCount):
        window = app.getChildAtIndex(index)
        if window is None:
            continue
        showing = window.getState().contains(pyatspi.STATE_SHOWING)
        found.append((window, showing))
    return found


def walk(node, role, into_tables=False):
    """Every node of that role below node, tables' cells left out."""
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            continue
        if child.getRole() == role:
            yield child
        if child.getRole() != pyatspi.ROLE_TABLE or into_tables:
            yield from walk(child, role, into_tables)


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def buttons():
    found = []
    for window, showing in windows():
        if not showing:
            continue
        for button in walk(window, pyatspi.ROLE_PUSH_BUTTON):
            found.append({
                "window": window.name,
                "name": button.name,
                "description": button.description,
                "actions": actions(button),
                "enabled": button.getState().contains(pyatspi.STATE_ENABLED),
            })
    return found


def press(window_name, button_name):
    for window, showing in windows():
        if not showing or window.name != window_name:
            continue
        for button in walk(window, pyatspi.ROLE_PUSH_BUTTON):
            if button.name == button_name:
                action = button.queryAction()
                for i in range(action.nActions):
                    if action.getName(i) == "Press":
                        return action.doAction(i)
    return False


def table(name):
    for window, showing in windows():
        if not showing:
            continue
        for node in walk(window, pyatspi.ROLE_TABLE):
            if node.name != name:
                continue
            grid = node.queryTable()
            cells = []
            for row in range(grid.nRows):
                for column in range(grid.nColumns):
                    cell = grid.getAccessibleAt(row, column)
                    states = cell.getState()
                    cells.append({
                        "row": row,
                        "column": column,
                        "index": cell.getIndexInParent(),
                        "name": cell.name,
                        "selected": states.contains(pyatspi.STATE_SELECTED),
                        "focused": states.contains(pyatspi.STATE_FOCUSED),
                    })
            return {"rows": grid.nRows, "columns": grid.nColumns,
                    "childCount": node.childCount, "cells": cells}
    return None


def answer(line):
    words = line.split("\t")
    if words[0] == "windows":
        return [{"role": w.getRoleName(), "name": w.name, "showing": s}
                for w, s in windows()]
    if words[0] == "buttons":
        return buttons()
    if words[0] == "press":
        return press(words[1], words[2])
    if words[0] == "table":
        return table(words[1])
    if words[0] == "events":
        seen = list(events)
        events.clear()
        return seen
    return {"error": "unknown request " + words[0]}


def main():
    # Asking for the desktop starts the accessibility bus when none runs.
    pyatspi.Registry.getDesktop(0)
    pyatspi.Registry.registerEventListener(
        on_event, "object:state-changed:focused", "object:state-changed:selected",
        "object:property-change:accessible-name")
    context = GLib.MainContext.default()
    print(json.dumps("ready"), flush=True)
    while True:
        while context.pending():
            context.iteration(False)
        ready, _, _ = select.select([sys.stdin], [], [], 0.05)
        if not ready:
            continue
        line = sys.stdin.readline()
        if not line:
            return
        while context.pending():
            context.iteration(False)
        try:
            result = answer(line.rstrip("\n"))
        except Exception as error:  # the program is still coming up
            result = {"error": str(error)}
        print(json.dumps(result), flush=True)


if __name__ == "__main__":
    main()
