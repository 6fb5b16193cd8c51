#!/usr/bin/env bash
# Keys, taps, a held tap, jumps and the first-line command move through the sample book the same
# way in the direct and in the anti-aliased view (reading-session.tzs, expected output beside it).
set -euo pipefail
tanzaku=$1 sample=$2
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir
store=$dir/registry.sqlite3
# A run without a book stores "DefaultVal" with the built-in settings (horizontal, 14 pixels),
# which the expected pages were laid out with, rather than the first-run ones.
printf 'quit\n' | "$tanzaku" --headless --registry "$store" --script -

"$tanzaku" --headless --registry "$store" --script "$here/reading-session.tzs" "$sample" > "$dir/direct"
diff -u "$here/reading-session.expected" "$dir/direct"

# "AntiAlias" = "1", as the settings dialog writes it.
sqlite3 "$store" "INSERT INTO vals VALUES ('HKEY_CURRENT_USER\\Software\\Mikazuki\\Tanzaku', 'AntiAlias', 1, X'31000000')"
"$tanzaku" --headless --registry "$store" --script "$here/reading-session.tzs" "$sample" > "$dir/antialiased"
diff -u "$here/reading-session.expected" "$dir/antialiased"
echo "ok"
