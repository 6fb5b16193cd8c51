#!/usr/bin/env bash
# The document-settings command: Cancel leaves the page as it was; a kinsoku area out of range
# keeps the sheet open with the framework's message; vertical writing with the right side down
# (layout 4) and a kinsoku area of 3 take effect at once and are still there after a restart.
set -euo pipefail
tanzaku=$1 sample=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir
run() { "$tanzaku" --headless --registry "$dir/registry.sqlite3" --script - "$sample"; }

printf '%s\n' 'bar' \
  'command docsettings' 'dialog cancel 1008=1 1009=1 1005=3' 'bar' \
  'command docsettings' 'dialog ok 1005=4' 'dialog ok 1008=1 1009=1 1005=3' 'messages' 'bar' \
  'quit' | run > "$dir/first"
before=$(sed -n 1p "$dir/first")
[ "$(sed -n 3p "$dir/first")" = "$before" ] || { echo "Cancel changed the page:"; cat "$dir/first"; exit 1; }
[ "$(sed -n 5p "$dir/first")" = $'Tanzaku\tPlease enter an integer between 0 and 3.' ] ||
  { echo "the refused value was not shown:"; cat "$dir/first"; exit 1; }
after=$(sed -n 6p "$dir/first")
[ "$after" != "$before" ] || { echo "the new settings were not laid out:"; cat "$dir/first"; exit 1; }

printf 'bar\nquit\n' | run > "$dir/second"
[ "$(sed -n 1p "$dir/second")" = "$after" ] || { echo "the settings did not come back:"; cat "$dir/second"; exit 1; }
echo "ok"
