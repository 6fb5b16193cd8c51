#!/usr/bin/env bash
# A script error stops the run with exit code 2 and its line number; a folder or a missing file
# as the book is refused with the framework's message and exit code 1.
set -euo pipefail
tanzaku=$1 sample=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir
run() { "$tanzaku" --headless --registry "$dir/registry.sqlite3" "$@"; }

set +e
printf 'bar\n\n# fine so far\nfly to the moon\nbar\n' | run --script - "$sample" > "$dir/out" 2> "$dir/err"
code=$?
set -e
[ $code -eq 2 ] || { echo "unknown command: exit $code"; exit 1; }
grep -qx 'script:4: unknown command: fly' "$dir/err" || { echo "no line number:"; cat "$dir/err"; exit 1; }
[ "$(grep -c '^position' "$dir/out")" -eq 1 ] || { echo "the script went on:"; cat "$dir/out"; exit 1; }

set +e
run --script /nonexistent/script "$sample" > /dev/null 2> "$dir/err"; code=$?
set -e
[ $code -eq 2 ] || { echo "unreadable script: exit $code"; exit 1; }

# Only a regular file, a FIFO or standard input is a script; a line no script reaches ends it.
for bad in "$dir" /dev/zero; do
  set +e
  timeout 20 "$tanzaku" --headless --registry "$dir/registry.sqlite3" --script "$bad" "$sample" \
    > /dev/null 2> "$dir/err"; code=$?
  set -e
  [ $code -eq 2 ] || { echo "script $bad: exit $code"; exit 1; }
  grep -q 'not a regular file or a FIFO' "$dir/err" || { echo "script $bad:"; cat "$dir/err"; exit 1; }
done
set +e
timeout 20 "$tanzaku" --headless --registry "$dir/registry.sqlite3" --script - "$sample" \
  < /dev/zero > /dev/null 2> "$dir/err"; code=$?
set -e
[ $code -eq 2 ] || { echo "script from /dev/zero: exit $code"; exit 1; }
grep -qx 'script:1: line longer than 65536 bytes' "$dir/err" || { echo "zeros:"; cat "$dir/err"; exit 1; }

for bad in "$dir" "$dir/missing.txt"; do
  set +e
  run "$bad" > "$dir/out" 2> "$dir/err"; code=$?
  set -e
  [ $code -eq 1 ] || { echo "$bad: exit $code"; exit 1; }
  grep -qx 'Tanzaku: Failed to open document.' "$dir/err" || { echo "$bad:"; cat "$dir/err"; exit 1; }
done
echo "ok"
