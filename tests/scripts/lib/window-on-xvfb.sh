# Sourced by the window scripts: starts Xvfb and the reader's window on the sample at cx x cy,
# and sets dir, reader, window and pageTop (the page fills the window below the menu and the
# toolbar). Skips (77) without Xvfb and the X tools, or when the program was built without its
# window. Needs tanzaku, sample, cx and cy; a screen other than 1024x768x24, a window title
# other than the sample's (a part of it, to find the window by), a store of its own (registry)
# and a Qt scale factor (qtScale) may be set.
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
[ -n "${qtScale:-}" ] && export QT_SCALE_FACTOR=$qtScale

Xvfb -displayfd 3 -screen 0 "${screen:-1024x768x24}" -nolisten tcp 3> "$dir/display" 2> "$dir/xvfb.log" &
xvfb=$!
# The number is whole once its line ends; a loaded machine may take seconds to get there.
display_ready() { [ "$(tail -c 1 "$dir/display" 2>/dev/null | od -An -c | tr -d ' ')" = '\n' ]; }
for _ in $(seq 400); do display_ready && break; kill -0 "$xvfb" 2>/dev/null || break; sleep 0.05; done
display_ready || { echo "skipped: Xvfb could not start"; cat "$dir/xvfb.log"; exit 77; }
export DISPLAY=:$(tr -d '\n' < "$dir/display")

# Starts the reader and waits for its window; sets reader and window. Called once here; a script
# may start the reader again once the last one has ended.
start_reader() {
  "$tanzaku" --size ${cx}x${cy} --registry "${registry:-$dir/window.sqlite3}" "$sample" > "$dir/out" 2> "$dir/err" &
  reader=$!
  window=""
  for _ in $(seq 400); do
    # Only a mapped window can take the focus: searching for a visible one avoids a BadMatch.
    window=$(xdotool search --onlyvisible --name "${title:-月の道}" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    if ! kill -0 "$reader" 2>/dev/null; then break; fi
    sleep 0.05
  done
  if grep -q 'running headless' "$dir/err"; then echo "skipped: $(cat "$dir/err")"; exit 77; fi
  if [ -z "$window" ]; then
    echo "no window appeared on $DISPLAY:"; cat "$dir/out" "$dir/err"
    kill -0 "$xvfb" 2>/dev/null || echo "(Xvfb has ended)"
    cat "$dir/xvfb.log"
    exit 1
  fi
}

# Waits up to 20 s (a loaded machine) for the reader to end by itself and for its exit status 0;
# fails naming what ($1) should have ended it.
expect_reader_ends() {
  for _ in $(seq 400); do kill -0 "$reader" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$reader" 2>/dev/null; then echo "$1 did not end the reader"; exit 1; fi
  wait "$reader" || { echo "the reader ended with $?"; cat "$dir/err"; exit 1; }
  reader=""
}

start_reader
eval "$(xdotool getwindowgeometry --shell "$window")"  # WIDTH HEIGHT
pageTop=$((HEIGHT - cy))

# Runs the headless program on the same start with the script on standard input, then waits
# until the window shows its page and title pixel for pixel (the window repaints in its own
# time); fails with what differs.
expect_window_shows_headless() {
  "$tanzaku" --headless --size ${cx}x${cy} --screen-width 1024 --registry "$dir/headless.sqlite3" \
    --script - "$sample" > "$dir/headless.out"
  pngtopnm "$dir/headless.png" > "$dir/expected.ppm"
  expectedTitle=$(sed -n 's/^title: //p' "$dir/headless.out")
  for _ in $(seq 50); do
    xwd -silent -id "$window" > "$dir/window.xwd"
    xwdtopnm "$dir/window.xwd" 2>/dev/null |
      pamcut -left 0 -top $pageTop -width $cx -height $cy > "$dir/shown.ppm"
    if cmp -s "$dir/shown.ppm" "$dir/expected.ppm" &&
      [ "$(xdotool getwindowname "$window")" = "$expectedTitle" ]; then
      return 0
    fi
    sleep 0.1
  done
  echo "the window differs from the headless page:"
  echo "  title: '$(xdotool getwindowname "$window")', headless: '$expectedTitle'"
  cmp "$dir/shown.ppm" "$dir/expected.ppm" || true
  exit 1
}
