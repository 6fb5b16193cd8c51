#!/usr/bin/env bash
# A second copy on the same settings store asks the running one for its window and ends at
# once, without opening the file on its command line or writing the store.
set -euo pipefail
tanzaku=$1 sample=$2
dir=$(mktemp -d)
trap 'exec 3>&- 2>/dev/null || true; rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkfifo "$dir/script"

"$tanzaku" --headless --registry "$dir/registry.sqlite3" --script "$dir/script" "$sample" \
  > "$dir/out1" 2> "$dir/err1" &
first=$!
exec 3> "$dir/script"
echo bar >&3
# The running copy listens once its socket is there.
for _ in $(seq 200); do compgen -G "$XDG_RUNTIME_DIR/*.sock" > /dev/null && break; sleep 0.05; done

cp "$sample" "$dir/other.txt"
"$tanzaku" --headless --registry "$dir/registry.sqlite3" "$dir/other.txt" > "$dir/out2" 2> "$dir/err2"
[ ! -s "$dir/out2" ] || { echo "the second copy ran:"; cat "$dir/out2"; exit 1; }

printf 'bar\nquit\n' >&3
exec 3>&-
wait $first
grep -q 'another copy asked for the window (brought forward)' "$dir/err1" ||
  { echo "the first copy was not asked:"; cat "$dir/err1"; exit 1; }
grep -q 'title: tsuki-no-michi' "$dir/out1" || { echo "the first copy switched books:"; cat "$dir/out1"; exit 1; }
echo "ok"
