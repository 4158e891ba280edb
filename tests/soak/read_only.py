#!/usr/bin/env python3
"""vesk-today, traced by strace for SECONDS against the container the real
vesk-player keeps writing (it changes track now and then, so the artwork is
reloaded too): not one call of the widget creates, writes, renames,
truncates, removes or changes the attributes of anything under the container.

    read_only.py --today PATH --player PATH [--group G] [SECONDS]
"""

import argparse
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import can_trace, make_runtime, session_environment, stop  # noqa: E402

# Calls that change what they name, whatever their arguments.
CHANGING = {
    "creat", "mkdir", "mkdirat", "rename", "renameat", "renameat2", "unlink", "unlinkat",
    "rmdir", "truncate", "ftruncate", "symlink", "symlinkat", "link", "linkat", "mknod",
    "mknodat", "chmod", "fchmod", "fchmodat", "fchmodat2", "chown", "fchown", "lchown",
    "fchownat", "utime", "utimes", "utimensat", "futimesat", "setxattr", "lsetxattr",
    "fsetxattr", "removexattr", "lremovexattr", "fremovexattr", "write", "writev",
    "pwrite64", "pwritev", "pwritev2", "fallocate", "copy_file_range", "sendfile",
    "sendfile64", "splice",
}
THROUGH_DESCRIPTOR = {
    "write", "writev", "pwrite64", "pwritev", "pwritev2", "ftruncate", "fchmod", "fchown",
    "fsetxattr", "fremovexattr", "fallocate",
}
OPENING = {"open", "openat", "openat2"}
WRITE_FLAGS = re.compile(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_TMPFILE")
CALL = re.compile(r"^(?:\[pid\s+\d+\]\s+)?([a-z0-9_]+)\((.*)$")


def log(*parts):
    print("read_only:", *parts, flush=True)


def violations(lines, container):
    """The traced calls that change something under the container, and how
    many calls named it at all."""
    bad = []
    touching = 0
    for line in lines:
        match = CALL.match(line)
        if not match or container not in line:
            continue
        name, rest = match.groups()
        touching += 1
        # Only what names the container counts: the call's paths and the
        # descriptors strace resolves (-y) to paths.
        # Of a call that writes through a descriptor, only that descriptor:
        # the bytes written may mention the container.
        if name in THROUGH_DESCRIPTOR:
            first = re.match(r"\d+<([^>]*)>", rest)
            paths = [first.group(1)] if first else []
        else:
            paths = [quoted or resolved
                     for quoted, resolved in re.findall(r'"([^"]*)"|<([^>]*)>', rest)]
        if not any(path == container or path.startswith(container + "/") for path in paths):
            continue
        if name in CHANGING or (name in OPENING and WRITE_FLAGS.search(rest)):
            bad.append(line.rstrip())
    return bad, touching


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("seconds", nargs="?", type=float, default=10)
    parser.add_argument("--today", required=True)
    parser.add_argument("--player", required=True)
    parser.add_argument("--group", default="ABCDE12345.com.vesk.player")
    args = parser.parse_args()

    if not can_trace():
        log("FAIL: strace cannot trace here (is ptrace allowed?)")
        return 1
    scratch = tempfile.mkdtemp(prefix="vesk-read-only-")
    player = today = None
    try:
        runtime, container = make_runtime(scratch, args.group)
        env = session_environment(scratch, runtime)
        player = subprocess.Popen([args.player], env=env)
        deadline = time.monotonic() + 10
        while not os.path.exists(os.path.join(container, "playbackimage.dat")):
            if time.monotonic() > deadline or player.poll() is not None:
                log("FAIL: the player wrote no container")
                return 1
            time.sleep(0.05)

        trace = os.path.join(scratch, "trace")
        today = subprocess.Popen(
            ["strace", "-f", "-ff", "-y", "-s", "256", "-e", "trace=%file,%desc", "-o", trace,
             args.today, "--describe-file", os.path.join(scratch, "tree.json")], env=env)
        start = time.monotonic()
        changes = 0
        while time.monotonic() - start < args.seconds:
            time.sleep(min(1.5, max(0, args.seconds - (time.monotonic() - start))))
            if time.monotonic() - start < args.seconds - 1:
                subprocess.run([args.player, "vesk://next"], env=env, check=False)
                changes += 1
        alive = today.poll() is None
        # Stopped as a session manager stops it, by its own process id; strace
        # then ends with it.
        with open("/proc/%d/task/%d/children" % (today.pid, today.pid)) as children:
            widget = [int(pid) for pid in children.read().split()]
        for pid in widget:
            os.kill(pid, signal.SIGTERM)
        today.wait(10)
        today = None

        lines = []
        for path in glob.glob(trace + ".*"):
            with open(path, errors="replace") as text:
                lines.extend(text)
        bad, touching = violations(lines, container)
        log("%d traced calls, %d of them on the container, %d track changes" %
            (len(lines), touching, changes))
        failures = []
        if not alive:
            failures.append("vesk-today ended under the trace")
        # A trace that never saw the widget read the container proves nothing.
        if not any("playbackstate.dat" in line and "read" in line for line in lines):
            failures.append("the trace shows no read of the state file")
        if not any("playbackimage.dat" in line for line in lines):
            failures.append("the trace shows no look at the artwork")
        for line in bad[:20]:
            failures.append("changes the container: " + line)
        for failure in failures:
            log("FAIL:", failure)
        if not failures:
            log("passed")
        return 1 if failures else 0
    finally:
        for process in (today, player):
            stop(process)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
