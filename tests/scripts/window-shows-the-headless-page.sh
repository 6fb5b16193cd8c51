#!/usr/bin/env bash
# On a real X server the window shows, pixel for pixel, the page the headless host draws for the
# same start, key and tap; the title is the same too. A second copy hands over to the window, and
# Escape ends it. Skips (77) without Xvfb and the X tools, or when the program was built without
# its window.
set -euo pipefail
tanzaku=$1 sample=$2
cx=300 cy=400
tapX=150 tapY=380  # the bottom quarter of the page: a page turn, never a repeating line step

source "$(dirname "$0")/lib/window-on-xvfb.sh"

[ "$WIDTH" -eq "$cx" ] || { echo "the window is $WIDTH wide, the page should be $cx"; exit 1; }

xdotool windowfocus --sync "$window"
xdotool key Next
xdotool mousemove --window "$window" $tapX $((pageTop + tapY)) click 1

expect_window_shows_headless <<SCRIPT
key PageDown
tap $tapX $tapY
shot $dir/headless.png
bar
quit
SCRIPT

# A second copy on the same store hands its book over to this window and ends at once.
# Plain text, titled by its file, where the sample shows its own book title.
printf 'other\n' > "$dir/other.txt"
timeout 20 "$tanzaku" --registry "$dir/window.sqlite3" "$dir/other.txt" > "$dir/out2" 2> "$dir/err2" ||
  { echo "the second copy failed:"; cat "$dir/err2"; exit 1; }
[ ! -s "$dir/out2" ] || { echo "the second copy ran:"; cat "$dir/out2"; exit 1; }
shown=""
for _ in $(seq 50); do
  shown=$(xdotool getwindowname "$window")
  case $shown in "other "*) break ;; esac
  sleep 0.1
done
kill -0 "$reader" 2>/dev/null || { echo "the first copy ended:"; cat "$dir/err"; exit 1; }
case $shown in "other "*) ;; *) echo "the window did not take the book: '$shown'"; exit 1 ;; esac

# Escape ends the reader as a user would.
xdotool key Escape
expect_reader_ends Escape
echo "ok"
