#!/usr/bin/env bash
# Writes the fuzz seeds into OUT: the sample and small slices of the corpus books (read where
# they lie, never kept in the repository), the hand-made seeds beside this script, a store
# the program itself wrote and one settings record.
set -eu  # no pipefail: head ends the slices early on purpose
out=$1 source=$2 corpus=$3 tanzaku=$4
here=$(dirname "$0")
rm -rf "$out"
for t in load layout page record store dialog script; do mkdir -p "$out/$t"; done

texts=("$source"/samples/*.txt)
[ -d "$corpus" ] && texts+=("$corpus"/*.txt)
for f in "${texts[@]}"; do
  [ -f "$f" ] || continue
  name=$(basename "$f" .txt)
  for t in load layout page; do
    head -c 2048 "$f" >"$out/$t/$name-head"
    tail -c +40001 "$f" | head -c 1024 >"$out/$t/$name-middle"
  done
done

cp "$here"/seeds/dialog/* "$out/dialog/"
cp "$here"/seeds/script/* "$out/script/"

# A store as the program leaves it after reading the sample.
store=$(mktemp -d)
XDG_RUNTIME_DIR=$store "$tanzaku" --headless --registry "$store/registry.sqlite3" \
  --script - "$source/samples/tsuki-no-michi.txt" <<<"quit" >/dev/null 2>&1 || true
[ -f "$store/registry.sqlite3" ] && cp "$store/registry.sqlite3" "$out/store/written-by-the-reader"
rm -rf "$store"
printf 'SQLite format 3\0' >"$out/store/header-only"

# A record with the default settings: ten words, then no face name.
word() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\0\\0"; }
{
  printf '\3'  # binary
  for w in 14 8 8 1 1 3 3 1 0 0; do word "$w"; done
  head -c 148 /dev/zero
} >"$out/record/defaults"
touch "$out/.made"
