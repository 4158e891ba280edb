"""What the benchmarks of bench/ and the soak of tests/soak share: PNG files
made without any library, a private runtime directory with the player's
container, the environment of a session of their own, what /proc says of a
process, an X server of their own, and stopping what they started.

The scripts find it beside them on sys.path:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                    "..", "tests", "support"))
"""

import os
import struct
import subprocess
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


# --- images ----------------------------------------------------------------

def png_chunk(kind, data):
    """One chunk: its length, kind, data and checksum."""
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png_start(width, height, color_type):
    """The signature and the header of an 8-bit PNG, and nothing after them."""
    return PNG_SIGNATURE + png_chunk(
        b"IHDR", struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0))


def png(width, height, color_type, compressed_rows):
    """A whole PNG around its rows, already compressed."""
    return (png_start(width, height, color_type) + png_chunk(b"IDAT", compressed_rows) +
            png_chunk(b"IEND", b""))


def solid_png(width, height, color_type, pixel, level=-1):
    """A PNG of one colour, `pixel` the bytes of each pixel, streamed through
    zlib row by row, so that even a huge picture takes little memory to make."""
    compressor = zlib.compressobj(level)
    row = b"\x00" + bytes(pixel) * width
    rows = b"".join(compressor.compress(row) for _ in range(height)) + compressor.flush()
    return png(width, height, color_type, rows)


# --- a session of its own --------------------------------------------------

def make_runtime(scratch, group=None, make_container=False):
    """A private runtime directory, `runtime` in the folder `scratch`, and the
    path of `group`'s container in it (None without a group). With
    `make_container`, the container is made as a player makes it:
    group-containers/<group>, both folders private."""
    runtime = os.path.join(scratch, "runtime")
    os.mkdir(runtime, 0o700)
    if group is None:
        return runtime, None
    container = os.path.join(runtime, "group-containers", group)
    if make_container:
        os.mkdir(os.path.dirname(container), 0o700)
        os.mkdir(container, 0o700)
    return runtime, container


def session_environment(scratch, runtime, **overrides):
    """This process's environment with the runtime directory given, on Qt's
    offscreen platform, and a session bus that is not there, so that nothing
    of the desktop's own session answers; `overrides` are set last."""
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="offscreen",
               DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(scratch, "no-bus"))
    env.update(overrides)
    return env


def start_xvfb(scratch):
    """An X server of its own, on the first free display: the server and the
    display's name."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten",
         "tcp", "-auth", os.path.join(scratch, "no-auth")],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as answer:
        display = answer.readline().strip()
    if not display:
        server.kill()
        raise RuntimeError("Xvfb gave no display")
    return server, ":" + display


def can_trace():
    """Whether strace may trace here (ptrace can be forbidden)."""
    return subprocess.run(["strace", "-o", os.devnull, "true"]).returncode == 0


def stop(process, timeout=5):
    """Ends a process that still runs: SIGTERM, then SIGKILL after `timeout`
    seconds."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


# --- what /proc says of a process ------------------------------------------

def stat_fields(pid):
    """The fields of /proc/PID/stat after the command's name, from the state
    on: utime and stime are [11] and [12], cutime and cstime [13] and [14]."""
    with open("/proc/%d/stat" % pid) as stat:
        return stat.read().rsplit(")", 1)[1].split()


def status_kib(pid, key):
    """A figure in KiB of /proc/PID/status (VmRSS, VmHWM…), 0 where it has none."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0
