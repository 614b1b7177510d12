#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ (the fuzz preset: clang, ASan +
# UBSan) and runs them. By default each target runs for 10 minutes, one after
# the other, on a working corpus in build-fuzz/corpus/<target> that starts
# from the kept seeds in fuzz/corpus/<target> and grows from run to run.
#
#   scripts/fuzz.sh [-t SECONDS] [-j JOBS] [-p PARALLEL] [--kept] [--merge] [TARGET...]
#   scripts/fuzz.sh --coverage [--kept] [TARGET...]
#
#   -t SECONDS   time per target (default 600)
#   -j JOBS      libFuzzer processes per target (-fork; default 1)
#   -p PARALLEL  targets run at the same time (default 1; 0: all of them)
#   --kept       fuzz a scratch copy of the kept seeds only (what CI does)
#   --merge      afterwards, add to fuzz/corpus/<target> the inputs of the run
#                that reach code the kept seeds do not
#   --coverage   no fuzzing: replay the corpus in an llvm-cov build
#                (build-fuzz/coverage) and report the lines, branches and
#                regions of core/ and mex/ that it reaches
#   TARGET       a fuzz target: fuzz_<kernel> or fuzz_<module>_module (default:
#                all, as listed in build-fuzz/fuzz/targets.txt)
#
# A crash leaves its input in build-fuzz/artifacts/<target>/ and fails the
# script; replay it with build-fuzz/fuzz/<target> <file> (add
# EDGEKIT_FUZZ_DESCRIBE=1 for a module target to print the call). Logs are in
# build-fuzz/logs/<target>.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz" # the fuzz preset's folder

seconds=600
jobs=1
parallel=1
kept=0
merge=0
coverage=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    -t) seconds=$2; shift 2 ;;
    -j) jobs=$2; shift 2 ;;
    -p) parallel=$2; shift 2 ;;
    --kept) kept=1; shift ;;
    --merge) merge=1; shift ;;
    --coverage) coverage=1; shift ;;
    -h|--help) sed -n "2,25p" "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
# No target named: every one the configured build has.
default_targets() {
  if [ ${#targets[@]} -eq 0 ]; then
    mapfile -t targets <"$1/fuzz/targets.txt"
  fi
}

corpus_of() {
  if [ "$kept" -eq 1 ]; then
    echo "$build/kept-corpus/$1"
  else
    echo "$build/corpus/$1"
  fi
}

if [ "$coverage" -eq 1 ]; then
  covbuild="$build/coverage" # the fuzz-coverage preset's folder
  cmake -S "$root" --preset fuzz-coverage >/dev/null
  default_targets "$covbuild"
  cmake --build "$covbuild" --parallel --target "${targets[@]}"
  for target in "${targets[@]}"; do
    corpus=$(corpus_of "$target")
    [ -d "$corpus" ] || corpus="$root/fuzz/corpus/$target"
    profiles="$covbuild/profiles/$target"
    rm -rf "$profiles"
    mkdir -p "$profiles"
    # %m: one file per instrumented binary, the dlopen'ed module included.
    LLVM_PROFILE_FILE="$profiles/%m.profraw" "$covbuild/fuzz/$target" -runs=0 "$corpus" \
      >/dev/null 2>&1
    llvm-profdata merge -sparse "$profiles"/*.profraw -o "$profiles/merged.profdata"
    objects=()
    case "$target" in
      fuzz_*_module) module=${target#fuzz_}; module=${module%_module}
                     objects=(-object "$(ls "$covbuild"/modules/"$module".mex*)") ;;
    esac
    echo "== $target: $(ls "$corpus" | wc -l) inputs from $corpus"
    llvm-cov report "$covbuild/fuzz/$target" "${objects[@]}" \
      -instr-profile="$profiles/merged.profdata" "$root/core" "$root/mex"
  done
  exit 0
fi

cmake -S "$root" --preset fuzz >/dev/null
default_targets "$build"
[ "$parallel" -gt 0 ] || parallel=${#targets[@]}
cmake --build "$build" --parallel --target "${targets[@]}"

# The budget each target gets: its seconds, and the share of a core each of
# its processes has while the others run beside it.
cores=$(nproc)
at_once=$((parallel < ${#targets[@]} ? parallel : ${#targets[@]}))
share=$(awk -v c="$cores" -v n="$((at_once * jobs))" 'BEGIN { s = c / n; printf "%.2g", s < 1 ? s : 1 }')
echo "fuzzing ${#targets[@]} targets, $at_once at a time on $cores cores: each for $seconds s," \
  "$jobs process(es) on about $share of a core each"

export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if command -v llvm-symbolizer >/dev/null; then
  export ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer)
fi
mkdir -p "$build/logs"

run_target() {
  local target=$1 corpus
  local seeds="$root/fuzz/corpus/$target"
  local artifacts="$build/artifacts/$target"
  corpus=$(corpus_of "$target")
  [ "$kept" -eq 1 ] && rm -rf "$corpus"
  mkdir -p "$corpus" "$artifacts"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  local mode=()
  [ "$jobs" -gt 1 ] && mode=(-fork="$jobs" -ignore_crashes=0)
  local status=0
  "$build/fuzz/$target" "${mode[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" \
    >"$build/logs/$target.log" 2>&1 || status=$?
  echo "$status" >"$build/logs/$target.status"
}

# The figures of a finished run: executions, time, coverage.
summarize() {
  local target=$1 log="$build/logs/$1.log"
  local last done
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  done=$(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -1 || true)
  echo "$target: ${done:+${done#Done }s; }${last:-no progress line}"
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" |
    sed 's/^/    /' || true
}

for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
    wait -n || true
  done
  rm -f "$build/logs/$target.status"
  run_target "$target" &
done
wait

failed=()
for target in "${targets[@]}"; do
  if [ "$(cat "$build/logs/$target.status" 2>/dev/null)" != 0 ]; then
    failed+=("$target")
  fi
done

for target in "${targets[@]}"; do
  summarize "$target"
done

if [ "$merge" -eq 1 ] && [ ${#failed[@]} -eq 0 ]; then
  for target in "${targets[@]}"; do
    seeds="$root/fuzz/corpus/$target"
    mkdir -p "$seeds"
    corpus=$(corpus_of "$target")
    # Edge coverage only, so that the kept seeds stay few.
    "$build/fuzz/$target" -merge=1 -use_counters=0 -max_len=4096 "$seeds" "$corpus" \
      >>"$build/logs/$target.log" 2>&1
    echo "$target: $(ls "$seeds" | wc -l) kept seeds"
  done
fi

if [ ${#failed[@]} -gt 0 ]; then
  for target in "${failed[@]}"; do
    echo "== $target failed; the end of build-fuzz/logs/$target.log:" >&2
    grep -E 'FUZZ FAILURE|ERROR: |SUMMARY|runtime error|Test unit written' \
      "$build/logs/$target.log" | head -20 >&2 || tail -n 5 "$build/logs/$target.log" >&2
  done
  exit 1
fi
