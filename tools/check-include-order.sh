#!/usr/bin/env bash
# Fails when a folder of the program includes a folder above it. The folders, lowest first:
# the platform knows nothing of the reader; each reader folder uses only those below it; the
# hosts and main.cpp sit on top.
#   usage: check-include-order.sh SRC_DIR
set -u
src=${1:?usage: check-include-order.sh SRC_DIR}
order="platform resources document layout dialogs render views app host"

# Every include of the tree in one grep, judged in one awk: a process a line took half a minute.
find "$src" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) -print0 | sort -z |
  xargs -0 -r grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' |
  awk -v src="$src/" -v order="$order" '
    BEGIN { n = split(order, names, " "); for (i = 1; i <= n; ++i) rank[names[i]] = i; status = 0 }
    {
      # FILE:LINE:#include "folder/..."
      file = $0; sub(/:[0-9]+:.*/, "", file)
      rest = substr($0, length(file) + 2)
      number = rest; sub(/:.*/, "", number)
      rel = substr(file, length(src) + 1)
      folder = rel; sub(/\/.*/, "", folder)
      if (index(rel, "/") == 0) folder = "host"  # main.cpp picks a host: it may use everything
      if (!(folder in rank)) next
      target = rest; sub(/^[^"]*"/, "", target); sub(/\/.*/, "", target)
      if (!(target in rank)) next
      if (rank[target] > rank[folder]) {
        printf "%s:%s: %s/ includes %s/, which sits above it\n", rel, number, folder, target > "/dev/stderr"
        status = 1
      }
    }
    END { exit status }'
