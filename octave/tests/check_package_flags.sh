#!/usr/bin/env bash
# Builds the Octave package's sources with each set of compiler flags below in
# CXXFLAGS, as a user's environment gives them to make or pkg install, and
# checks each build in an Octave of its own (a module that turns on
# flush-to-zero as it loads changes the whole process): the module suites and
# the modules' own tests, subnormal numbers, edgekitcheck, and the precision
# dump, which must be the test host's byte for byte (check_flag_build.m).
#   check_package_flags.sh <archive> <work-dir> <precision-calls.bin> <test-host-dump>
#                          <octave-cli and its options>...
# The suites read contract_calls.m and EDGEKIT_MODULES as in the suite's own
# tests; the caller puts them on OCTAVE_PATH and in the environment.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
archive=$1 work=$2 calls=$3 host_dump=$4
shift 4
octave=("$@")

flag_sets=(
  "-O2 -ffast-math"
  "-Ofast"
  "-O3 -march=native -ffast-math"
  "-O2 -ffinite-math-only"
  "-O3 -fassociative-math -fno-signed-zeros -fno-trapping-math"
  "-O2 -freciprocal-math"
  "-O2 -funsafe-math-optimizations"
  "-O2 -march=native -ffp-contract=fast"
)

# One build and its checks; its verdict in <dir>/verdict, its output in
# <dir>/log.
check_build() {
  local flags=$1 dir=$2 src
  rm -rf "$dir"
  mkdir -p "$dir"
  if ! tar -xzf "$archive" -C "$dir"; then
    echo "cannot unpack $archive" >"$dir/verdict"
    return
  fi
  src=$(echo "$dir"/*/src)
  if ! CXXFLAGS="$flags" make -C "$src" >"$dir/log" 2>&1; then
    echo "the package does not build" >"$dir/verdict"
    return
  fi
  # Beside the modules, as a user's folder has them: the help files, which
  # carry each module's tests, and edgekitcheck.
  cp "$src"/help/*.m "$src"/../inst/edgekitcheck.m "$src"/
  if ! "${octave[@]}" --eval "check_flag_build ('$src', '$calls', '$dir/precision.txt')" \
    >>"$dir/log" 2>&1; then
    echo "the checks failed" >"$dir/verdict"
    return
  fi
  if ! cmp -s "$host_dump" "$dir/precision.txt"; then
    echo "the precision dump differs from the test host's:" \
      "$(cmp "$host_dump" "$dir/precision.txt" 2>&1 | head -1)" >"$dir/verdict"
    return
  fi
  echo ok >"$dir/verdict"
}

# A few builds at a time: each make compiles one file after another.
export OCTAVE_PATH="$here${OCTAVE_PATH:+:$OCTAVE_PATH}"
running=0
for k in "${!flag_sets[@]}"; do
  if [ "$running" -ge 4 ]; then
    wait -n
    running=$((running - 1))
  fi
  check_build "${flag_sets[$k]}" "$work/build$k" &
  running=$((running + 1))
done
wait

failed=0
for k in "${!flag_sets[@]}"; do
  verdict=$(cat "$work/build$k/verdict" 2>/dev/null || echo "no verdict")
  if [ "$verdict" = ok ]; then
    echo "PASS CXXFLAGS=\"${flag_sets[$k]}\": suites, subnormals, edgekitcheck and precision dump"
  else
    echo "--- CXXFLAGS=\"${flag_sets[$k]}\" ($work/build$k/log):"
    tail -n 40 "$work/build$k/log" 2>/dev/null
    echo "FAIL CXXFLAGS=\"${flag_sets[$k]}\": $verdict"
    failed=$((failed + 1))
  fi
done
echo "package builds with users' flags: $failed of ${#flag_sets[@]} failed"
[ "$failed" -eq 0 ]
