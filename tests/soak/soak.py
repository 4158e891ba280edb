#!/usr/bin/env python3
"""The real vesk-today, in its window on Qt's offscreen platform, beside a
hostile writer that abuses its container for SECONDS.

The writer, many times a second and at random: rewrites the state file in
place and in pieces, truncates it, fills it with garbage, puts a pipe, a
directory or a link to /dev/zero in its place, swaps the artwork for
truncated, huge-header and decompression-bomb images, moves modification times
backwards and into the far future, removes and re-creates the container, and
makes files unreadable. Then it leaves a good state and artwork.

Passes when the widget was alive every second; shows exactly the final state
within a second of it being written (its view tree, written on SIGUSR1 to
--describe-file); left the container's listing, contents and modification
times as the writer left them; and its resident memory at the end is within
2 MiB of what it was after the first 5 seconds.

    soak.py --today PATH --images PATH [--group G] [SECONDS]
"""

import argparse
import json
import os
import random
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import (make_runtime, png, png_chunk, session_environment, solid_png,  # noqa: E402
                     status_kib, stop)

SETTLE = 5.0  # seconds before the first memory reading
SHOW_WITHIN = 1.0
RSS_SLACK_KIB = 2048


def log(*parts):
    print("soak:", *parts, flush=True)


# --- images ----------------------------------------------------------------

def bomb(width, height, channels, color_type):
    """A PNG whose few hundred kilobytes inflate to width*height*channels bytes."""
    return solid_png(width, height, color_type, b"\x00" * channels, level=9)


def huge_header(good_png):
    """The good PNG claiming 60000 by 60000 pixels, with a valid checksum."""
    header = struct.pack(">IIBBBBB", 60000, 60000, 8, 6, 0, 0, 0)
    return good_png[:8] + png_chunk(b"IHDR", header) + good_png[33:]


def jpeg_huge_header(good_jpeg):
    """The good JPEG with its frame header claiming 60000 by 60000."""
    data = bytearray(good_jpeg)
    at = 2
    while at + 9 < len(data):
        marker, length = data[at + 1], struct.unpack(">H", data[at + 2:at + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            data[at + 5:at + 9] = struct.pack(">HH", 60000, 60000)
            break
        at += 2 + length
    return bytes(data)


def bad_images(images):
    good_png = images["good.png"]
    good_jpeg = images["good.jpg"]
    return [
        good_png[:len(good_png) // 2],
        good_jpeg[:len(good_jpeg) // 3],
        good_png[:20],
        huge_header(good_png),
        jpeg_huge_header(good_jpeg),
        bomb(5600, 5600, 4, 6),  # under the pixel limit, 125 MB inflated
        bomb(20000, 20000, 1, 0),  # over it, 400 MB inflated
        os.urandom(3000),
        b"",
    ]


# --- the writer ------------------------------------------------------------

def record(rng):
    ratio = rng.random()
    return {
        "title": rng.choice(["Intro", "Slow Tide", "Morning Tram", "\u00e9t\u00e9", "x" * 300]),
        "artist": rng.choice(["The Band", "", "A"]),
        "album": rng.choice(["First Light", "B"]),
        "elapsed": "%d:%02d" % divmod(int(ratio * 250), 60),
        "remaining": "-%d:%02d" % divmod(int((1 - ratio) * 250), 60),
        "ratio": ratio,
        "playing": rng.random() < 0.5,
    }


class Writer:
    def __init__(self, container, images, rng):
        self.container = container
        self.state = os.path.join(container, "playbackstate.dat")
        self.last = os.path.join(container, "playbackstate-last.dat")
        self.image = os.path.join(container, "playbackimage.dat")
        self.good_images = [images["good.png"], images["good.jpg"]]
        self.bad_images = bad_images(images)
        self.rng = rng
        self.counts = {}
        self.latest_image_mtime = 0  # the latest modification time given the artwork
        self.actions = [
            self.atomic_state, self.torn_rewrite, self.torn_rewrite, self.truncate,
            self.garbage, self.oversized, self.pipe, self.directory, self.dev_zero,
            self.bad_artwork, self.bad_artwork, self.good_artwork, self.mtime_past,
            self.mtime_future, self.recreate_container, self.unreadable,
            self.unreadable_container, self.last_record,
        ]

    def path(self):
        return self.rng.choice([self.state, self.state, self.last, self.image])

    def clear(self, path):
        """Removes whatever is at the path, so that it can be rewritten."""
        try:
            info = os.lstat(path)
        except FileNotFoundError:
            return
        if stat.S_ISDIR(info.st_mode):
            shutil.rmtree(path, ignore_errors=True)
        else:
            os.unlink(path)

    def ensure_container(self):
        if not os.path.isdir(self.container):
            os.makedirs(self.container, mode=0o700, exist_ok=True)
        os.chmod(self.container, 0o700)

    def write_in_place(self, path, data, pieces=1):
        info = None
        try:
            info = os.lstat(path)
        except FileNotFoundError:
            pass
        if info is not None and not stat.S_ISREG(info.st_mode):
            self.clear(path)
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_NOFOLLOW, 0o600)
        try:
            os.fchmod(fd, 0o600)
            cuts = sorted(self.rng.randrange(len(data) + 1) for _ in range(pieces - 1))
            at = 0
            for cut in cuts + [len(data)]:
                os.write(fd, data[at:cut])
                at = cut
                if cut != len(data):
                    time.sleep(self.rng.random() * 0.004)
            os.ftruncate(fd, len(data))
        finally:
            os.close(fd)

    def write_atomic(self, path, data):
        temporary = path + ".new"
        self.clear(temporary)
        with open(temporary, "wb") as out:
            out.write(data)
        os.replace(temporary, path)

    def encoded(self):
        return json.dumps(record(self.rng)).encode()

    # The faults, one a call.
    def atomic_state(self):
        self.write_atomic(self.state, self.encoded())

    def torn_rewrite(self):
        self.write_in_place(self.state, self.encoded(), pieces=self.rng.randrange(2, 6))

    def truncate(self):
        path = self.path()
        if os.path.isfile(path) and not os.path.islink(path):
            os.truncate(path, self.rng.randrange(0, 64))

    def garbage(self):
        self.write_in_place(self.path(), os.urandom(self.rng.randrange(0, 4096)))

    def oversized(self):
        # Over the widget's 1 MiB cap for a record, well-formed all the same.
        self.write_in_place(self.state, b'{"title": "' + b"a" * (1 << 20) + b'"}')

    def pipe(self):
        path = self.path()
        self.clear(path)
        os.mkfifo(path, 0o600)

    def directory(self):
        path = self.path()
        self.clear(path)
        os.mkdir(path, 0o700)
        with open(os.path.join(path, "inside"), "wb") as out:
            out.write(b"{}")

    def dev_zero(self):
        path = self.path()
        self.clear(path)
        os.symlink("/dev/zero", path)

    def bad_artwork(self):
        data = self.rng.choice(self.bad_images)
        if self.rng.random() < 0.5:
            self.write_atomic(self.image, data)
        else:
            self.write_in_place(self.image, data, pieces=self.rng.randrange(1, 4))

    def good_artwork(self):
        self.write_atomic(self.image, self.rng.choice(self.good_images))

    def set_mtime(self, seconds):
        path = self.path()
        if os.path.lexists(path) and not os.path.islink(path):
            os.utime(path, ns=(seconds * 10**9, seconds * 10**9))
            if path == self.image:
                self.latest_image_mtime = max(self.latest_image_mtime, seconds)

    def mtime_past(self):
        self.set_mtime(self.rng.choice([0, 1, 10**9, int(time.time()) - 3600]))

    def mtime_future(self):
        self.set_mtime(self.rng.choice([4 * 10**9, 2**40, int(time.time()) + 86400 * 365 * 80]))

    def recreate_container(self):
        shutil.rmtree(self.container, ignore_errors=True)
        if self.rng.random() < 0.5:
            time.sleep(self.rng.random() * 0.05)
        self.ensure_container()
        if self.rng.random() < 0.5:
            self.atomic_state()

    def unreadable(self):
        path = self.path()
        if os.path.isfile(path) and not os.path.islink(path):
            os.chmod(path, 0)
            # Mode bits do not stop root: a file of another user is refused too.
            if os.geteuid() == 0:
                os.chown(path, 65534, 65534)

    def unreadable_container(self):
        os.chmod(self.container, 0)
        time.sleep(self.rng.random() * 0.02)
        os.chmod(self.container, 0o700)

    def last_record(self):
        self.write_in_place(self.last, self.encoded())

    def step(self):
        self.ensure_container()
        action = self.rng.choice(self.actions)
        try:
            action()
        except (FileNotFoundError, FileExistsError, NotADirectoryError, IsADirectoryError):
            pass  # a fault that met an earlier one
        self.counts[action.__name__] = self.counts.get(action.__name__, 0) + 1

    def leave_good(self, final):
        """Clears every fault and leaves the final record and artwork."""
        shutil.rmtree(self.container, ignore_errors=True)
        self.ensure_container()
        self.write_atomic(self.last, b"{}")
        self.write_atomic(self.image, self.good_images[0])
        # A player moves the artwork's time forward when it writes new artwork,
        # and the widget loads it only then: past a time the writer put in the
        # future, the final artwork would rightly stay unloaded.
        if self.latest_image_mtime >= int(time.time()):
            later = (self.latest_image_mtime + 1) * 10**9
            os.utime(self.image, ns=(later, later))
        self.write_atomic(self.state, json.dumps(final).encode())


# --- the widget ------------------------------------------------------------

def rss_kib(pid):
    resident = status_kib(pid, "VmRSS")
    if not resident:
        raise RuntimeError("no VmRSS")
    return resident


def tree(process, path, timeout=2.0):
    try:
        os.unlink(path)
    except FileNotFoundError:
        pass
    process.send_signal(signal.SIGUSR1)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open(path) as text:
                return json.load(text)
        except (FileNotFoundError, ValueError):
            time.sleep(0.01)
    return None


def shows(view_tree, final):
    """What in the view tree differs from the final record; empty when none."""
    if view_tree is None:
        return ["no view tree"]
    views = view_tree["views"]
    wrong = []
    for key, name in (("title", "titleLabel"), ("artist", "artistLabel"),
                      ("album", "albumLabel"), ("elapsed", "elapsedLabel"),
                      ("remaining", "remainingLabel")):
        if views[name].get("string") != final[key]:
            wrong.append("%s shows %r" % (name, views[name].get("string")))
    if abs(views["seekSlider"]["value"] - final["ratio"]) > 1e-6:
        wrong.append("seekSlider at %r" % views["seekSlider"]["value"])
    if views["pauseButton"]["hidden"] != (not final["playing"]) or \
            views["playButton"]["hidden"] != final["playing"]:
        wrong.append("play and pause buttons wrong")
    if not views["albumArt"]["image"]:
        wrong.append("no artwork")
    return wrong


def snapshot(container):
    """Listing, contents and modification times of the container."""
    result = {}
    for name in sorted(os.listdir(container)):
        path = os.path.join(container, name)
        info = os.lstat(path)
        with open(path, "rb") as data:
            result[name] = (stat.S_IMODE(info.st_mode), info.st_mtime_ns, data.read())
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("seconds", nargs="?", type=float, default=60)
    parser.add_argument("--today", required=True)
    parser.add_argument("--images", required=True, help="the vesk_sample_images program")
    parser.add_argument("--group", default="ABCDE12345.com.vesk.player")
    parser.add_argument("--seed", type=int, default=None)
    # AddressSanitizer keeps freed memory in quarantine, so a sanitized build's
    # resident size says nothing about leaks (LeakSanitizer does that).
    parser.add_argument("--no-memory-check", dest="memory_check", action="store_false")
    # The final artwork can wait for a hostile one still decoding (given up
    # after 2 s), and the sanitizers or a busy machine slow both.
    parser.add_argument("--show-within", type=float, default=SHOW_WITHIN,
                        help="seconds the final state may take to show (%(default)s)")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 32)
    log("seed", seed, "for", args.seconds, "s")
    rng = random.Random(seed)

    scratch = tempfile.mkdtemp(prefix="vesk-soak-")
    process = None
    failures = []
    try:
        runtime, container = make_runtime(scratch, args.group)
        art = os.path.join(scratch, "images")
        os.mkdir(art)
        subprocess.run([args.images, art], check=True,
                       env=dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=scratch))
        images = {}
        for name in os.listdir(art):
            with open(os.path.join(art, name), "rb") as data:
                images[name] = data.read()
        writer = Writer(container, images, rng)
        writer.ensure_container()
        writer.atomic_state()

        env = session_environment(scratch, runtime)
        tree_file = os.path.join(scratch, "tree.json")
        process = subprocess.Popen([args.today, "--describe-file", tree_file], env=env)

        start = time.monotonic()
        next_check = start + 1
        settled_rss = None
        while time.monotonic() - start < args.seconds:
            writer.step()
            time.sleep(rng.random() * 0.01)
            now = time.monotonic()
            if now >= next_check:
                next_check += 1
                if process.poll() is not None:
                    failures.append("vesk-today ended (%s) after %.1f s" %
                                    (process.returncode, now - start))
                    break
                if settled_rss is None and now - start >= SETTLE:
                    settled_rss = rss_kib(process.pid)
                    log("resident after %.0f s: %d KiB" % (SETTLE, settled_rss))
        steps = sum(writer.counts.values())
        log("%d faults in %.0f s:" % (steps, time.monotonic() - start),
            ", ".join("%s %d" % item for item in sorted(writer.counts.items())))

        if not failures:
            final = {"title": "The Last Word", "artist": "Soak Band", "album": "Endurance",
                     "elapsed": "1:02", "remaining": "-0:58", "ratio": 0.517,
                     "playing": bool(rng.random() < 0.5)}
            writer.leave_good(final)
            left = snapshot(container)
            written = time.monotonic()
            wrong = ["never looked"]
            while time.monotonic() - written < args.show_within:
                wrong = shows(tree(process, tree_file), final)
                if not wrong:
                    break
            shown_after = time.monotonic() - written
            if wrong:
                failures.append("the final state was not shown within %.1f s: %s" %
                                (args.show_within, "; ".join(wrong)))
            else:
                log("final state shown %.2f s after it was written" % shown_after)
            time.sleep(1)  # a few more polls, to see that they change nothing
            if process.poll() is not None:
                failures.append("vesk-today ended (%s) at the end" % process.returncode)
            else:
                end_rss = rss_kib(process.pid)
                log("resident at the end: %d KiB" % end_rss)
                if (args.memory_check and settled_rss is not None and
                        end_rss > settled_rss + RSS_SLACK_KIB):
                    failures.append("resident memory grew from %d KiB to %d KiB" %
                                    (settled_rss, end_rss))
            if snapshot(container) != left:
                failures.append("the container changed after the writer left it")
    finally:
        stop(process)
        shutil.rmtree(scratch, ignore_errors=True)

    for failure in failures:
        log("FAIL:", failure)
    if not failures:
        log("passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
