#!/usr/bin/env bash
# A font file that fontconfig's cache still lists but that no longer opens (a font package
# upgraded under a stale cache) leaves the page without glyphs, never the run without its output.
set -euo pipefail
tanzaku=$1 sample=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/fonts" "$dir/cache"
cp "$(fc-match -f '%{file}' 'sans-serif:lang=ja')" "$dir/fonts/"
cat > "$dir/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>$dir/fonts</dir><cachedir>$dir/cache</cachedir></fontconfig>
CONF
export FONTCONFIG_FILE=$dir/fonts.conf XDG_RUNTIME_DIR=$dir
fc-cache "$dir/fonts"
# Emptied in place: the folder's time stays, so the cache still names the face.
for font in "$dir"/fonts/*; do : > "$font"; done

status=0
printf 'key PageDown\nbar\nquit\n' |
  "$tanzaku" --headless --registry "$dir/store" --script - "$sample" > "$dir/out" 2> "$dir/err" ||
  status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; cat "$dir/err"; exit 1; }
grep -q '^position: ' "$dir/out" || { echo "no position printed:"; cat "$dir/out" "$dir/err"; exit 1; }
echo "ok"
