#!/usr/bin/env bash
# CI: every fuzz target for about a minute, all at the same time, each on a
# scratch copy of its kept seeds (fuzz/corpus/<target>): the seeds replay
# first, then libFuzzer mutates them. Any crash or broken check fails the run;
# its input is left in build-fuzz/artifacts/<target>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/scripts/install-deps.sh"
exec "$root/scripts/fuzz.sh" -t 60 -p 0 --kept
