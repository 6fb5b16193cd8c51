#!/usr/bin/env bash
# Jump takes the number the position display shows, and a search in a newly opened book starts
# at its beginning, not at the index the last book's search reached.
set -euo pipefail
tanzaku=$1 sample=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir
printf '\x91\x63\x95\xea\n\x82\xa0\n\x82\xa2\n' > "$dir/short.txt"  # 祖母 / あ / い
cat > "$dir/run.tzs" <<SCRIPT
command jump
dialog ok 1005=15
bar
command jump
dialog ok 1005=1
bar
command find
dialog ok 1004=祖母
command find
dialog ok 1004=祖母
bar
open $dir/short.txt
command find
dialog ok 1004=祖母
bar
messages
SCRIPT
"$tanzaku" --headless --registry "$dir/store" --script "$dir/run.tzs" "$sample" > "$dir/out"
grep '^position' "$dir/out" > "$dir/positions"
[[ $(sed -n 1p "$dir/positions") == "position: 15 / "* ]] || { cat "$dir/out"; exit 1; }
[[ $(sed -n 2p "$dir/positions") == "position: 1 / "* ]] || { cat "$dir/out"; exit 1; }
[[ $(sed -n 4p "$dir/positions") == "position: 1 / 5" ]] || { cat "$dir/out"; exit 1; }
if grep -q '見つかりません' "$dir/out"; then cat "$dir/out"; exit 1; fi
echo ok
