#!/usr/bin/env bash
# `make run`: the reader on the sample book. Without a display it runs headless and exports the
# sample's first page in the six layouts of both page views as PNG files.
set -euo pipefail
build=$1 sample=$2
out=out
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/tanzaku" "$sample"
fi

echo "No display: exporting the sample's first page in every layout of both views to $out/."
mkdir -p "$out"
store=$(mktemp -d)
trap 'rm -rf "$store"' EXIT
export XDG_RUNTIME_DIR=$store
reader() { "$build/tanzaku" --headless --registry "$store/registry.sqlite3" --script - "$sample"; }
names=(horizontal horizontal-right-down horizontal-left-down vertical vertical-right-down vertical-left-down)

pages() {  # the six first pages, Aozora notation with ruby, as shots named after the view
  for layout in 0 1 2 3 4 5; do
    echo "command docsettings"
    echo "dialog ok page=0 1008=$((layout / 3)) 1009=$((layout % 3)) 1010=2 page=1 1003=1"
    echo "shot $out/$1-${names[$layout]}.png"
  done
}
pages direct | reader
# The view is chosen at start-up: switch anti-aliasing on, then start again.
printf 'command appsettings\ndialog ok 1024=1\nmessages\n' | reader > /dev/null
pages antialiased | reader
ls "$out"/*.png
