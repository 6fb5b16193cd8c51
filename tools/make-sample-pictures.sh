#!/usr/bin/env bash
# Makes the README's strips of the sample's first page in the six layouts, one strip a page view,
# on a fresh store (the first-run looks), each page 240 x 320 with a grey band between pages.
#   usage: make-sample-pictures.sh BUILD_DIR SAMPLE OUT_DIR
set -euo pipefail
build=$1 sample=$2 out=$3
for tool in pngtopnm pnmcat pnmtopng ppmmake; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir
views=(direct antialiased smooth)
for view in 0 1 2; do
  store=$dir/${views[$view]}.sqlite3
  reader() { "$build/tanzaku" --headless --size 240x320 --registry "$store" --script - "$sample"; }
  # The view is chosen at start-up: choose it, then start again.
  printf 'command appsettings\ndialog ok 1024=%d\nmessages\nquit\n' "$view" | reader > /dev/null
  {
    for layout in 0 1 2 3 4 5; do
      echo "command docsettings"
      echo "dialog ok page=0 1008=$((layout / 3)) 1009=$((layout % 3)) page=1 1003=1"
      echo "shot $dir/${views[$view]}-$layout.png"
    done
    echo quit
  } | reader > /dev/null
  ppmmake rgb:c0/c0/c0 8 320 > "$dir/gap.ppm"
  parts=("$dir/gap.ppm")
  for layout in 0 1 2 3 4 5; do
    pngtopnm "$dir/${views[$view]}-$layout.png" > "$dir/$layout.ppm"
    parts+=("$dir/$layout.ppm" "$dir/gap.ppm")
  done
  pnmcat -lr "${parts[@]}" > "$dir/row.ppm"
  ppmmake rgb:c0/c0/c0 1496 8 > "$dir/edge.ppm"
  pnmcat -tb "$dir/edge.ppm" "$dir/row.ppm" "$dir/edge.ppm" | pnmtopng > \
    "$out/sample-first-page-${views[$view]}.png"
done
ls "$out"/sample-first-page-*.png
