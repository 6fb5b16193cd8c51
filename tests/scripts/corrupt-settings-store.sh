#!/usr/bin/env bash
# A settings store that is not a database: the reader runs on its defaults, says so once on
# standard error, and leaves the file exactly as it was.
set -euo pipefail
tanzaku=$1 sample=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir  # the guard stays out of the user's folders
head -c 4096 /dev/urandom > "$dir/registry.sqlite3"
before=$(sha256sum < "$dir/registry.sqlite3")

printf 'bar\nquit\n' | "$tanzaku" --headless --registry "$dir/registry.sqlite3" --script - "$sample" \
  > "$dir/out" 2> "$dir/err"

[ "$(sha256sum < "$dir/registry.sqlite3")" = "$before" ] || { echo "the store was changed"; exit 1; }
[ "$(wc -l < "$dir/err")" -eq 1 ] || { echo "expected one line on stderr:"; cat "$dir/err"; exit 1; }
grep -q "registry.sqlite3" "$dir/err" || { echo "stderr does not name the file"; exit 1; }
grep -q '^position: 1 / ' "$dir/out" || { echo "the book was not shown:"; cat "$dir/out"; exit 1; }
ls "$dir" | grep -q -- '-wal\|-shm' && { echo "side files were left"; exit 1; }
echo "ok"
