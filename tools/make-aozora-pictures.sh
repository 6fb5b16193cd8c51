#!/usr/bin/env bash
# Makes the README's pictures of what 青空文庫（注記） draws: corpus pages in vertical writing at
# 480 x 640 with the first-run sizes, in the direct, the anti-aliased and the smooth view, and
# pages in 青空文庫テキスト beside the same pages in 青空文庫（注記） in the smooth view, each page
# found by a phrase on it (or the book's first page).
#   usage: make-aozora-pictures.sh BUILD_DIR CORPUS_DIR OUT_DIR
set -euo pipefail
build=$1 corpus=$2 out=$3

# name | book | the phrase the page starts with
pictures=(
  "emphasis|dostoevsky-tsumi-to-batsu.sjis.txt|観察によれば、善良らしい"
  "upright|poe-gunshu-no-hito.sjis.txt|Lucien ――二世紀"
  "kunoji|osatake-ooka-seidan.sjis.txt|偖又彼の駕籠舁"
  "splitnote|fukuzawa-kairekiben.sjis.txt|三百六十五日と六時"
)

runs=$(mktemp -d)
trap 'rm -rf "$runs"' EXIT
export XDG_RUNTIME_DIR=$runs

# A reader on a store of its own, so that every book opens with no place remembered.
reader() {
  mkdir -p "$runs/$1"
  "$build/tanzaku" --headless --size 480x640 --registry "$runs/$1/registry.sqlite3" --script -
}

shots() {  # the view's name as the files take it
  for picture in "${pictures[@]}"; do
    IFS='|' read -r name book phrase <<<"$picture"
    echo "open $corpus/$book"
    # 青空文庫（注記）, vertical, ruby shown, the body at 18.
    echo "command docsettings"
    echo "dialog ok page=0 1008=1 1009=0 1010=3 page=1 1000=18 1003=1"
    printf 'command find\ndialog ok 1004="%s"\nmessages\n' "$phrase"
    echo "shot $out/aozora-$name-$1.png"
  done
  echo quit
}

# A fresh store starts in the smooth view: the direct one is chosen first.
printf 'command appsettings\ndialog ok 1024=0\nmessages\nquit\n' | reader direct >/dev/null
shots direct | reader direct
# The view is chosen at start-up: switch anti-aliasing on, then start again on that store.
printf 'command appsettings\ndialog ok 1024=1\nmessages\nquit\n' | reader antialiased >/dev/null
shots antialiased | reader antialiased
printf 'command appsettings\ndialog ok 1024=2\nmessages\nquit\n' | reader smooth >/dev/null
shots smooth | reader smooth

# name | book | a phrase on the page, empty for the first page
pairs=(
  "heading|natsume-botchan.sjis.txt|"
  "indent|dostoevsky-tsumi-to-batsu.sjis.txt|まるまる一年、女房を可愛がった"
  "gaiji|izumi-onna-keizu.sjis.txt|今日はもうお菜"
  "pagebreak|dostoevsky-tsumi-to-batsu.sjis.txt|しかし、万事は好都合に済んだ"
)
for type in 2 3; do
  for picture in "${pairs[@]}"; do
    IFS='|' read -r name book phrase <<<"$picture"
    echo "open $corpus/$book"
    echo "command docsettings"
    echo "dialog ok page=0 1008=1 1009=0 1010=$type page=1 1000=18 1003=1"
    [ -n "$phrase" ] && printf 'command find\ndialog ok 1004="%s"\nmessages\n' "$phrase"
    echo "shot $out/aozora-$name-type$type.png"
  done
done | { cat; echo quit; } | reader smooth
ls "$out"/aozora-{emphasis,upright,kunoji,splitnote}-*.png "$out"/aozora-*-type[23].png
