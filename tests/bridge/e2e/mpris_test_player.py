#!/usr/bin/python3
"""An MPRIS player for the bridge's tests, in python-dbus, well-behaved or not.

    mpris_test_player.py NAME plays [--identity TEXT] [--can-raise] [--paused]
        owns org.mpris.MediaPlayer2.NAME and plays a track titled NAME;
        PlayPause, Play and Pause change that and signal it. Raise prints
        "raised" when it says it can raise.
    mpris_test_player.py NAME metadata COUNT
        sends COUNT PropertiesChanged signals as fast as the bus takes them,
        each with a Metadata of about 50 KB (a 1,000-character title and
        2,000 artists) and "Playing"; the last one's title is "NAME last".
    mpris_test_player.py NAME toggle SECONDS RATE
        plays a track titled NAME, then sends a PlaybackStatus of "Paused",
        "Playing", "Paused"..., RATE changes a second for SECONDS; it ends
        playing.

Its properties (Get, GetAll) are always what it signalled last. It prints
"ready" once it owns its name and "done" once a flood or toggling is over,
then stays on the bus until its standard input closes.
"""

import argparse
import sys
import time

import dbus
import dbus.lowlevel
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PATH = "/org/mpris/MediaPlayer2"
ROOT = "org.mpris.MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"
PROPERTIES = "org.freedesktop.DBus.Properties"


def metadata(title, artists):
    return dbus.Dictionary({
        "mpris:trackid": dbus.ObjectPath("/track/1"),
        "xesam:title": dbus.String(title),
        "xesam:artist": artists,
        "mpris:length": dbus.Int64(60000000),
    }, signature="sv", variant_level=1)


class Player(dbus.service.Object):
    def __init__(self, bus, options):
        super().__init__(bus, PATH)
        self.bus = bus
        self.identity = options.identity or "Player " + options.name
        self.can_raise = options.can_raise
        self.status = "Paused" if options.paused else "Playing"
        self.metadata = metadata(options.name, dbus.Array([options.name], signature="s"))

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        if interface == ROOT:
            return dbus.Dictionary({"Identity": dbus.String(self.identity),
                                    "CanRaise": dbus.Boolean(self.can_raise)}, signature="sv")
        return dbus.Dictionary({"PlaybackStatus": self.status, "Metadata": self.metadata,
                                "Position": dbus.Int64(0)}, signature="sv")

    @dbus.service.method(ROOT)
    def Raise(self):
        if self.can_raise:
            print("raised", flush=True)

    @dbus.service.method(PLAYER)
    def PlayPause(self):
        self.change("Paused" if self.status == "Playing" else "Playing")

    @dbus.service.method(PLAYER)
    def Play(self):
        self.change("Playing")

    @dbus.service.method(PLAYER)
    def Pause(self):
        self.change("Paused")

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


def toggle(player, seconds, rate):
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
    parser = argparse.ArgumentParser()
    parser.add_argument("name")
    parser.add_argument("mode", choices=["plays", "metadata", "toggle"])
    parser.add_argument("numbers", nargs="*", type=float)
    parser.add_argument("--identity")
    parser.add_argument("--can-raise", action="store_true")
    parser.add_argument("--paused", action="store_true")
    options = parser.parse_args()
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    player = Player(bus, options)
    bus.request_name("org.mpris.MediaPlayer2." + options.name, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
    print("ready", flush=True)
    if options.mode == "metadata":
        flood_metadata(player, options.name, int(options.numbers[0]))
    elif options.mode == "toggle":
        toggle(player, options.numbers[0], options.numbers[1])
    loop = GLib.MainLoop()
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP,
                      lambda *_: loop.quit() if not sys.stdin.readline() else True)
    loop.run()


if __name__ == "__main__":
    main()
