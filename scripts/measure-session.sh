# Sourced by scripts/measure-*: what their runs share. build_programs builds
# the targets named into build/; start_session makes a session of its own in
# a private folder ($session): runtime and config folders, an X server
# ($DISPLAY) and, with --bus, a private session bus. Whatever the script
# starts goes into pids, and all of it is stopped and removed on exit.
# shellcheck shell=bash

build_programs() {
  "$root/scripts/setup"
  cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
  cmake --build "$root/build" --parallel 6 --target "$@" >/dev/null
}

session=$(mktemp -d "${TMPDIR:-/tmp}/vesk-measure.XXXXXX")
pids=()
finish() {
  # A program run under /usr/bin/time is the child of what was started.
  for pid in "${pids[@]}"; do
    pkill -P "$pid" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$session"
}
trap finish EXIT

start_session() {
  export XDG_RUNTIME_DIR="$session/runtime" XDG_CONFIG_HOME="$session/config"
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
  local ready=("$session/display")
  if [ "${1:-}" = --bus ]; then
    dbus-daemon --session --nofork --print-address=3 --address="unix:path=$session/bus" \
      3>"$session/bus-address" 2>/dev/null &
    pids+=($!)
    ready+=("$session/bus-address")
  fi
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$session/display" 2>/dev/null &
  pids+=($!)
  local file missing
  for _ in $(seq 200); do
    missing=0
    for file in "${ready[@]}"; do [ -s "$file" ] || missing=1; done
    [ "$missing" -eq 0 ] && break
    sleep 0.02
  done
  if [ "$missing" -ne 0 ]; then
    echo "$(basename "$0"): the session's X server or bus did not start within 4 s" >&2
    exit 1
  fi
  export DISPLAY=":$(cat "$session/display")" QT_QPA_PLATFORM=xcb
  if [ "${1:-}" = --bus ]; then
    DBUS_SESSION_BUS_ADDRESS=$(head -1 "$session/bus-address")
    export DBUS_SESSION_BUS_ADDRESS
  fi
}

# CPU ticks of a process (user + system), from the kernel.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
