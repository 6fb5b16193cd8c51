#!/usr/bin/env bash
# Makes the README's window pictures: the window a first start shows on a book (the sample, for
# what a first `make run` shows) on a fresh store, on Xvfb, the whole window with its menu and
# toolbar. TITLE is a part of the window's title, to find it by; LOOK is `dark` (the dark colour
# preset) or `scale2` (QT_SCALE_FACTOR=2).
#   usage: make-window-picture.sh BUILD_DIR BOOK OUT.png [WxH [TITLE [LOOK]]]
set -euo pipefail
tanzaku=$1/tanzaku sample=$2 out=$3 size=${4:-360x480} title=${5:-月の道} look=${6:-}
cx=${size%x*} cy=${size#*x}
screen="$((cx * 2 + 200))x$((cy * 2 + 200))x24"
for tool in xwdtopnm pnmtopng sqlite3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
done
store=$(mktemp -d)
registry=$store/picture.sqlite3
if [ "$look" = dark ]; then
  # Every setting stored once, on the book (a run without one would store the built-in settings
  # as the default), then the dark preset's colours (light grey on near black).
  printf 'command appsettings\ndialog ok\nquit\n' |
    XDG_RUNTIME_DIR=$store "$tanzaku" --headless --registry "$registry" --script - "$sample" > /dev/null
  sqlite3 "$registry" "UPDATE vals SET data = X'DCDCDC00' WHERE name = 'ForeColor';
                       UPDATE vals SET data = X'1E1E1E00' WHERE name = 'BackColor'"
fi
[ "$look" = scale2 ] && qtScale=2
source "$(dirname "$0")/../tests/scripts/lib/window-on-xvfb.sh"
sleep 1  # the first paint and the idle layout of the rest
xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng > "$out"
rm -rf "$store"
echo "$out"
