#!/usr/bin/env bash
# Runs every fuzz target of BUILD_DIR for SECONDS each, one after another. The inputs each one
# grows stay in FINDINGS/TARGET/corpus and what fails in FINDINGS/TARGET/ as crash-*, leak-*
# or timeout-* files; replay one with `BUILD_DIR/fuzz/fuzz_TARGET FILE`.
set -euo pipefail
build=$1 seconds=$2 findings=$3
mkdir -p "$findings"
findings=$(cd "$findings" && pwd)
status=0
for binary in "$build"/fuzz/fuzz_*; do
  name=${binary##*/fuzz_}
  dir=$findings/$name
  mkdir -p "$dir/corpus"
  echo "== $name: $seconds s"
  # Inside its own folder: whatever a script writes there stays out of the source tree. An
  # input running 20 s is a hang (as in the seed runs of fuzz/CMakeLists.txt); should libFuzzer
  # itself be stuck, the run is ended a minute past its time.
  (cd "$dir" && timeout --kill-after=10 $((seconds + 60)) "$OLDPWD/$binary" \
     -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
     -artifact_prefix="$dir/" corpus "$OLDPWD/$build/fuzz/seeds/$name" \
     >"$dir/log.txt" 2>&1) || { status=1; echo "   found a fault: see $dir/log.txt"; }
  grep -E "^stat::number_of_executed_units" "$dir/log.txt" || true
done
exit $status
