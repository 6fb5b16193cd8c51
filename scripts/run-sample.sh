#!/usr/bin/env bash
# `make run`: the reader on the sample book, in its window when there is a display. Without one
# the reader runs headless: it prints the first page and writes it as a PNG file.
set -euo pipefail
build=$1 sample=$2
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/tanzaku" "$sample"
fi
out=out
mkdir -p "$out"
echo "No display: the sample's first page goes to $out/page-1.png."
"$build/tanzaku" --headless "$sample"
"$build/tanzaku" --headless --script - "$sample" <<SCRIPT
shot $out/page-1.png
quit
SCRIPT
echo "Wrote $out/page-1.png"
