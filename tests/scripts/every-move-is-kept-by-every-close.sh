#!/usr/bin/env bash
# A move made just before the reader closes, within the second that the idle save waits, is the
# place the next start shows, whichever move (a bookmark gone to among them) and whichever way
# of closing.
set -euo pipefail
tanzaku=$1 sample=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir
# An Aozora book: a heading for the contents and a word for find, far from its start.
book=$dir/book.txt
{
  printf '題\n著者\n\n'
  for i in $(seq 1 200); do
    case $i in
      120) printf '第二［＃「第二」は中見出し］\n' ;;
      150) printf '終点の行です。\n' ;;
      *) printf 'これは%d行めです。\n' "$i" ;;
    esac
  done
  printf '\n底本：「見本」\n入力：誰か\n'
} > "$book"

moves=(
  'command jump\ndialog ok 1005=40'
  'command find\ndialog ok 1004=終点'
  'command contents\ndialog ok'
  'key PageDown'
  'tap 10 100'
  'key PageDown\nkey PageDown\nbookmark add\ncommand firstline\nbookmark go 1'
)
closes=('quit' 'key Escape' 'command exit' 'key Q ctrl' '')

run() { printf "$1" | "$tanzaku" --headless --registry "$2" --script - "$book"; }

failed=0 n=0
start=$(run 'bar\nquit\n' "$dir/untouched" | grep '^position')
for move in "${moves[@]}"; do
  # Where the move leads, seen before any close.
  expected=$(run "$move\nbar\nquit\n" "$dir/reference-$n" | grep '^position' | tail -1)
  [ "$expected" != "$start" ] ||
    { echo "the move '$move' does not move: the test book needs changing"; exit 1; }
  for close in "${closes[@]}"; do
    n=$((n + 1))
    run "$move\n${close:+$close\n}" "$dir/store-$n" > /dev/null
    got=$(run 'bar\nquit\n' "$dir/store-$n" | grep '^position')
    [ "$got" = "$expected" ] ||
      { echo "'$move' then '${close:-the end of the script}': expected $expected, got $got"; failed=1; }
  done
done
[ "$failed" -eq 0 ] && echo "ok"
