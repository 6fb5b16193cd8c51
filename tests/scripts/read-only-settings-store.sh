#!/usr/bin/env bash
# A settings store in a folder that cannot be written: the reader opens the book at its stored
# place, says once in the window that changes are not kept, and leaves the folder as it was.
set -euo pipefail
tanzaku=$1 sample=$2
dir=$(mktemp -d)
trap 'chmod -R u+w "$dir"; rm -rf "$dir"' EXIT
chmod 755 "$dir"
export XDG_RUNTIME_DIR=$dir/run  # the guard stays out of the user's folders
mkdir -m 700 "$XDG_RUNTIME_DIR"
book=$dir/book.txt
cp "$sample" "$book"
chmod 644 "$book"
store=$dir/settings/registry.sqlite3

printf 'key PageDown\nkey PageDown\nbar\nquit\n' |
  "$tanzaku" --headless --registry "$store" --script - "$book" > "$dir/first"
place=$(grep '^position' "$dir/first")

# Root writes wherever it likes: the second run gives its rights up to be stopped by the modes.
as_reader=()
if [ "$(id -u)" -eq 0 ]; then
  setpriv --help > /dev/null 2>&1 || { echo "no setpriv to give up root's rights"; exit 77; }
  as_reader=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 644 "$store"
fi
reader_run=$dir/run-reader  # the first run's lock file is root's
mkdir -m 700 "$reader_run"
[ "$(id -u)" -ne 0 ] || chown 65534 "$reader_run"
chmod 555 "$dir/settings"
before=$(cd "$dir/settings" && ls -la --time-style=+ . && sha256sum ./*)

printf 'bar\nmessages\nkey PageDown\nwait 1500\nquit\n' |
  XDG_RUNTIME_DIR=$reader_run "${as_reader[@]}" "$tanzaku" --headless --registry "$store" --script - "$book" \
  > "$dir/out" 2> "$dir/err"

[ "$(cd "$dir/settings" && ls -la --time-style=+ . && sha256sum ./*)" = "$before" ] ||
  { echo "the settings folder was changed:"; ls -la "$dir/settings"; exit 1; }
[ "$(grep '^position' "$dir/out" | head -1)" = "$place" ] ||
  { echo "expected the stored $place, got:"; cat "$dir/out" "$dir/err"; exit 1; }
[ "$(grep -c 'cannot be written.*not kept' "$dir/out")" -eq 1 ] ||
  { echo "expected the window to say once that changes are not kept:"; cat "$dir/out"; exit 1; }
[ "$(wc -l < "$dir/err")" -eq 1 ] && grep -q 'registry.sqlite3' "$dir/err" ||
  { echo "expected one line on stderr naming the store:"; cat "$dir/err"; exit 1; }

# Writable again: what was stored is all there, the read-only run's turn is not.
chmod 755 "$dir/settings"
printf 'bar\nmessages\nquit\n' | "$tanzaku" --headless --registry "$store" --script - "$book" \
  > "$dir/last" 2> "$dir/err"
[ "$(grep '^position' "$dir/last")" = "$place" ] ||
  { echo "expected $place once writable again, got:"; cat "$dir/last" "$dir/err"; exit 1; }
[ ! -s "$dir/err" ] || { echo "unexpected errors:"; cat "$dir/err"; exit 1; }
echo "ok"
