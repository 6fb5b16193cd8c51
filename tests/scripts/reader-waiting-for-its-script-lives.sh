#!/usr/bin/env bash
# A reader driven through a pipe that stays open lives while it waits for its next line: each
# command's output comes out once the command has run, the place is stored at idle for a second
# reader on the same store to find, and SIGTERM closes it as a user would, storing the place.
set -euo pipefail
tanzaku=$1 sample=$2
dir=$(mktemp -d)
pid=
trap 'exec 3>&- 2>/dev/null || true; [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir/run
mkdir -m 700 "$XDG_RUNTIME_DIR" "$dir/other-run"
book=$dir/book.txt
cp "$sample" "$book"
store=$dir/registry.sqlite3
mkfifo "$dir/script"

# Tries "$@" every 50 ms until it holds, for 5 s at most.
within() {
  local deadline=$((${EPOCHREALTIME/./} + 5000000))
  until "$@"; do
    [ "${EPOCHREALTIME/./}" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}
positions() { grep -c '^position' "$dir/out" || true; }
has_positions() { [ "$(positions)" -ge "$1" ]; }
gone() { [ ! -e "/proc/$pid" ] || [ "$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)" = Z ]; }
# Where a reader that starts on the store now finds the book. While the first reader runs, the
# second reads a snapshot of the store, so that its own close cannot write over a save it missed;
# its own lock folder lets it run beside the first.
second_reader() {
  local read=$store
  if [ -n "$pid" ]; then
    read=$dir/snapshot.sqlite3
    rm -f "$read"
    sqlite3 "$store" ".backup '$read'" 2> /dev/null || return 0
  fi
  printf 'bar\n' | XDG_RUNTIME_DIR=$dir/other-run \
    "$tanzaku" --headless --registry "$read" --script - "$book" | grep '^position'
}
fail() { echo "$1"; cat "$dir/out" "$dir/err"; exit 1; }

"$tanzaku" --headless --registry "$store" --script - "$book" < "$dir/script" \
  > "$dir/out" 2> "$dir/err" &
pid=$!
exec 3> "$dir/script"

echo bar >&3
within has_positions 1 || fail "no output while the pipe is open:"
first=$(grep '^position' "$dir/out")

printf 'key PageDown\nkey PageDown\nkey PageDown\nbar\n' >&3
within has_positions 2 || fail "the second bar did not come out:"
turned=$(grep '^position' "$dir/out" | tail -1)
[ "$turned" != "$first" ] || fail "three page turns left the page:"

# The idle save comes a second after the turns, while the first reader waits on.
found() { [ "$(second_reader)" = "$turned" ]; }
within found || fail "a second reader still finds $(second_reader), not $turned:"
gone && fail "the reader ended while its pipe was open:"

# One more turn, then SIGTERM before the idle save: the close stores the place.
printf 'key PageDown\nbar\n' >&3
within has_positions 3 || fail "the third bar did not come out:"
last=$(grep '^position' "$dir/out" | tail -1)
kill -TERM "$pid"
within gone || fail "SIGTERM did not end the waiting reader within 5 s:"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM:"
[ "$(second_reader)" = "$last" ] || fail "after SIGTERM the place is $(second_reader), not $last:"
echo "ok"
