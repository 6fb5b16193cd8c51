#!/usr/bin/env bash
# The program itself never loads Qt: a headless run maps no Qt library, and without a display
# it says so and prints the first page; the window lives in the program beside it, and the
# launcher that chooses between them loads neither's libraries.
set -euo pipefail
tanzaku=$1 sample=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir
command -v ldd > /dev/null || { echo "skipped: no ldd"; exit 77; }
if ldd "$tanzaku" | grep -i 'libQt'; then echo "the program links Qt"; exit 1; fi
# Built with the window, `tanzaku` is a launcher that loads none of the reader's libraries either.
if [ -x "$(dirname "$tanzaku")/tanzaku-window" ] && ldd "$tanzaku" | grep -E 'libsqlite3|libfreetype'; then
  echo "the launcher links the reader's libraries"; exit 1
fi

# The libraries a run maps, read from inside it while its script waits.
mkfifo "$dir/script"
"$tanzaku" --headless --registry "$dir/r.sqlite3" --script "$dir/script" "$sample" > /dev/null &
pid=$!
exec 3> "$dir/script"
for _ in $(seq 100); do grep -q sqlite "/proc/$pid/maps" 2>/dev/null && break; sleep 0.05; done
maps=$(cat "/proc/$pid/maps")
echo quit >&3
exec 3>&-
wait $pid
if grep -qi 'libQt' <<< "$maps"; then echo "a headless run mapped Qt"; exit 1; fi

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$tanzaku" --registry "$dir/r.sqlite3" "$sample" \
  > "$dir/out" 2> "$dir/err"
grep -qx 'tanzaku: no display; running headless' "$dir/err" || { echo "no notice:"; cat "$dir/err"; exit 1; }
grep -q '^first page:' "$dir/out" || { echo "no page:"; cat "$dir/out"; exit 1; }
echo "ok"
