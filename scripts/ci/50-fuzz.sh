#!/usr/bin/env bash
# CI: every fuzz target for a minute on a core of its own (as many at a time
# as the machine has cores, so a target's minute is a full one), each on a
# scratch copy of its kept seeds (fuzz/corpus/<target>): the seeds replay
# first, then libFuzzer mutates them. Any crash or broken check fails the run;
# its input is left in build-fuzz/artifacts/<target>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/scripts/install-deps.sh"
exec "$root/scripts/fuzz.sh" -t 60 -p "$(nproc)" --kept
