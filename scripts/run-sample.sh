#!/usr/bin/env bash
# `make run`: the reader on the sample book. Until the window exists the reader runs headless:
# it prints the first page and writes it as a PNG file.
set -euo pipefail
build=$1 sample=$2
out=out
mkdir -p "$out"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: the sample's first page goes to $out/page-1.png."
fi
"$build/tanzaku" --headless "$sample"
"$build/tanzaku" --headless --script - "$sample" <<SCRIPT
shot $out/page-1.png
quit
SCRIPT
echo "Wrote $out/page-1.png"
