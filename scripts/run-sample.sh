#!/usr/bin/env bash
# `make run`: the reader on the sample book.
set -euo pipefail
build=$1 sample=$2
exec "$build/tanzaku" "$sample"
