#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs scripts/demo as a user would, on the offscreen platform: what is typed
# into its terminal reaches the simulator, and the demo ends with either
# program, leaving neither behind.
# Usage: demo.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR
set -uo pipefail
source_dir=$1
build=$2
scratch=$3

. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

# Waits up to 20 s for a command to succeed.
wait_for() {
  local i
  for ((i = 0; i < 200; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
alive() { kill -0 "$1" 2>/dev/null; }
gone() { ! kill -0 "$1" 2>/dev/null; }
child() { ps -o pid= -o comm= --ppid "$1" | awk -v name="$2" '$2 == name { print $1 }'; }
has_child() { [ -n "$(child "$1" "$2")" ]; }

free_port() {
  python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# One run of the demo, its terminal a pipe the test writes to. Sets
# launcher (what to wait for), demo, app and sim.
start_demo() {
  local name=$1 console_port bridge_port
  console_port=$(free_port)
  bridge_port=$(free_port)
  config=$scratch/$name/config
  mkdir -p "$config/Zelmark"
  # Ports of the test's own, so that a demo or a console on the usual ones
  # neither blocks the test nor gets its traffic.
  printf '[General]\nudp_send=%s\nudp_recv=%s\nuse_default_ports=false\nremote_host=127.0.0.1\n' \
    "$console_port" "$bridge_port" >"$config/Zelmark/Talvix Meters.conf"
  mkfifo "$scratch/$name/terminal"
  # A session of its own, as a terminal gives it, so that Ctrl+C can reach
  # the demo's group. setsid may fork: the demo writes its own process id.
  BUILD_DIR=$build DEMO_CONFIG_HOME=$config QT_QPA_PLATFORM=offscreen \
    setsid -w bash -c 'echo $$ >"$0"; exec "$@"' "$scratch/$name/pid" \
    "$source_dir/scripts/demo" --listen-port "$console_port" --send-port "$bridge_port" --verbose \
    <"$scratch/$name/terminal" >"$scratch/$name/out" 2>"$scratch/$name/err" &
  launcher=$!
  exec 3>"$scratch/$name/terminal"
  wait_for test -s "$scratch/$name/pid" || { fail "$name: the demo did not start"; return 1; }
  demo=$(cat "$scratch/$name/pid")
  app= sim=
  wait_for has_child "$demo" talvix-meters || { fail "$name: the window did not start"; return 1; }
  app=$(child "$demo" talvix-meters)
  sim=$(child "$demo" console-sim)
  [ -n "$sim" ] || { fail "$name: the simulator is not running"; return 1; }
  # The window reached the simulator: the link is up.
  wait_for grep -q 'console-sim: request' "$scratch/$name/err" || fail "$name: the window never reached the simulator"
}

finish() {
  local name=$1
  exec 3>&-
  wait_for gone "$launcher" || { fail "$name: the demo is still running"; kill "$demo"; }
  wait "$launcher" 2>/dev/null
  [ -z "$app" ] || gone "$app" || { fail "$name: the window is still running"; kill "$app"; }
  [ -z "$sim" ] || gone "$sim" || { fail "$name: the simulator is still running"; kill "$sim"; }
}

rm -rf "$scratch"
mkdir -p "$scratch/typed" "$scratch/window-closed" "$scratch/interrupted"

# Typed commands reach the simulator; its quit command ends the demo.
if start_demo typed; then
  grep -q 'help lists them' "$scratch/typed/err" || fail "the demo does not say where to type: $(cat "$scratch/typed/err")"
  echo state >&3
  wait_for grep -q '^module on:' "$scratch/typed/out" || fail "'state' typed into the demo printed no state"
  echo quit >&3
fi
finish typed

# The window ends (as when it is closed): the simulator goes with it.
if start_demo window-closed; then
  kill -TERM "$app"
fi
finish window-closed

# Ctrl+C in the terminal: SIGINT to the whole group.
if start_demo interrupted; then
  kill -INT -- "-$demo"
fi
finish interrupted

[ "$failures" -eq 0 ] || tail -n 20 "$scratch"/*/err
finish "the demo" "demo: typed commands reached the simulator; the demo ended with either program"
