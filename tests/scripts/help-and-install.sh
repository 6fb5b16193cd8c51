#!/usr/bin/env bash
# `-h` is `--help`, which describes every option of the usage line; `cmake --install` puts the
# program, its desktop entry, a valid AppStream file and the icons at the usual sizes in place.
set -euo pipefail
tanzaku=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$tanzaku" --help > "$dir/long"
"$tanzaku" -h > "$dir/short"
cmp -s "$dir/long" "$dir/short" || { echo "-h differs from --help"; diff "$dir/long" "$dir/short"; exit 1; }
# Each option named on the usage line has a line of its own that says what it does.
for option in $(sed -n '1,2p' "$dir/long" | grep -o -- '--[a-z-]*' | grep -vx -- '--' | sort -u); do
  grep -qE "^  (-h, )?$option( |$)" "$dir/long" || { echo "$option is not described:"; cat "$dir/long"; exit 1; }
done
grep -qE '^  --  ' "$dir/long" || { echo "-- is not described"; exit 1; }

build=$(dirname "$tanzaku")
[ -f "$build/cmake_install.cmake" ] || { echo "skipped: not run from a build folder"; exit 77; }
cmake --install "$build" --prefix "$dir/prefix" > /dev/null
share=$dir/prefix/share
for file in bin/tanzaku share/applications/tanzaku.desktop share/man/man1/tanzaku.1 \
  share/metainfo/jp.mikazuki.Tanzaku.metainfo.xml share/icons/hicolor/scalable/apps/tanzaku.svg; do
  [ -f "$dir/prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
if command -v rsvg-convert > /dev/null; then
  for size in 16 22 24 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x${size}/apps/tanzaku.png
    [ -f "$png" ] || { echo "no ${size}px icon"; exit 1; }
    # The PNG header holds the width and height as 32-bit big-endian numbers.
    [ "$(od -An --endian=big -tu4 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')" = "$size $size" ] ||
      { echo "the ${size}px icon has another size"; exit 1; }
  done
fi
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net "$share/metainfo/jp.mikazuki.Tanzaku.metainfo.xml" > "$dir/validate" 2>&1 ||
    { echo "the AppStream file is not valid:"; cat "$dir/validate"; exit 1; }
  grep -q '<launchable type="desktop-id">tanzaku.desktop</launchable>' \
    "$share/metainfo/jp.mikazuki.Tanzaku.metainfo.xml" || { echo "no launchable"; exit 1; }
fi
echo "ok"
