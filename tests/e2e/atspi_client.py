"""A screen reader's view of a running program, through AT-SPI.

atspi_client.py APP tree          prints the program's accessible tree as JSON
atspi_client.py APP press NAME    runs the press action of the object named NAME
atspi_client.py APP events SECONDS
                                  prints, one a line, what was announced in that
                                  time: "focus NAME", "name NAME" (a new name),
                                  "value NAME" (a new value), "description NAME"
                                  (new words for it), "notice NAME" (a
                                  notification shown)

Waits up to 10 s for the program to show at least one window.
"""
import json
import sys
import time

import pyatspi
from gi.repository import GLib


def find_app(name):
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name and app.childCount > 0:
                return app
        time.sleep(0.2)
    sys.exit(f"no application named {name} with a window")


def describe(acc):
    node = {"role": acc.getRoleName(), "name": acc.name, "description": acc.description,
            "states": [pyatspi.stateToString(s) for s in acc.getState().getStates()]}
    try:
        value = acc.queryValue()
        node["value"] = value.currentValue
        node["minimum"] = value.minimumValue
        node["maximum"] = value.maximumValue
    except NotImplementedError:
        pass
    try:
        action = acc.queryAction()
        node["actions"] = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        pass
    node["children"] = [describe(acc.getChildAtIndex(i)) for i in range(acc.childCount)]
    return node


def named(acc, name):
    if acc.name == name:
        return acc
    for i in range(acc.childCount):
        found = named(acc.getChildAtIndex(i), name)
        if found is not None:
            return found
    return None


def main():
    app = find_app(sys.argv[1])
    command = sys.argv[2]
    if command == "tree":
        print(json.dumps(describe(app)))
    elif command == "press":
        target = named(app, sys.argv[3])
        if target is None:
            sys.exit(f"nothing named {sys.argv[3]}")
        action = target.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if not action.doAction(names.index("Press")):
            sys.exit("the press action failed")
    elif command == "events":
        def on_event(event):
            if event.type == "object:state-changed:focused":
                if event.detail1:
                    print("focus", event.source.name, flush=True)
            elif event.type == "object:property-change:accessible-name":
                print("name", event.source.name, flush=True)
            elif event.type.startswith("object:property-change:accessible-value") or \
                    event.type == "object:value-changed":
                print("value", event.source.name, flush=True)
            elif event.type == "object:property-change:accessible-description":
                print("description", event.source.name, flush=True)
            elif event.type == "object:state-changed:showing":
                if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
                    print("notice", event.source.name, flush=True)

        pyatspi.Registry.registerEventListener(
            on_event, "object:state-changed:focused", "object:property-change:accessible-name",
            "object:property-change:accessible-value", "object:value-changed",
            "object:property-change:accessible-description", "object:state-changed:showing")
        print("listening", flush=True)
        end = time.monotonic() + float(sys.argv[3])
        context = GLib.MainContext.default()
        while time.monotonic() < end:
            # Hands the bus's messages to the listener.
            while context.iteration(False):
                pass
            time.sleep(0.02)
    else:
        sys.exit(f"unknown command {command}")


if __name__ == "__main__":
    main()
