#!/usr/bin/env python3
"""vesk-mpris under load, on a private session bus and runtime directory.

churn: a player names a new track every 100 ms, each with the same 64 MiB
file that starts with a valid PNG header as its artwork: the bridge's CPU
(its own and its reader children's) and peak memory over the run.

flood: a player sends about 14,700 property changes a second for 10 s: the
bridge's CPU in half-second windows after the flood, how long until it is
idle again, and its resident memory before and after.

bigflood: 2 and then 8 players (tests/bridge/e2e/mpris_test_player.py) each
send 4,000 signals of about 50 KB as fast as the bus takes them: the session
bus daemon's memory with no bridge and with one, the bridge's CPU and peak
memory, and how long after the flood's end a player that starts then is
shown.

toggle: a player plays; another toggles between playing and paused 1,000
times a second for 10 s: the bridge's CPU over the toggling, and how often
the title shown changed, read every 5 ms.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "tests", "support"))
from harness import make_runtime, png_start, stat_fields, status_kib, stop  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")
PAGE_KIB = os.sysconf("SC_PAGE_SIZE") // 1024


def cpu_seconds(pid):
    """User and system time of the process and its reaped children."""
    fields = stat_fields(pid)
    return sum(int(fields[i]) for i in (11, 12, 13, 14)) / TICK


def png_header_file(path, size):
    """A file of `size` bytes that starts as a 512 x 512 PNG."""
    head = png_start(512, 512, 2)
    with open(path, "wb") as out:
        out.write(head)
        out.truncate(size)
    # Real bytes, not a sparse hole: what a player's file costs to read.
    with open(path, "r+b") as out:
        out.seek(len(head))
        block = os.urandom(1 << 20)
        left = size - len(head)
        while left > 0:
            out.write(block[:min(left, len(block))])
            left -= len(block)


class Session:
    def __init__(self, bridge, player):
        self.root = tempfile.mkdtemp(prefix="vesk-mpris-stress.")
        self.env = dict(os.environ)
        self.env["XDG_RUNTIME_DIR"], _ = make_runtime(self.root)
        self.procs = []
        bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1",
             "--address=unix:path=" + os.path.join(self.root, "bus")],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.procs.append(bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        self.bridge_program = bridge
        self.player_program = player

    def start(self, args, **kwargs):
        proc = subprocess.Popen(args, env=self.env, **kwargs)
        self.procs.append(proc)
        return proc

    def bridge(self):
        proc = self.start([self.bridge_program], stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        return proc

    def close(self):
        for proc in reversed(self.procs):
            stop(proc)
        shutil.rmtree(self.root, ignore_errors=True)


def churn(args):
    session = Session(args.bridge, args.player)
    try:
        art = os.path.join(session.root, "cover.png")
        png_header_file(art, 64 << 20)
        bridge = session.bridge()
        session.start([args.player, "churn", "file://" + art, "100"],
                      stdout=subprocess.DEVNULL)
        time.sleep(2.0)
        start = cpu_seconds(bridge.pid)
        time.sleep(args.seconds)
        cpu = cpu_seconds(bridge.pid) - start
        peak = status_kib(bridge.pid, "VmHWM")
        print("churn     cpu %.1f %% of a core over %d s  peak %.1f MiB" %
              (100 * cpu / args.seconds, args.seconds, peak / 1024), flush=True)
    finally:
        session.close()


def flood(args):
    session = Session(args.bridge, args.player)
    try:
        bridge = session.bridge()
        player = session.start([args.player, "flood", "14700", "10"],
                               stdout=subprocess.PIPE, text=True)
        player.stdout.readline()  # ready
        time.sleep(1.0)
        before = status_kib(bridge.pid, "VmRSS")
        start = cpu_seconds(bridge.pid)
        began = time.monotonic()
        over = player.stdout.readline().strip()
        during = cpu_seconds(bridge.pid) - start
        seconds = time.monotonic() - began
        windows = []
        idle_after = None
        for i in range(20):
            mark = cpu_seconds(bridge.pid)
            time.sleep(0.5)
            share = (cpu_seconds(bridge.pid) - mark) / 0.5
            windows.append(share)
            if idle_after is None and share < 0.05:
                idle_after = i * 0.5
        after = status_kib(bridge.pid, "VmRSS")
        print("flood     %s; bridge cpu during %.0f %%" % (over, 100 * during / seconds))
        print("flood     cpu after, per 0.5 s: " +
              " ".join("%.0f%%" % (100 * w) for w in windows))
        print("flood     idle (< 5 %%) from %s s after the end; rss before %.1f MiB, "
              "10 s after %.1f MiB (%+.1f)" %
              ("never" if idle_after is None else "%.1f" % idle_after, before / 1024,
               after / 1024, (after - before) / 1024), flush=True)
    finally:
        session.close()


MPRIS_TEST_PLAYER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                               "bridge", "e2e", "mpris_test_player.py")


def state_title(session):
    for group in os.listdir(os.path.join(session.env["XDG_RUNTIME_DIR"], "group-containers")):
        try:
            with open(os.path.join(session.env["XDG_RUNTIME_DIR"], "group-containers", group,
                                   "playbackstate.dat")) as state:
                return json.load(state).get("title")
        except (OSError, ValueError):
            return None
    return None


def test_player(session, *arguments):
    proc = session.start(["/usr/bin/python3", MPRIS_TEST_PLAYER] + list(arguments),
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    if proc.stdout.readline().strip() != "ready":
        raise RuntimeError("the test player did not start (python3-dbus?)")
    return proc


def bigflood_once(args, players, with_bridge):
    session = Session(args.bridge, args.player)
    try:
        bus = session.procs[0]
        bridge = session.bridge() if with_bridge else None
        base = status_kib(bus.pid, "VmRSS")
        start = cpu_seconds(bridge.pid) if bridge else 0
        floods = [test_player(session, "flood%d" % i, "metadata", "4000")
                  for i in range(players)]
        began = time.monotonic()
        for proc in floods:
            proc.stdout.readline()  # done
        seconds = time.monotonic() - began
        during = status_kib(bus.pid, "VmHWM")
        line = "bigflood  %d players, %s: bus daemon %.1f MiB before, peak %.1f MiB" % (
            players, "bridge" if bridge else "no bridge", base / 1024, during / 1024)
        if bridge:
            cpu = cpu_seconds(bridge.pid) - start
            for proc in floods:
                proc.terminate()
                proc.wait()
            ended = time.monotonic()
            test_player(session, "calm", "toggle", "0", "1")
            shown = None
            while time.monotonic() - ended < 30:
                if state_title(session) == "calm":
                    shown = time.monotonic() - ended
                    break
                time.sleep(0.01)
            line += ("; bridge %.0f %% of a core over the %.1f s flood, peak %.1f MiB; a player "
                     "started after it shown %s" % (
                         100 * cpu / seconds, seconds, status_kib(bridge.pid, "VmHWM") / 1024,
                         "never (30 s)" if shown is None else "after %.2f s" % shown))
        print(line, flush=True)
    finally:
        session.close()


def bigflood(args):
    for players in (2, 8):
        bigflood_once(args, players, False)
        bigflood_once(args, players, True)


def toggle(args):
    session = Session(args.bridge, args.player)
    try:
        bridge = session.bridge()
        test_player(session, "calm", "plays")
        time.sleep(0.5)
        start = cpu_seconds(bridge.pid)
        began = time.monotonic()
        toggler = test_player(session, "toggler", "toggle", "10", "1000")
        shown = state_title(session)
        changes = 0
        while time.monotonic() - began < 10.5:
            now = state_title(session)
            if now and now != shown:
                changes += 1
                shown = now
            time.sleep(0.005)
        cpu = cpu_seconds(bridge.pid) - start
        seconds = time.monotonic() - began
        toggler.stdout.readline()
        print("toggle    bridge %.1f %% of a core over %.1f s of toggling; the title shown "
              "changed %d times" % (100 * cpu / seconds, seconds, changes), flush=True)
    finally:
        session.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bridge", required=True)
    parser.add_argument("--player", required=True)
    parser.add_argument("--seconds", type=int, default=20)
    parser.add_argument("what", nargs="*", default=["churn", "flood", "bigflood", "toggle"])
    args = parser.parse_args()
    for what in args.what:
        {"churn": churn, "flood": flood, "bigflood": bigflood, "toggle": toggle}[what](args)


if __name__ == "__main__":
    sys.exit(main())
