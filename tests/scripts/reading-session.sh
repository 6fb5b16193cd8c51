#!/usr/bin/env bash
# Keys, taps, a held tap, jumps and the first-line command move through the sample book the same
# way in the direct, the anti-aliased and the smooth view (reading-session.tzs, expected output
# beside it).
set -euo pipefail
tanzaku=$1 sample=$2
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir
store=$dir/registry.sqlite3
# A run without a book stores "DefaultVal" with the built-in settings (horizontal, 14 pixels),
# which the expected pages were laid out with, rather than the first-run ones. The fresh store's
# margin and view go back to the seed's: none and the direct view.
printf 'quit\n' | "$tanzaku" --headless --registry "$store" --script -
view() { sqlite3 "$store" "UPDATE vals SET data = X'$1' WHERE name = 'AntiAlias'"; }
sqlite3 "$store" "UPDATE vals SET data = X'30000000' WHERE name = 'PageMargin'"
view 30000000

"$tanzaku" --headless --registry "$store" --script "$here/reading-session.tzs" "$sample" > "$dir/direct"
diff -u "$here/reading-session.expected" "$dir/direct"

# "AntiAlias" = "1" and "2", as the settings dialog writes them.
view 31000000
"$tanzaku" --headless --registry "$store" --script "$here/reading-session.tzs" "$sample" > "$dir/antialiased"
diff -u "$here/reading-session.expected" "$dir/antialiased"
view 32000000
"$tanzaku" --headless --registry "$store" --script "$here/reading-session.tzs" "$sample" > "$dir/smooth"
diff -u "$here/reading-session.expected" "$dir/smooth"
echo "ok"
