#!/usr/bin/env bash
# Runs both benchmark programs once, one core, and renders the tables and the
# chart of docs/performance.md:
#
#   bench/run.sh [BUILD_DIR] [CORE]
#
# BUILD_DIR defaults to build-bench (configured with the bench preset and
# built here when missing);
# CORE is the processor the runs are pinned to (default 2). The tables give
# each case's kernels against the gather floor (ours ÷ floor). Results land in
# BUILD_DIR/bench-results/: kernels.json, octave.csv, tables.md and
# performance.png. Set PYTHON to a python3 that has matplotlib for the chart.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
core=${2:-2}
python=${PYTHON:-python3}
out=$build/bench-results
mkdir -p "$out"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" --preset bench -B "$build"
fi
cmake --build "$build" --target edgekit_bench bench_octave_modules octave_modules

# Repetitions give the medians; each case's systems run next to each other,
# each after a warm-up, so that the first of a case does not pay for its
# fresh data.
taskset -c "$core" "$build/bench/edgekit_bench" \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.3 --benchmark_min_warmup_time=0.05 \
  --benchmark_out="$out/kernels.json" --benchmark_out_format=json

taskset -c "$core" octave-cli --no-window-system "$root/bench/octave/bench_modules.m" \
  "$build/octave/modules" "$build/bench/octave" "$out/octave.csv" | tee "$out/octave.txt"

"$python" "$root/bench/report.py" "$out/kernels.json" "$out/octave.csv" \
  --png "$out/performance.png" | tee "$out/tables.md"
echo "Tables: $out/tables.md; chart: $out/performance.png"
