#!/usr/bin/env python3
"""vesk-today in its window on an Xvfb of its own, while a title scrolls:
CPU time of all its threads over SECONDS of the pass, and frames a second,
counted from what it sends the X server (strace of its requests on the X
socket, a burst of them a frame). The title is of a few hundred characters
(a pass of about a minute) at backing scale 1 and 2, then at scale 1 of
64 KiB of Latin words, and of 64 KiB and 900 KiB of words of both
directions in turn (passes of hours). Nobody rewrites the files.

    window.py --today PATH [--group G] [--seconds S]
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "tests", "support"))
from harness import make_runtime, session_environment, start_xvfb, stop  # noqa: E402

WARM_UP = 3.0
STAMP = re.compile(r"^(?:\d+\s+)?(\d+)\.(\d+)\s+([a-z0-9_]+)\(")


def cpu_nanoseconds(pid):
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as schedstat:
                total += int(schedstat.read().split()[0])
        except FileNotFoundError:
            pass
    return total


def frames_per_second(pid, seconds, scratch):
    """Bursts of requests to the X server a second: one burst a frame."""
    trace = os.path.join(scratch, "frames")
    tracer = subprocess.Popen(["strace", "-f", "-yy", "-qq", "-ttt", "-o", trace,
                               "-e", "trace=writev,sendmsg", "-p", str(pid)])
    time.sleep(seconds)
    tracer.send_signal(signal.SIGINT)
    tracer.wait(10)
    stamps = []
    with open(trace, errors="replace") as text:
        for line in text:
            match = STAMP.match(line)
            # The X connection is the widget's one stream socket.
            if match and "UNIX-STREAM" in line:
                stamps.append(float(match.group(1) + "." + match.group(2)))
    bursts = 0
    last = None
    for stamp in sorted(stamps):
        if last is None or stamp - last > 0.005:
            bursts += 1
        last = stamp
    return bursts / seconds


def words(size, mixed):
    """A title of about `size` bytes of words never repeated."""
    arabic = ["أغنية", "الحب", "طويلة", "جدا", "عن", "الوطن"]
    parts = []
    length = 0
    word = 0
    while length < size:
        if mixed and word % 5 < 2:
            text = arabic[(word * 7) % 6]
        else:
            text = "Wort%dx%d" % (word % 97, word)
        parts.append(text)
        length += len(text.encode()) + 1
        word += 1
    return " ".join(parts)


TITLES = [
    ("a title of %d characters" % len(" ".join("Movement %d of the Long Suite," % n
                                           for n in range(1, 16))),
     " ".join("Movement %d of the Long Suite," % n for n in range(1, 16)), (1, 2)),
    ("64 KiB of Latin words", words(64 * 1024, False), (1,)),
    ("64 KiB of both directions", words(64 * 1024, True), (1,)),
    ("900 KiB of both directions", words(900 * 1024, True), (1,)),
]


def run(args, scale, title):
    scratch = tempfile.mkdtemp(prefix="vesk-window-")
    server = today = None
    try:
        runtime, container = make_runtime(scratch, args.group, make_container=True)
        with open(os.path.join(container, "playbackstate.dat"), "w", encoding="utf-8") as state:
            state.write('{"title":"%s","artist":"Orchestra","album":"Concertos",'
                        '"elapsed":"1:42","remaining":"-2:03","ratio":0.45,"playing":false}'
                        % title)
        home = os.path.join(scratch, "home")
        os.mkdir(home)
        server, display = start_xvfb(scratch)
        env = session_environment(scratch, runtime, HOME=home,
                                  XDG_CONFIG_HOME=os.path.join(home, ".config"),
                                  DISPLAY=display, QT_QPA_PLATFORM="xcb",
                                  QT_SCALE_FACTOR=str(scale))
        env.pop("XAUTHORITY", None)
        today = subprocess.Popen([args.today], env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        time.sleep(WARM_UP)
        cpu0 = cpu_nanoseconds(today.pid)
        start = time.monotonic()
        time.sleep(args.seconds)
        cpu = cpu_nanoseconds(today.pid) - cpu0
        elapsed = time.monotonic() - start
        fps = frames_per_second(today.pid, 5.0, scratch)
        alive = today.poll() is None
        return {"cpu_percent": 100.0 * cpu / 1e9 / elapsed, "frames_per_second": fps,
                "alive": alive}
    finally:
        for process in (today, server):
            stop(process)
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--today", required=True)
    parser.add_argument("--group", default="ABCDE12345.com.vesk.player")
    parser.add_argument("--seconds", type=float, default=20)
    args = parser.parse_args()
    status = 0
    for name, title, scales in TITLES:
        for scale in scales:
            figures = run(args, scale, title)
            print("window, scale %d, %s scrolling: cpu %.2f %% over %.0f s, "
                  "%.1f frames a second%s" % (scale, name, figures["cpu_percent"], args.seconds,
                                              figures["frames_per_second"],
                                              "" if figures["alive"] else " (the widget ended)"),
                  flush=True)
            if not figures["alive"]:
                status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
