#!/usr/bin/env python3
"""The widget's figures beside their floors, each pair from one run on an
Xvfb of its own, with the real vesk-player writing the files:

  first frame  fork to the first damage of its window (floors/first_damage),
               vesk-today, a bare Qt window (floors/bare_window) and the bare
               window drawing three lines of text, in turn
  memory       peak resident memory (VmHWM) of vesk-today in its window, the
               bare window and the bare window that draws three lines of text,
               all shown at once
  playing      CPU of vesk-today playing, in its window and headless at once
  scrolling    CPU over a run that starts with a title's scroll: vesk-today
               in its window beside conky panels on the same state file, all
               at once; run --runs times

The conky panels show what the widget shows (title, artist, album, the two
times, the title scrolling): "lua" reads the state file once an update in
Lua, twice a second, and is the leanest; "exec" takes each field through a
command (sed), as conky's own variables do it, twice a second; "lua-20hz"
is "lua" at the widget's twenty frames a second while it scrolls.

CPU is that of all threads (/proc/PID/task/*/schedstat) and, for conky, of
the commands it waited for (cutime and cstime of /proc/PID/stat); the first
3 s are left out.

    floors.py --today PATH --player PATH --floors DIR [--group G]
              [--seconds S] [--runs N] [--launches N]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "tests", "support"))
from harness import start_xvfb, stat_fields, status_kib, stop  # noqa: E402
from processes import Session, task_figures  # noqa: E402

WARM_UP = 3.0

LUA_PANEL = r"""
local fields, seen = {}, -1
function conky_field(key)
  local update = tonumber(conky_parse('${updates}'))
  if update ~= seen then
    seen, fields = update, {}
    local file = io.open(STATE, 'rb')
    if file then
      local text = file:read('a') or ''
      file:close()
      for name, value in text:gmatch('"(%w+)":"(.-[^\\])"') do fields[name] = value end
    end
  end
  return fields[key] or ''
end
"""

PANEL_CONFIG = """conky.config = {
  out_to_x = true, out_to_console = false, own_window = true, own_window_type = 'normal',
  own_window_title = 'conky-%(name)s', update_interval = %(interval)s, double_buffer = false,
  use_xft = true, font = 'Inter:size=10', minimum_width = 320, maximum_width = 320,
  background = false, %(lua)s
}
conky.text = [[
${scroll 40 1 %(title)s}
%(artist)s
%(album)s
%(elapsed)s ${alignr}%(remaining)s
]]
"""


def panel(scratch, name, state, interval, lua):
    if lua:
        script = os.path.join(scratch, "panel.lua")
        with open(script, "w") as out:
            out.write("local STATE = %r\n" % state + LUA_PANEL)
        field = "${lua_parse field %s}"
        extra = "lua_load = %r," % script
    else:
        field = "${exec sed -n 's/.*\"%%s\":\"\\\\([^\"]*\\\\)\".*/\\\\1/p' %s}" % state
        extra = ""
    path = os.path.join(scratch, "conky-%s.conf" % name)
    with open(path, "w") as out:
        out.write(PANEL_CONFIG % dict(
            name=name, interval=interval, lua=extra,
            **{key: field % key for key in ("title", "artist", "album", "elapsed",
                                            "remaining")}))
    return path


PANELS = (("lua", "0.5", True), ("exec", "0.5", False), ("lua-20hz", "0.05", True))


def cpu_with_children(pid):
    """CPU nanoseconds of the live threads and of the reaped children."""
    fields = stat_fields(pid)
    children = (int(fields[13]) + int(fields[14])) * 1e9 / os.sysconf("SC_CLK_TCK")
    return task_figures(pid)[0] + children


def peak_memory_kib(pid):
    return status_kib(pid, "VmHWM")


class Desktop:
    """An Xvfb with a session of vesk-player beside it."""

    def __init__(self, args):
        self.args = args
        self.session = Session(args, None)
        self.session.start_player()
        self.scratch = self.session.scratch
        self.server, display = start_xvfb(self.scratch)
        self.session.env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb")
        self.session.env.pop("XAUTHORITY", None)
        self.processes = []

    def home(self):
        """A fresh HOME and config home, so that no run finds a kept place."""
        home = tempfile.mkdtemp(prefix="home-", dir=self.scratch)
        return dict(self.session.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))

    def start(self, command, env=None):
        process = subprocess.Popen(command, env=env or self.home(), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.processes.append(process)
        return process

    def state_file(self):
        return os.path.join(self.session.container, "playbackstate.dat")

    def close(self):
        for process in self.processes:
            stop(process)
        stop(self.server)
        self.session.close()


def first_frames(args, desktop):
    stopwatch = os.path.join(args.floors, "first_damage")
    bare = os.path.join(args.floors, "bare_window")
    programs = {"vesk-today": [args.today], "bare window": [bare],
                "bare text window": [bare, "--text"]}
    times = {name: [] for name in programs}
    for launch in range(args.launches):
        order = list(programs)[launch % 3:] + list(programs)[:launch % 3]
        for name in order:
            out = subprocess.run([stopwatch, "--"] + programs[name], env=desktop.home(),
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            if out.returncode == 0:
                times[name].append(float(out.stdout))
    for name in programs:
        if not times[name]:
            raise RuntimeError("no first frame of %s" % name)
    today, bare, text = times["vesk-today"], times["bare window"], times["bare text window"]
    print("first frame (fork to first damage), %d launches each: vesk-today median %.1f ms "
          "(least %.1f), bare window median %.1f ms (least %.1f): %.2f x (least %.2f x), "
          "goal at most 1.2 x; the bare window drawing three lines of text %.1f ms (least "
          "%.1f): %.2f x" % (len(today), statistics.median(today), min(today),
                             statistics.median(bare), min(bare),
                             statistics.median(today) / statistics.median(bare),
                             min(today) / min(bare), statistics.median(text), min(text),
                             statistics.median(today) / statistics.median(text)), flush=True)


def peak_memory(args, desktop):
    bare = os.path.join(args.floors, "bare_window")
    shown = {"vesk-today": desktop.start([args.today]),
             "bare window": desktop.start([bare]),
             "bare text window": desktop.start([bare, "--text"])}
    time.sleep(args.memory_seconds)
    peaks = {name: peak_memory_kib(process.pid) / 1024 for name, process in shown.items()}
    for process in shown.values():
        stop(process)
    print("peak memory in a window: vesk-today %.1f MiB, bare window %.1f MiB, bare window "
          "with three lines of text %.1f MiB: %+.1f MiB over the text window, goal at most "
          "+2 MiB" % (peaks["vesk-today"], peaks["bare window"], peaks["bare text window"],
                      peaks["vesk-today"] - peaks["bare text window"]), flush=True)


def measure_cpu(processes, seconds, cpu=cpu_with_children):
    time.sleep(WARM_UP)
    before = {name: cpu(process.pid) for name, process in processes.items()}
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    after = {name: cpu(process.pid) for name, process in processes.items()}
    for process in processes.values():
        alive = process.poll() is None
        stop(process)
        if not alive:
            raise RuntimeError("%s ended during the run" % process.args[0])
    return {name: 100.0 * (after[name] - before[name]) / 1e9 / elapsed for name in processes}


def headless(args, desktop, seconds):
    return desktop.start([args.today, "--describe", "--after", str(seconds + WARM_UP + 5)],
                         env=dict(desktop.home(), QT_QPA_PLATFORM="offscreen"))


def playing(args, desktop):
    if not desktop.session.state()["playing"]:
        desktop.session.command("vesk://togglePlay")
    cpu = measure_cpu({"window": desktop.start([args.today]),
                       "headless": headless(args, desktop, args.seconds)}, args.seconds)
    print("playing, %.0f s: vesk-today in its window %.3f %%, headless %.3f %%: %.2f x, goal at "
          "most 1.2 x" % (args.seconds, cpu["window"], cpu["headless"],
                          cpu["window"] / cpu["headless"]), flush=True)


def scrolling(args, desktop, run):
    # The player's second track has a title far wider than the widget.
    desktop.session.command("vesk://next")
    if not desktop.session.state()["playing"]:
        desktop.session.command("vesk://togglePlay")
    processes = {"vesk-today": desktop.start([args.today])}
    for name, interval, lua in PANELS:
        config = panel(desktop.scratch, name, desktop.state_file(), interval, lua)
        processes[name] = desktop.start(["conky", "-c", config])
    cpu = measure_cpu(processes, args.seconds)
    today = cpu["vesk-today"]
    print("scrolling, run %d, %.0f s: vesk-today in its window %.3f %%; conky panels: %s "
          "(goal at least 25 x less than the leanest)" %
          (run, args.seconds, today,
           ", ".join("%s %.3f %% (%.1f x)" % (name, cpu[name], cpu[name] / today)
                     for name, _, _ in PANELS)), flush=True)
    desktop.session.command("vesk://previous")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--today", required=True)
    parser.add_argument("--player", required=True)
    parser.add_argument("--floors", required=True, help="the folder of bare_window and "
                        "first_damage")
    parser.add_argument("--group", default="ABCDE12345.com.vesk.player")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--launches", type=int, default=15)
    parser.add_argument("--memory-seconds", type=float, default=8)
    parser.add_argument("--only", choices=("first-frame", "memory", "playing", "scrolling"),
                        action="append", help="measure only these (each may be given)")
    args = parser.parse_args()
    wanted = set(args.only or ("first-frame", "memory", "playing", "scrolling"))
    if "scrolling" in wanted and not shutil.which("conky"):
        print("floors: conky is not installed (scripts/setup installs it)", file=sys.stderr)
        return 1
    desktop = Desktop(args)
    try:
        if "first-frame" in wanted:
            first_frames(args, desktop)
        if "memory" in wanted:
            peak_memory(args, desktop)
        if "playing" in wanted:
            playing(args, desktop)
        if "scrolling" in wanted:
            for run in range(1, args.runs + 1):
                scrolling(args, desktop, run)
    finally:
        desktop.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
