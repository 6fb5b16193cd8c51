#!/usr/bin/env bash
# The settings dialog with its colour dialog applies overlap and colours at once and stores the
# six values; the cleanup lists the record of a file that is gone, shows it on a double click,
# deletes it on OK, and keeps the records of files that exist.
set -euo pipefail
tanzaku=$1 sample=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir
store=$dir/registry.sqlite3
run() { "$tanzaku" --headless --registry "$store" --script - "$@"; }
query() {
  sqlite3 "$store" "SELECT $1 FROM (SELECT * FROM vals ORDER BY rowid)
                    WHERE key = 'HKEY_CURRENT_USER\\Software\\Mikazuki\\Tanzaku' $2"
}

# A run without a book stores "DefaultVal" with the built-in settings (horizontal, 14 pixels),
# which the positions below were counted with, rather than the first-run ones; the record of no
# book it stores beside it would be listed as stale. The margin a fresh store is given goes
# back to none, as a store from before it holds.
printf 'quit\n' | run > /dev/null
sqlite3 "$store" "DELETE FROM vals WHERE name = ''"
sqlite3 "$store" "UPDATE vals SET data = X'30000000' WHERE name = 'PageMargin'"
cp "$sample" "$dir/gone.txt"
printf 'open %s\nquit\n' "$dir/gone.txt" | run > /dev/null
rm "$dir/gone.txt"

cat > "$dir/script" <<SCRIPT
command appsettings
dialog cancel 1038=1
key Space
bar
command appsettings
dialog ok 1038=1 1031=press
dialog ok 1035=255 1050=0
key Space shift
key Space shift
key Space
bar
command stalesettings
dialog cancel
command stalesettings
dialog ok 1012=0 1012=press
messages
quit
SCRIPT
run "$sample" < "$dir/script" > "$dir/out"
cat > "$dir/expected" <<EXPECTED
position: 15 / 102
title: 月の道　夕暮　短冊 （2 / 8 頁）
position: 14 / 102
title: 月の道　夕暮　短冊 （2 / 8 頁）
Tanzaku	$dir/gone.txt
EXPECTED
diff -u "$dir/expected" "$dir/out"

[ "$(query "group_concat(name, ' ')" "AND type != 3 AND name != 'ResumeFile'")" = \
  "AntiAlias PageMargin MaxLineChars TwoPageSpread PositionDisplay ProgressLine EditorCommand BootResume Overlap ForeColor BackColor FollowPalette AutoTateChuYoko" ] || { echo "values or order:"; query name ""; exit 1; }
[ "$(query "hex(data)" "AND name IN ('ForeColor', 'BackColor') ORDER BY name DESC")" = $'FF000000\nFFFF0000' ] ||
  { echo "colours not stored"; exit 1; }
[ -z "$(query name "AND name = '$dir/gone.txt'")" ] || { echo "the stale record stayed"; exit 1; }
[ -n "$(query name "AND name LIKE '%tsuki-no-michi.txt'")" ] || { echo "a live record went"; exit 1; }
echo "ok"
