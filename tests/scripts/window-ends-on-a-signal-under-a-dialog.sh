#!/usr/bin/env bash
# A shutdown's SIGTERM ends the reader also while a dialog is open: the dialog closes as Cancel,
# then the window as a user would close it, keeping the place. The window comes back at the size
# it was left at, whichever way it was closed (here Escape, then the signal). Skips (77) without
# Xvfb and the X tools, or when the program was built without its window.
set -euo pipefail
tanzaku=$1 sample=$2
cx=300 cy=400

source "$(dirname "$0")/lib/window-on-xvfb.sh"

expect_size() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "${WIDTH}x$HEIGHT" = "$1" ] || { echo "$2: the window opened at ${WIDTH}x$HEIGHT, not $1"; exit 1; }
}

xdotool windowsize --sync "$window" 500 700
xdotool windowfocus --sync "$window"
xdotool key Escape
expect_reader_ends Escape

start_reader
expect_size 500x700 "after Escape"
xdotool windowsize --sync "$window" 520 720
xdotool windowfocus --sync "$window"
# The title shows the first page until the turn is drawn; the resize alone may change only its
# count. A key pressed while a loaded machine is still giving the window its focus can be lost:
# it is pressed again, and the title read until it holds still.
for _ in 1 2 3; do
  xdotool key space
  for _ in $(seq 140); do
    left=$(xdotool getwindowname "$window")
    [[ $left != *"（1 / "* ]] && break 2
    sleep 0.05
  done
done
[[ $left != *"（1 / "* ]] || { echo "no page turn: '$left'"; exit 1; }
while sleep 0.5; [ "$(xdotool getwindowname "$window")" != "$left" ]; do
  left=$(xdotool getwindowname "$window")
done
xdotool key ctrl+p
for _ in $(seq 400); do
  xdotool search --onlyvisible --name '文書設定' > /dev/null 2>&1 && break
  sleep 0.05
done
xdotool search --onlyvisible --name '文書設定' > /dev/null 2>&1 || { echo "no settings dialog"; exit 1; }
kill -TERM "$reader"
expect_reader_ends "SIGTERM under the settings dialog"

start_reader
expect_size 520x720 "after SIGTERM"
[ "$(xdotool getwindowname "$window")" = "$left" ] ||
  { echo "the place was not kept: '$(xdotool getwindowname "$window")', left at '$left'"; exit 1; }
xdotool windowfocus --sync "$window"
xdotool key Escape
expect_reader_ends Escape
echo "ok"
