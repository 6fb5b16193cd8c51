#!/usr/bin/env bash
# Makes the README's window pictures: the window a first start shows on a book (the sample, for
# what a first `make run` shows) on a fresh store, on Xvfb, the whole window with its menu and
# toolbar. TITLE is a part of the window's title, to find it by.
#   usage: make-window-picture.sh BUILD_DIR BOOK OUT.png [WxH [TITLE]]
set -euo pipefail
tanzaku=$1/tanzaku sample=$2 out=$3 size=${4:-360x480} title=${5:-月の道}
cx=${size%x*} cy=${size#*x}
screen="$((cx + 200))x$((cy + 200))x24"
for tool in xwdtopnm pnmtopng; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
done
source "$(dirname "$0")/../tests/scripts/lib/window-on-xvfb.sh"
sleep 1  # the first paint and the idle layout of the rest
xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng > "$out"
echo "$out"
