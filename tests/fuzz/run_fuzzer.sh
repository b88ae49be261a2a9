#!/bin/sh
# Runs one fuzz target for a few seconds on its seed corpus; what it finds goes to a scratch
# corpus, a crashing input to ARTIFACTS. Usage: run_fuzzer.sh FUZZER SEEDS ARTIFACTS SECONDS
set -e
fuzzer=$1 seeds=$2 artifacts=$3 seconds=$4
mkdir -p "$artifacts"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
"$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 \
  -artifact_prefix="$artifacts/" "$corpus" "$seeds"
