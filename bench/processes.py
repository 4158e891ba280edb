#!/usr/bin/env python3
"""Whole-process figures of vesk-today, run headless (--describe --after)
beside the real vesk-player: CPU time, wake-ups (context switches of all its
threads, from /proc/PID/task/*/status) per second, peak and final resident
memory, over SECONDS each of playing, paused, a title scrolling, and playing
with a 3000 by 3000 JPEG cover (the player's artwork replaced by it). Prints
one line per scenario and, with --json FILE, writes the figures there.

    processes.py --today PATH --player PATH --images PATH [--group G] [--seconds S]
                 [--cover-seconds S] [--json FILE]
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
from harness import make_runtime, session_environment, stat_fields, status_kib, stop  # noqa: E402

WARM_UP = 3.0  # seconds after the start that the figures leave out


def task_figures(pid):
    """CPU nanoseconds and context switches summed over the live threads."""
    cpu = switches = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as schedstat:
                cpu += int(schedstat.read().split()[0])
            with open("/proc/%d/task/%s/status" % (pid, task)) as status:
                for line in status:
                    if "ctxt_switches" in line:  # voluntary and not
                        switches += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return cpu, switches


def memory(pid):
    return {key: status_kib(pid, key) for key in ("VmRSS", "VmHWM")}


def clock_ticks(pid):
    fields = stat_fields(pid)
    return int(fields[11]) + int(fields[12])  # utime + stime


class Session:
    def __init__(self, args, images):
        self.args = args
        self.images = images
        self.scratch = tempfile.mkdtemp(prefix="vesk-bench-")
        runtime, self.container = make_runtime(self.scratch, args.group)
        self.env = session_environment(self.scratch, runtime)
        self.player = None

    def command(self, url):
        subprocess.run([self.args.player, url], env=self.env, check=True)

    def state(self):
        with open(os.path.join(self.container, "playbackstate.dat")) as record:
            return json.load(record)

    def start_player(self):
        self.player = subprocess.Popen([self.args.player], env=self.env)
        deadline = time.monotonic() + 10
        while True:
            try:
                if "title" in self.state():
                    return
            except (FileNotFoundError, ValueError):
                pass
            if time.monotonic() > deadline:
                raise RuntimeError("the player wrote no state")
            time.sleep(0.05)

    def close(self):
        stop(self.player)
        shutil.rmtree(self.scratch, ignore_errors=True)

    def measure(self, seconds):
        today = subprocess.Popen(
            [self.args.today, "--describe", "--after", str(seconds + WARM_UP + 1)],
            env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            time.sleep(WARM_UP)
            cpu0, switches0 = task_figures(today.pid)
            ticks0 = clock_ticks(today.pid)
            first = memory(today.pid)["VmRSS"]
            start = time.monotonic()
            peak = 0
            while time.monotonic() - start < seconds:
                time.sleep(0.25)
                peak = max(peak, memory(today.pid)["VmRSS"])
            elapsed = time.monotonic() - start
            cpu1, switches1 = task_figures(today.pid)
            ticks1 = clock_ticks(today.pid)
            final = memory(today.pid)
            tree = json.loads(today.communicate(timeout=30)[0] or b"{}")
        finally:
            stop(today)
        return {
            "cpu_percent": 100.0 * (cpu1 - cpu0) / 1e9 / elapsed,
            "cpu_percent_ticks": 100.0 * (ticks1 - ticks0) / os.sysconf("SC_CLK_TCK") / elapsed,
            "wakeups_per_second": (switches1 - switches0) / elapsed,
            "peak_rss_kib": max(peak, final["VmHWM"]),
            "final_rss_kib": final["VmRSS"],
            "start_rss_kib": first,
            "settled_peak_kib": peak,
            "seconds": elapsed,
            "tree": tree,
        }


def scenario(args, images, name, prepare):
    session = Session(args, images)
    try:
        session.start_player()
        prepare(session)
        figures = session.measure(args.seconds if name != "cover" else args.cover_seconds)
        figures["state"] = session.state()
        return figures
    finally:
        session.close()


def playing(session):
    if not session.state()["playing"]:
        session.command("vesk://togglePlay")


def paused(session):
    if session.state()["playing"]:
        session.command("vesk://togglePlay")


def scrolling(session):
    # The second track's title is far wider than the widget.
    session.command("vesk://next")
    playing(session)


def cover(session):
    playing(session)
    target = os.path.join(session.container, "playbackimage.dat")
    shutil.copyfile(os.path.join(session.images, "cover3000.jpg"), target + ".new")
    os.replace(target + ".new", target)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--today", required=True)
    parser.add_argument("--player", required=True)
    parser.add_argument("--images", required=True)
    parser.add_argument("--group", default="ABCDE12345.com.vesk.player")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--cover-seconds", type=float, default=20)
    parser.add_argument("--json", help="write the figures as JSON to this file")
    args = parser.parse_args()

    images = tempfile.mkdtemp(prefix="vesk-bench-images-")
    try:
        subprocess.run([args.images, images], check=True,
                       env=dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=images))
        results = {}
        for name, prepare in (("playing", playing), ("paused", paused),
                              ("scrolling", scrolling), ("cover", cover)):
            figures = scenario(args, images, name, prepare)
            views = figures.pop("tree").get("views", {})
            figures["artwork_shown"] = views.get("albumArt", {}).get("image", False)
            results[name] = figures
            print("%-9s cpu %.3f %% (ticks %.2f %%)  wake-ups %.2f/s  peak %.1f MiB  "
                  "final %.1f MiB (%+.1f since %.0f s)  over %.0f s  artwork %s" %
                  (name, figures["cpu_percent"], figures["cpu_percent_ticks"],
                   figures["wakeups_per_second"], figures["peak_rss_kib"] / 1024,
                   figures["final_rss_kib"] / 1024,
                   (figures["final_rss_kib"] - figures["start_rss_kib"]) / 1024, WARM_UP,
                   figures["seconds"], figures["artwork_shown"]), flush=True)
        print("a 3000 x 3000 JPEG cover: peak %+.1f MiB over playing without it, goal at most "
              "+1 MiB" % ((results["cover"]["peak_rss_kib"] - results["playing"]["peak_rss_kib"])
                          / 1024), flush=True)
        if args.json:
            with open(args.json, "w") as out:
                json.dump(results, out, indent=1)
    finally:
        shutil.rmtree(images, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
