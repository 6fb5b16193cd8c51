#!/usr/bin/env bash
# A settings store that cannot be used, of every kind: the reader runs on its defaults, says so
# once on standard error and once in the window, and leaves the file exactly as it was.
set -euo pipefail
tanzaku=$1 sample=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir  # the guard stays out of the user's folders
command -v sqlite3 > /dev/null || { echo "no sqlite3 to make the stores"; exit 77; }

# A store of the reader's own, with records enough that half of it loses some.
good=$dir/good.sqlite3
printf 'quit\n' | "$tanzaku" --headless --registry "$good" --script - > /dev/null
sqlite3 "$good" "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)
  INSERT INTO vals SELECT 'HKEY_CURRENT_USER\\Software\\Mikazuki\\Tanzaku', '/book' || i, 3,
  randomblob(188) FROM n;"

make_store() {  # kind file
  case $1 in
    random) head -c 4096 /dev/urandom > "$2" ;;
    cut-in-half) head -c $(( $(stat -c %s "$good") / 2 )) "$good" > "$2" ;;
    view-for-table)
      cp "$good" "$2"
      sqlite3 "$2" "ALTER TABLE vals RENAME TO old_vals; CREATE VIEW vals AS SELECT * FROM old_vals;" ;;
    newer-schema) cp "$good" "$2"; sqlite3 "$2" "PRAGMA user_version = 2;" ;;
  esac
}

for kind in random cut-in-half view-for-table newer-schema; do
  store=$dir/$kind/registry.sqlite3
  mkdir "$dir/$kind"
  make_store "$kind" "$store"
  before=$(sha256sum < "$store")

  printf 'bar\nmessages\nquit\n' |
    "$tanzaku" --headless --registry "$store" --script - "$sample" > "$dir/out" 2> "$dir/err"

  [ "$(sha256sum < "$store")" = "$before" ] || { echo "$kind: the store was changed"; exit 1; }
  [ "$(wc -l < "$dir/err")" -eq 1 ] && grep -q "registry.sqlite3" "$dir/err" ||
    { echo "$kind: expected one line on stderr naming the file:"; cat "$dir/err"; exit 1; }
  [ "$(grep -c "$store cannot be used.*default settings" "$dir/out")" -eq 1 ] ||
    { echo "$kind: the window was not told once:"; cat "$dir/out"; exit 1; }
  grep -q '^position: 1 / ' "$dir/out" ||
    { echo "$kind: the book was not shown:"; cat "$dir/out"; exit 1; }
  ls "$dir/$kind" | grep -q -- '-wal\|-shm' && { echo "$kind: side files were left"; exit 1; }
done
echo "ok"
