#!/usr/bin/python3
"""A hostile MPRIS player for the bridge's tests, in python-dbus.

    flooding_player.py NAME metadata COUNT
        owns org.mpris.MediaPlayer2.NAME and sends COUNT PropertiesChanged
        signals as fast as the bus takes them, each with a Metadata of about
        50 KB (a 1,000-character title and 2,000 artists) and "Playing"; the
        last one's title is "NAME last".
    flooding_player.py NAME toggle SECONDS RATE
        says it plays a track titled NAME, then sends a PlaybackStatus of
        "Paused", "Playing", "Paused"..., RATE changes a second for SECONDS;
        it ends playing.

Its properties (Get, GetAll) are always what it signalled last. It prints
"ready" once it owns its name and "done" once everything is sent, then stays
on the bus until its standard input closes.
"""

import sys
import time

import dbus
import dbus.lowlevel
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PATH = "/org/mpris/MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"
PROPERTIES = "org.freedesktop.DBus.Properties"


class Player(dbus.service.Object):
    def __init__(self, bus, title):
        super().__init__(bus, PATH)
        self.bus = bus
        self.status = "Playing"
        self.metadata = metadata(title, dbus.Array([title], signature="s"))

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        if interface != PLAYER:
            return dbus.Dictionary({"Identity": "flooding " + sys.argv[1]}, signature="sv")
        return dbus.Dictionary({"PlaybackStatus": self.status, "Metadata": self.metadata,
                                "Position": dbus.Int64(0)}, signature="sv")

    def change(self, status=None, track=None):
        properties = {}
        if status is not None:
            self.status = status
            properties["PlaybackStatus"] = dbus.String(status, variant_level=1)
        if track is not None:
            self.metadata = track
            properties["Metadata"] = track
        signal = dbus.lowlevel.SignalMessage(PATH, PROPERTIES, "PropertiesChanged")
        signal.append(PLAYER, dbus.Dictionary(properties, signature="sv"),
                      dbus.Array([], signature="s"))
        self.bus.send_message(signal)


def metadata(title, artists):
    return dbus.Dictionary({
        "mpris:trackid": dbus.ObjectPath("/track/1"),
        "xesam:title": dbus.String(title),
        "xesam:artist": artists,
        "mpris:length": dbus.Int64(60000000),
    }, signature="sv", variant_level=1)


def flood_metadata(player, name, count):
    artists = dbus.Array(["Artist number %d" % i for i in range(2000)], signature="s")
    long_title = "x" * 1000
    sent = [0]

    def burst():
        # A burst per turn of the loop, so that calls are answered between.
        for _ in range(64):
            i = sent[0]
            if i == count:
                finished()
                return False
            title = "%s last" % name if i == count - 1 else "%s %d %s" % (name, i, long_title)
            player.change("Playing", metadata(title, artists))
            sent[0] += 1
        return True

    GLib.idle_add(burst)


def toggle(player, name, seconds, rate):
    player.change("Playing", player.metadata)
    start = time.monotonic()
    sent = [0]

    def step():
        due = int((time.monotonic() - start) * rate)
        while sent[0] < due:
            sent[0] += 1
            player.change("Paused" if sent[0] % 2 else "Playing")
        if time.monotonic() - start < seconds:
            return True
        player.change("Playing")
        finished()
        return False

    GLib.timeout_add(1, step)


def finished():
    print("done", flush=True)


def main():
    DBusGMainLoop(set_as_default=True)
    name, mode = sys.argv[1], sys.argv[2]
    bus = dbus.SessionBus()
    player = Player(bus, name)
    bus.request_name("org.mpris.MediaPlayer2." + name, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
    print("ready", flush=True)
    if mode == "metadata":
        flood_metadata(player, name, int(sys.argv[3]))
    else:
        toggle(player, name, float(sys.argv[3]), float(sys.argv[4]))
    loop = GLib.MainLoop()
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP,
                      lambda *_: loop.quit() if not sys.stdin.readline() else True)
    loop.run()


if __name__ == "__main__":
    main()
