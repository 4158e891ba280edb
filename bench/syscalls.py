#!/usr/bin/env python3
"""System calls of an unchanged tick: the real vesk-today, headless
(--describe --after), polls a container whose files nobody changes, and
strace follows all its threads for SECONDS after a warm-up. Prints the calls
a tick makes on the container and its files (each kind, per tick) and every
call of the process per tick, the event loop's included.

    syscalls.py --today PATH [--group G] [--seconds S]
"""

import argparse
import collections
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
from harness import can_trace, make_runtime, session_environment, solid_png, stop  # noqa: E402

WARM_UP = 3.0
CALL = re.compile(r"^(?:\[pid\s+\d+\]\s+)?(\d+\s+)?([a-z0-9_]+)\(")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--today", required=True)
    parser.add_argument("--group", default="ABCDE12345.com.vesk.player")
    parser.add_argument("--seconds", type=float, default=10)
    args = parser.parse_args()
    if not can_trace():
        print("syscalls: strace cannot trace here (is ptrace allowed?)")
        return 1

    scratch = tempfile.mkdtemp(prefix="vesk-syscalls-")
    today = None
    try:
        runtime, container = make_runtime(scratch, args.group, make_container=True)
        with open(os.path.join(container, "playbackstate.dat"), "w") as state:
            # Lines that fit: no marquee pass runs, nothing but the poll wakes.
            state.write('{"title":"II. Adagio","artist":"Orchestra","album":"Concertos",'
                        '"elapsed":"1:42","remaining":"-2:03","ratio":0.4534412,'
                        '"playing":false}')
        with open(os.path.join(container, "playbackimage.dat"), "wb") as image:
            # A real image of one colour.
            image.write(solid_png(64, 64, 2, (0x80, 0x40, 0x20)))
        env = session_environment(scratch, runtime)
        today = subprocess.Popen(
            [args.today, "--describe", "--after", str(args.seconds + WARM_UP + 3)],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(WARM_UP)
        trace = os.path.join(scratch, "trace")
        tracer = subprocess.Popen(["strace", "-f", "-y", "-qq", "-o", trace,
                                   "-p", str(today.pid)])
        time.sleep(args.seconds)
        tracer.send_signal(signal.SIGINT)
        tracer.wait(10)
        with open(trace, errors="replace") as text:
            lines = [line for line in text if CALL.match(line)]
    finally:
        stop(today)
        shutil.rmtree(scratch, ignore_errors=True)

    # A tick opens the state file once: that counts the ticks traced.
    ticks = sum(1 for line in lines if '"playbackstate.dat"' in line and "open" in line)
    if ticks == 0:
        print("syscalls: the trace shows no tick")
        return 1
    on_container = collections.Counter(
        CALL.match(line).group(2) for line in lines if container in line)
    every = collections.Counter(CALL.match(line).group(2) for line in lines)
    print("unchanged tick: %.1f system calls on the container and its files (%s); "
          "%.1f in all, event loop included (%s), over %d ticks" % (
              sum(on_container.values()) / ticks,
              ", ".join("%s %.1f" % (name, n / ticks) for name, n in on_container.most_common()),
              sum(every.values()) / ticks,
              ", ".join("%s %.1f" % (name, n / ticks) for name, n in every.most_common()),
              ticks), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
