#!/usr/bin/env bash
# On a real X server the wheel, Ctrl+= and Ctrl+- reach the reader as its commands: the window
# then shows, pixel for pixel, the page the headless host draws after the same commands by name.
# Ctrl+Q ends the reader (full screen needs a window manager, which Xvfb alone has not: the
# offscreen tests see F11). Skips (77) without Xvfb and the X tools, or
# when the program was built without its window.
set -euo pipefail
tanzaku=$1 sample=$2
cx=300 cy=400

source "$(dirname "$0")/lib/window-on-xvfb.sh"

xdotool windowfocus --sync "$window"
xdotool key ctrl+equal ctrl+equal ctrl+minus
# Button 5 is the wheel turned towards the user: two pages on; with Shift a line back.
xdotool mousemove --window "$window" 150 $((pageTop + 200))
xdotool click 5
sleep 0.2
xdotool click 5
sleep 0.2
xdotool keydown shift click 4 keyup shift

expect_window_shows_headless <<SCRIPT
command zoomin
command pageforward
command pageforward
command lineback
shot $dir/headless.png
bar
quit
SCRIPT

xdotool key ctrl+q
expect_reader_ends Ctrl+Q
echo "ok"
