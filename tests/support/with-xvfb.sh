#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on an X server of its own, as a Qt program on X11 would
# run: Xvfb picks a free display itself and names it on descriptor 3, so
# tests that ctest runs side by side never share one. Only the display is
# chosen here: the rest of the program's start-up the test process does
# itself, before its main() (teststart.cpp).
#
# XVFB_SCREEN gives the screen (default 2560x1600x24); XVFB_WINDOW_MANAGER
# names a window manager to run there first, which frames and places the
# windows as on a desktop.
set -eu
dir=$(mktemp -d)
Xvfb -displayfd 3 -nolisten tcp -screen 0 "${XVFB_SCREEN:-2560x1600x24}" 3>"$dir/display" 2>"$dir/log" &
xvfb=$!
wm=
trap 'if [ -n "$wm" ]; then kill "$wm" 2>/dev/null; fi; kill "$xvfb" 2>/dev/null; rm -rf "$dir"' EXIT
tries=0
while [ ! -s "$dir/display" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "with-xvfb: Xvfb did not start" >&2
    cat "$dir/log" >&2
    exit 1
  fi
  sleep 0.05
done
display=":$(cat "$dir/display")"
if [ -n "${XVFB_WINDOW_MANAGER:-}" ]; then
  DISPLAY=$display "$XVFB_WINDOW_MANAGER" >"$dir/wm.log" 2>&1 &
  wm=$!
  # It manages the screen once it names its check window on the root.
  tries=0
  until DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 600 ] || ! kill -0 "$wm" 2>/dev/null; then
      echo "with-xvfb: $XVFB_WINDOW_MANAGER did not start" >&2
      cat "$dir/wm.log" >&2
      exit 1
    fi
    sleep 0.05
  done
fi
DISPLAY=$display QT_QPA_PLATFORM=xcb "$@"
