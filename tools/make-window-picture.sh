#!/usr/bin/env bash
# Makes the README's window pictures: the window a first start shows on a book (the sample, for
# what a first `make run` shows) on a fresh store, on Xvfb, the whole window with its menu and
# toolbar. TITLE is a part of the window's title, to find it by.
#   usage: make-window-picture.sh BUILD_DIR BOOK OUT.png [WxH [TITLE]]
set -euo pipefail
build=$1 sample=$2 out=$3 size=${4:-360x480} title=${5:-月の道}
for tool in Xvfb xdotool xwd xwdtopnm pnmtopng; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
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
screen="$(( ${size%x*} + 200 ))x$(( ${size#*x} + 200 ))x24"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3> "$dir/display" 2> "$dir/xvfb.log" &
xvfb=$!
for _ in $(seq 400); do [ -s "$dir/display" ] && grep -q . "$dir/display" && break; sleep 0.05; done
sleep 0.2
export DISPLAY=:$(tr -d '\n' < "$dir/display")
"$build/tanzaku" --size "$size" --registry "$dir/fresh.sqlite3" "$sample" > "$dir/out" 2>&1 &
reader=$!
window=""
for _ in $(seq 400); do
  window=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.05
done
[ -n "$window" ] || { echo "no window appeared:"; cat "$dir/out"; exit 1; }
sleep 1  # the first paint and the idle layout of the rest
xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng > "$out"
echo "$out"
