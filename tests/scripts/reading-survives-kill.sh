#!/usr/bin/env bash
# A page turned a second or more before `kill -TERM` (or INT, HUP) or `kill -9` comes back at the
# next start: the record is stored once the reader is idle, and those signals close the window as
# a user would.
set -euo pipefail
tanzaku=$1 sample=$2
dir=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir
book=$dir/book.txt
cp "$sample" "$book"

# Where two page turns lead, from a run that ends normally.
printf 'key PageDown\nkey PageDown\nbar\n' |
  "$tanzaku" --headless --registry "$dir/reference" --script - "$book" > "$dir/ref"
turned=$(grep '^position' "$dir/ref" | tail -1)

for signal in TERM INT HUP 9; do
  store=$dir/store-$signal
  printf 'key PageDown\nkey PageDown\nwait 30000\n' |
    "$tanzaku" --headless --registry "$store" --script - "$book" > "$dir/out" 2> "$dir/err" &
  pid=$!
  sleep 2
  kill -"$signal" "$pid"
  status=0
  wait "$pid" || status=$?
  pid=
  if [ "$signal" != 9 ] && [ "$status" -ne 0 ]; then
    echo "SIG$signal: exit status $status"; cat "$dir/err"; exit 1
  fi
  printf 'bar\nquit\n' | "$tanzaku" --headless --registry "$store" --script - "$book" > "$dir/next"
  [ "$(grep '^position' "$dir/next")" = "$turned" ] ||
    { echo "after kill -$signal: expected $turned, got:"; cat "$dir/next"; exit 1; }
done
echo "ok"
