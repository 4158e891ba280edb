#!/usr/bin/env python3
"""The widget's CPU while a player churns its artwork: vesk-today, headless
(--describe --after), reads a container where a new track arrives every
100 ms with artwork that is slow to take in. Prints the share of a core the
whole process used (all threads, ended ones included: /proc/PID/stat) from
3 s after the start to the end, and its peak memory.

Scenarios:
  big64      a 64 MiB file behind a valid PNG header, the same bytes each time
  wide5600   a 122 KB PNG that expands to 5600 x 5600, the same bytes each time
  alternate  two such PNGs of different colours, in turn: no two loads alike

    artwork_churn.py --today PATH --group G [--seconds S] [--scenario NAME]...
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "tests", "support"))
from harness import (make_runtime, session_environment, solid_png, stat_fields,  # noqa: E402
                     status_kib)

WARM_UP = 3.0


def png(width, height, rgba):
    """A PNG of one colour, streamed through zlib row by row."""
    return solid_png(width, height, 6, rgba, level=9)


def write(path, data):
    with open(path + ".new", "wb") as out:
        out.write(data)
    os.rename(path + ".new", path)


def churn(container, sources, stop):
    """A new track every 100 ms, its artwork the next of `sources`, each put in
    place by a link and a rename, with a later modification time."""
    artwork = os.path.join(container, "playbackimage.dat")
    n = 0
    while not stop.is_set():
        source = sources[n % len(sources)]
        os.link(source, artwork + ".new")
        os.rename(artwork + ".new", artwork)
        # Renaming a link over another link to the same file does nothing.
        if os.path.exists(artwork + ".new"):
            os.unlink(artwork + ".new")
        stamp = time.time_ns()
        os.utime(artwork, ns=(stamp, stamp))
        write(os.path.join(container, "playbackstate.dat"),
              b'{"title": "Track %d", "artist": "A", "album": "B", "playing": true, '
              b'"ratio": 0.5, "elapsed": "1:00", "remaining": "-1:00"}' % n)
        n += 1
        stop.wait(0.1)


def cpu_seconds(pid):
    fields = stat_fields(pid)
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def run(args, name, sources):
    scratch = tempfile.mkdtemp(prefix="vesk-churn-")
    runtime, container = make_runtime(scratch, args.group, make_container=True)
    # The sources live beside the container, on its device, to be linked in.
    linked = []
    for i, data in enumerate(sources):
        path = os.path.join(runtime, "source%d" % i)
        with open(path, "wb") as out:
            out.write(data)
        linked.append(path)
    stop = threading.Event()
    writer = threading.Thread(target=churn, args=(container, linked, stop))
    writer.start()
    env = session_environment(scratch, runtime)
    # It runs on for a while after the figures are taken.
    today = subprocess.Popen([args.today, "--describe", "--after", str(args.seconds + 5)],
                             env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(WARM_UP)
    start_cpu, start = cpu_seconds(today.pid), time.monotonic()
    time.sleep(args.seconds - WARM_UP)
    cpu, wall = cpu_seconds(today.pid) - start_cpu, time.monotonic() - start
    peak = status_kib(today.pid, "VmHWM")
    today.kill()
    today.wait()
    stop.set()
    writer.join()
    shutil.rmtree(scratch, ignore_errors=True)
    print("%-10s cpu %5.1f %% of a core  peak %.1f MiB  over %.0f s" %
          (name, 100 * cpu / wall, peak / 1024, wall), flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--today", required=True)
    parser.add_argument("--group", required=True)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--scenario", action="append")
    args = parser.parse_args()
    small = png(64, 64, (200, 40, 40, 255))
    scenarios = {
        "big64": lambda: [small + b"\0" * ((64 << 20) - len(small))],
        "wide5600": lambda: [png(5600, 5600, (40, 120, 200, 255))],
        "alternate": lambda: [png(5600, 5600, (40, 120, 200, 255)),
                              png(5600, 5600, (200, 120, 40, 255))],
    }
    for name in args.scenario or scenarios:
        run(args, name, scenarios[name]())


if __name__ == "__main__":
    main()
