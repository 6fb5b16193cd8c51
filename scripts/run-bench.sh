#!/usr/bin/env bash
# `make bench`: every benchmark program in the build, one report each, then one table of every
# figure that has a goal, the goal beside it, and whether it is met.
set -euo pipefail
build=$1
goals=$(mktemp)
trap 'rm -f "$goals"' EXIT
export TANZAKU_BENCH_GOALS=$goals
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
done

echo
echo "== goals"
awk -F '\t' '
  { for (i = 1; i <= 4; ++i) { cell[NR, i] = $i; if (length($i) > width[i]) width[i] = length($i) } }
  $4 == "met" { ++met } $4 == "NOT MET" { ++missed } $4 == "skipped" { ++skipped }
  END {
    split("figure value goal met", head, " ")
    for (i = 1; i <= 4; ++i) if (length(head[i]) > width[i]) width[i] = length(head[i])
    format = "%-" width[1] "s  %" width[2] "s  %-" width[3] "s  %s\n"
    printf format, head[1], head[2], head[3], head[4]
    for (r = 1; r <= NR; ++r) printf format, cell[r, 1], cell[r, 2], cell[r, 3], cell[r, 4]
    printf "\n%d goals met, %d not met, %d skipped\n", met, missed, skipped
  }' "$goals"
