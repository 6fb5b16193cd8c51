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

"$tanzaku" --headless --size ${cx}x${cy} --screen-width 1024 --registry "$dir/headless.sqlite3" \
  --script - "$sample" > "$dir/headless.out" <<SCRIPT
command zoomin
command pageforward
command pageforward
command lineback
shot $dir/headless.png
bar
quit
SCRIPT
pngtopnm "$dir/headless.png" > "$dir/expected.ppm"
expectedTitle=$(sed -n 's/^title: //p' "$dir/headless.out")

same=no
for _ in $(seq 50); do
  xwd -silent -id "$window" > "$dir/window.xwd"
  xwdtopnm "$dir/window.xwd" 2>/dev/null | pamcut -left 0 -top $pageTop -width $cx -height $cy > "$dir/shown.ppm"
  if cmp -s "$dir/shown.ppm" "$dir/expected.ppm" && [ "$(xdotool getwindowname "$window")" = "$expectedTitle" ]; then
    same=yes
    break
  fi
  sleep 0.1
done
if [ $same != yes ]; then
  echo "the window differs from the headless page after the same commands:"
  echo "  title: '$(xdotool getwindowname "$window")', headless: '$expectedTitle'"
  exit 1
fi

xdotool key ctrl+q
for _ in $(seq 100); do kill -0 "$reader" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$reader" 2>/dev/null; then echo "Ctrl+Q did not end the reader"; exit 1; fi
wait "$reader" || { echo "the reader ended with $?"; cat "$dir/err"; exit 1; }
reader=""
echo "ok"
