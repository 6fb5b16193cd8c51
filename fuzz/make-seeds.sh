#!/usr/bin/env bash
# Writes the fuzz seeds into OUT: the sample and small slices of the corpus books (read where
# they lie, never kept in the repository), the hand-made seeds beside this script, a store
# the program itself wrote and a few settings records.
set -eu  # no pipefail: head ends the slices early on purpose
out=$1 source=$2 corpus=$3 tanzaku=$4
here=$(dirname "$0")
rm -rf "$out"
for t in load layout page record store dialog script image; do mkdir -p "$out/$t"; done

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

# Pictures, each behind the byte that picks the decoder's cap: the usual one, and 16 pixels,
# which the larger seeds pass.
for f in "$here"/seeds/image/*; do
  name=$(basename "$f")
  { printf '\0'; cat "$f"; } >"$out/image/$name"
  { printf '\1'; cat "$f"; } >"$out/image/$name-capped"
done

# A store as the program leaves it after reading the sample.
store=$(mktemp -d)
XDG_RUNTIME_DIR=$store "$tanzaku" --headless --registry "$store/registry.sqlite3" \
  --script - "$source/samples/tsuki-no-michi.txt" <<<"quit" >/dev/null 2>&1 || true
[ -f "$store/registry.sqlite3" ] && cp "$store/registry.sqlite3" "$out/store/written-by-the-reader"
rm -rf "$store"
printf 'SQLite format 3\0' >"$out/store/header-only"

# Records, binary, for each of the record target's books (short, long read on, long left early):
# the default settings with no face name, and an old-form one (place words -1) whose display
# line is INT_MAX.
word() {
  local b
  for b in 0 8 16 24; do printf "\\x$(printf %02x $((($1 >> b) & 255)))"; done
}
record() {  # PLAN TOPLINE PLACE
  printf '\3'  # binary
  printf "\\x$(printf %02x "$1")"
  for w in 14 8 8 1 1 "$2" 3 1 0 0 0; do word "$w"; done
  word "$3"
  word "$3"
  head -c 136 /dev/zero
}
for plan in 0 1 2; do
  record "$plan" 3 0 >"$out/record/defaults-$plan"
  record "$plan" 2147483647 -1 >"$out/record/old-form-at-int-max-$plan"
done
touch "$out/.made"
