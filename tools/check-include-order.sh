#!/usr/bin/env bash
# Fails when a folder of the program includes a folder above it. The folders, lowest first:
# the platform knows nothing of the reader; each reader folder uses only those below it; the
# hosts and main.cpp sit on top.
#   usage: check-include-order.sh SRC_DIR
set -u
src=${1:?usage: check-include-order.sh SRC_DIR}
order=(platform resources document layout render views app host)

rank() {
  local i
  for i in "${!order[@]}"; do
    [[ ${order[$i]} == "$1" ]] && { echo "$i"; return; }
  done
  echo -1
}

status=0
while IFS= read -r file; do
  rel=${file#"$src"/}
  folder=${rel%%/*}
  [[ $rel == */* ]] || folder=host  # main.cpp picks a host: it may use everything
  own=$(rank "$folder")
  [[ $own -ge 0 ]] || continue
  while IFS= read -r line; do
    number=${line%%:*}
    target=$(sed -E 's/^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"/]+)\/.*/\1/' <<<"$line")
    [[ $target == "$line" ]] && continue
    theirs=$(rank "$target")
    [[ $theirs -ge 0 ]] || continue
    if ((theirs > own)); then
      echo "$rel:$number: $folder/ includes $target/, which sits above it" >&2
      status=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) | sort)
exit $status
