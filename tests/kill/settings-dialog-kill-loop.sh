#!/usr/bin/env bash
# Kills the program with SIGKILL at random points while it confirms the settings dialog over and
# over, alternating between two sets of six values; after every kill the store holds one whole
# set, never a mix of the two.
#   usage: settings-dialog-kill-loop.sh TANZAKU [RUNS]
set -euo pipefail
tanzaku=$1 runs=${2:-300}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir
store=$dir/registry.sqlite3

confirm_a='command appsettings
dialog ok 1013="a %f" 1016=1 1024=1 1038=1 1031=press
dialog ok 1035=1 1043=2 1044=3 1048=250 1049=250 1050=250'
confirm_b='command appsettings
dialog ok 1013="b %f" 1016=0 1024=0 1038=0 1031=press
dialog ok 1035=9 1043=8 1044=7 1048=200 1049=210 1050=220'

# The six values in a fixed order, as one line.
signature() {
  sqlite3 "$store" "SELECT group_concat(name || '=' || hex(data), ' ') FROM
                    (SELECT name, data FROM vals
                     WHERE key = 'HKEY_CURRENT_USER\\Software\\Mikazuki\\Tanzaku'
                       AND name IN ('EditorCommand', 'BootResume', 'AntiAlias', 'Overlap',
                                    'ForeColor', 'BackColor')
                     ORDER BY name)"
}

printf '%s\nquit\n' "$confirm_b" > "$dir/once-b"
printf '%s\nquit\n' "$confirm_a" > "$dir/once-a"
"$tanzaku" --headless --registry "$store" --script "$dir/once-b" > /dev/null 2>&1
sig_b=$(signature)
"$tanzaku" --headless --registry "$store" --script "$dir/once-a" > /dev/null 2>&1
sig_a=$(signature)
[ "$sig_a" != "$sig_b" ] || { echo "the two sets store the same values" >&2; exit 1; }

{
  for _ in $(seq 1 20); do printf '%s\n%s\n' "$confirm_b" "$confirm_a"; done
  echo quit
} > "$dir/loop"

killed=0
for run in $(seq 1 "$runs"); do
  "$tanzaku" --headless --registry "$store" --script "$dir/loop" > /dev/null 2>&1 &
  pid=$!
  sleep "$(printf '0.%03d' $((RANDOM % 40)))"
  if kill -KILL "$pid" 2> /dev/null; then killed=$((killed + 1)); fi
  wait "$pid" 2> /dev/null || true
  sig=$(signature)
  if [ "$sig" != "$sig_a" ] && [ "$sig" != "$sig_b" ]; then
    echo "run $run: mixed values after the kill:" >&2
    echo "  $sig" >&2
    exit 1
  fi
done
echo "$killed of $runs runs killed while running"
# Kills that all came after the end would prove nothing.
[ "$killed" -ge $((runs / 2)) ]
