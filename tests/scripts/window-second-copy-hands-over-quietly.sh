#!/usr/bin/env bash
# A second window copy hands its file to the running window and ends without a word on its
# standard error, also in a Japanese session, where it has loaded Qt's translations; the window
# then shows that file. Skips (77) without Xvfb and the X tools, or when the program was built
# without its window.
set -euo pipefail
tanzaku=$1 sample=$2
cx=300 cy=400

source "$(dirname "$0")/lib/window-on-xvfb.sh"

# Plain text, titled by its file, where the sample shows its own book title.
printf 'other\n' > "$dir/other.txt"
LC_ALL=ja_JP.UTF-8 "$tanzaku" --registry "$dir/window.sqlite3" "$dir/other.txt" \
  > "$dir/out2" 2> "$dir/err2" || { echo "the second copy ended with $?:"; cat "$dir/err2"; exit 1; }
[ ! -s "$dir/out2" ] && [ ! -s "$dir/err2" ] || { echo "the second copy said:"; cat "$dir/out2" "$dir/err2"; exit 1; }
for _ in $(seq 400); do
  [[ $(xdotool getwindowname "$window") == other* ]] && break
  sleep 0.05
done
[[ $(xdotool getwindowname "$window") == other* ]] ||
  { echo "the window shows '$(xdotool getwindowname "$window")', not other.txt"; exit 1; }
xdotool windowfocus --sync "$window"
xdotool key ctrl+q
expect_reader_ends Ctrl+Q
echo "ok"
