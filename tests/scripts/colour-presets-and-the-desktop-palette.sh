#!/usr/bin/env bash
# A colour preset is stored as the sliders store colours; following the desktop's palette (light
# without a desktop) draws the white page over the stored colours and leaves them stored, in the
# run that turns it on and in the next one.
set -euo pipefail
tanzaku=$1 sample=$2
command -v pngtopnm > /dev/null && command -v pamcut > /dev/null || exit 77
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir
store=$dir/registry.sqlite3
run() { "$tanzaku" --headless --size 240x320 --registry "$store" --script - "$sample"; }
stored() {
  sqlite3 "$store" "SELECT hex(data) FROM vals
                    WHERE key = 'HKEY_CURRENT_USER\\Software\\Mikazuki\\Tanzaku' AND name = '$1'"
}
# The bottom right pixel of a shot, where the page shows its background.
corner() {
  pngtopnm "$1" | pamcut -left 239 -top 319 -width 1 -height 1 | pamtopnm -plain | tail -n 1 |
    tr -s ' \n' ' ' | sed 's/ *$//'
}

run > /dev/null <<SCRIPT
command appsettings
dialog ok 1031=press
dialog ok 1061=press
shot $dir/sepia.png
command appsettings
dialog ok 1063=1
shot $dir/following.png
command appsettings
dialog ok 1063=0
shot $dir/back-to-sepia.png
command appsettings
dialog ok 1063=1
quit
SCRIPT
printf 'shot %s\nquit\n' "$dir/next-run.png" | run > /dev/null

check() {
  [ "$(corner "$dir/$1")" = "$2" ] || { echo "$1: background $(corner "$dir/$1"), not $2"; exit 1; }
}
check sepia.png "244 236 216"
check following.png "255 255 255"
check back-to-sepia.png "244 236 216"
check next-run.png "255 255 255"
[ "$(stored BackColor)" = "F4ECD800" ] || { echo "BackColor $(stored BackColor)"; exit 1; }
[ "$(stored ForeColor)" = "5B463600" ] || { echo "ForeColor $(stored ForeColor)"; exit 1; }
[ "$(stored FollowPalette)" = "31000000" ] || { echo "FollowPalette $(stored FollowPalette)"; exit 1; }
echo ok
