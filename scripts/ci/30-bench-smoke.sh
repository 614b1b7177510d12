#!/usr/bin/env bash
# CI: the benchmarks build and every case runs once, briefly, so that they
# cannot rot. Nothing here is timed or compared: figures come from
# bench/run.sh on a quiet machine (docs/performance.md).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build-bench-smoke
cmake -S "$root" --preset bench -B "$build"
cmake --build "$build" --target edgekit_bench bench_octave_modules octave_modules

# One iteration of every case, the 10^7-point ones included.
"$build/bench/edgekit_bench" --benchmark_min_time=0 --benchmark_repetitions=1 \
  --benchmark_format=console >"$build/bench-smoke.txt"
# A case whose path this processor lacks ends with that reason: skipped, not
# run. Any other error fails the step.
report=$build/bench-smoke.txt
unavailable="ERROR OCCURRED: 'path not available on this processor'"
cases=$(grep -c '/real_time' "$report" || true)
skipped=$(grep '/real_time' "$report" | grep -cF "$unavailable" || true)
failed=$(grep '/real_time' "$report" | grep 'ERROR OCCURRED' | grep -vF "$unavailable" || true)
echo "benchmark cases run: $((cases - skipped - $(grep -c . <<<"$failed" || true)))," \
  "skipped (path not available on this processor): $skipped"
if [ -n "$failed" ]; then
  echo "benchmark cases that failed:"
  echo "$failed"
  exit 1
fi

# The Octave script, one round, into a scratch CSV.
EDGEKIT_BENCH_ROUNDS=1 octave-cli --no-window-system "$root/bench/octave/bench_modules.m" \
  "$build/octave/modules" "$build/bench/octave" "$build/octave-smoke.csv" >/dev/null
echo "octave benchmark rows: $(($(wc -l <"$build/octave-smoke.csv") - 1))"
