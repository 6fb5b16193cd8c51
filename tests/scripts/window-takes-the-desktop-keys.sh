#!/usr/bin/env bash
# On a real X server the wheel, Ctrl+= and Ctrl+- reach the reader as its commands: the window
# then shows, pixel for pixel, the page the headless host draws after the same commands by name.
# Ctrl+Q ends the reader (full screen needs a window manager, which Xvfb alone has not: the
# offscreen tests see F11). Skips (77) without Xvfb and the X tools, or
# when the program was built without its window.
set -euo pipefail
tanzaku=$1 sample=$2
cx=300 cy=400

for tool in Xvfb xdotool xwd xwdtopnm pamcut pngtopnm; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

dir=$(mktemp -d)
xvfb="" reader=""
cleanup() {
  [ -n "$reader" ] && kill "$reader" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$dir/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$dir/display" 2> "$dir/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$dir/display" ] && break; kill -0 "$xvfb" 2>/dev/null || break; sleep 0.05; done
[ -s "$dir/display" ] || { echo "skipped: Xvfb could not start"; cat "$dir/xvfb.log"; exit 77; }
export DISPLAY=:$(tr -d '\n' < "$dir/display")

"$tanzaku" --size ${cx}x${cy} --registry "$dir/window.sqlite3" "$sample" > "$dir/out" 2> "$dir/err" &
reader=$!
window=""
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --name 'tsuki-no-michi' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  if ! kill -0 "$reader" 2>/dev/null; then break; fi
  sleep 0.05
done
if grep -q 'running headless' "$dir/err"; then echo "skipped: $(cat "$dir/err")"; exit 77; fi
[ -n "$window" ] || { echo "no window appeared:"; cat "$dir/out" "$dir/err"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"  # WIDTH HEIGHT
pageTop=$((HEIGHT - cy))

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
