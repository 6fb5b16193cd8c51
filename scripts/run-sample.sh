#!/usr/bin/env bash
# `make run`: the reader on the sample book. Without a display it runs headless and exports the
# sample's first page in the six layouts of the three page views as PNG files.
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
    echo "dialog ok page=0 1008=$((layout / 3)) 1009=$((layout % 3)) 1010=3 page=1 1003=1"
    echo "shot $out/$1-${names[$layout]}.png"
  done
}
views=(direct antialiased smooth)
for view in 0 1 2; do
  # The view is chosen at start-up: choose it, then start again.
  printf 'command appsettings\ndialog ok 1024=%d\nmessages\n' "$view" | reader > /dev/null
  pages "${views[$view]}" | reader
done
ls "$out"/*.png
