#!/usr/bin/env bash
# `make bench`: every benchmark program in the build, one table each.
set -euo pipefail
build=$1
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
done
