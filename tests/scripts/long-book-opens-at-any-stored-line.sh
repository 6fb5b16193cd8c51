#!/usr/bin/env bash
# A long book, whose first page is shown before the rest is laid out, opens within seconds
# whatever display line an old-form record (no place) holds: a line inside the book is its
# top line, one past the end or below zero the start; a page key then goes on from there.
set -euo pipefail
tanzaku=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir
store=$dir/registry.sqlite3
book=$dir/book.txt
for i in $(seq 1 3000); do printf 'これは%d行めです。\n' "$i"; done > "$book"
run() { printf "$1" | timeout 30 "$tanzaku" --headless --registry "$store" --script - "$book"; }
# The lines a page turn moves at the first-run sizes, which the record stored here keeps.
step=$(run 'key PageDown\nbar\nquit\n' | sed -n 's|^position: \([0-9]*\) / .*|\1|p')
step=$((step - 1))
where="key = 'HKEY_CURRENT_USER\\Software\\Mikazuki\\Tanzaku' AND name = '$book'"
# A 32-bit word as the record holds it: least significant byte first, in hex.
word() { local h; h=$(printf '%08X' $(($1 & 0xFFFFFFFF))); echo "${h:6:2}${h:4:2}${h:2:2}${h:0:2}"; }

failed=0
while read -r line top; do
  hex=$(sqlite3 "$store" "SELECT hex(data) FROM vals WHERE $where")
  [ ${#hex} -eq 376 ] || { echo "no record of 188 bytes was stored"; exit 1; }
  # Offset 20 the display line; 44 and 48, the place and its check, -1: the old form.
  hex=${hex:0:40}$(word "$line")${hex:48:40}$(word -1)$(word -1)${hex:104}
  sqlite3 "$store" "UPDATE vals SET data = X'$hex' WHERE $where"
  got=$(run 'bar\nkey PageDown\nbar\nquit\n' | grep '^position' | tr '\n' ' ') ||
    { echo "line $line: the reader did not end"; failed=1; continue; }
  want="position: $((top + 1)) / 3002 position: $((top + 1 + step)) / 3002 "
  [ "$got" = "$want" ] || { echo "line $line: expected '$want', got '$got'"; failed=1; }
done <<CASES
2147483647 0
2147483646 0
1073741824 0
3003 0
40 40
1999 1999
-1 0
-1073741824 0
-2147483648 0
CASES
[ "$failed" -eq 0 ] && echo "ok"
