#!/usr/bin/env bash
# The framework's messages are Japanese in a Japanese session and English otherwise.
set -euo pipefail
tanzaku=$1 sample=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir
script='command docsettings
dialog ok 1005=4
dialog ok 1005=3
messages
'
check() {
  local expected=$1
  shift
  printf '%s' "$script" | env "$@" "$tanzaku" --headless --registry "$dir/$RANDOM.sqlite3" --script - "$sample" \
    > "$dir/out" 2> "$dir/err"
  grep -qxF "$expected" "$dir/out" || { echo "$* wanted '$expected':"; cat "$dir/out" "$dir/err"; exit 1; }
}
check $'Tanzaku\t0 から 3 までの整数を入力してください。' LC_ALL= LC_MESSAGES= LANG=ja_JP.UTF-8
check $'Tanzaku\tPlease enter an integer between 0 and 3.' LC_ALL=C LANG=ja_JP.UTF-8
check $'Tanzaku\tPlease enter an integer between 0 and 3.' LC_ALL= LC_MESSAGES= LANG=C.UTF-8

env LC_ALL=ja_JP.UTF-8 "$tanzaku" --headless --registry "$dir/r.sqlite3" "$dir/missing.txt" \
  > /dev/null 2> "$dir/err" || true
grep -qx 'Tanzaku: ドキュメントを開けませんでした。' "$dir/err" || { echo "open failure:"; cat "$dir/err"; exit 1; }
echo "ok"
