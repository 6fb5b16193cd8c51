#!/usr/bin/env bash
# A second copy on the same settings store hands the file on its command line to the running
# one and ends at once, without writing the store; the running copy shows that file. A path
# that is no regular file (missing, a folder, a FIFO) is refused and the page stays as it was.
set -euo pipefail
tanzaku=$1 sample=$2
dir=$(mktemp -d)
trap 'exec 3>&- 2>/dev/null || true; rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkfifo "$dir/script"

"$tanzaku" --headless --registry "$dir/registry.sqlite3" --script "$dir/script" "$sample" \
  > "$dir/out1" 2> "$dir/err1" &
first=$!
exec 3> "$dir/script"
echo bar >&3
# The running copy listens once its socket is there.
for _ in $(seq 200); do compgen -G "$XDG_RUNTIME_DIR/*.sock" > /dev/null && break; sleep 0.05; done

second() {
  "$tanzaku" --headless --registry "$dir/registry.sqlite3" "$@" > "$dir/out2" 2> "$dir/err2"
  [ ! -s "$dir/out2" ] || { echo "the second copy ran:"; cat "$dir/out2"; exit 1; }
}
# The second copy has sent its request when it ends; the running copy, waiting for its next
# script line, takes it at once, so each `bar` shows the page the latest request left.
settle() { echo bar >&3; }

mkdir "$dir/folder"
mkfifo "$dir/fifo"
for bad in "$dir/missing.txt" "$dir/folder" "$dir/fifo"; do
  second "$bad"
  settle
done
mkdir "$dir/other folder"
# Plain text: its window title is the file's, where the sample shows its own book title.
printf 'other\n' > "$dir/other folder/other book.txt"
# A relative path means the second copy's working folder, not the first's.
(cd "$dir/other folder" && second "other book.txt")
settle
second  # no file: only comes forward
printf 'bar\nquit\n' >&3
exec 3>&-
wait $first
grep '^title: ' "$dir/out1" | sed 's/^title: //; s/ .*//' > "$dir/titles"
printf '%s\n' 月の道　夕暮　短冊 月の道　夕暮　短冊 月の道　夕暮　短冊 月の道　夕暮　短冊 other other > "$dir/expected"
diff "$dir/expected" "$dir/titles" ||
  { echo "refused paths must leave the page, the file must be shown:"; cat "$dir/out1"; exit 1; }
[ "$(grep -c 'another copy asked for the window (brought forward)' "$dir/err1")" -eq 2 ] ||
  { echo "the first copy was not asked exactly twice:"; cat "$dir/err1"; exit 1; }
echo "ok"
