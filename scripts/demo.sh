#!/usr/bin/env bash
# The edge demo in GNU Octave: installs what is missing, builds everything
# (scripts/build.sh), then runs octave/demo/edge_demo.m headless on the built
# modules. Prints the picks and the cost, and where the figure was written.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
png="$root/build/octave/edge-demo.png"
# No display needed. Octave writes its command history at exit even with
# --no-history and complains when its folder does not exist: send it nowhere.
env -u DISPLAY OCTAVE_HISTFILE=/dev/null \
  octave-cli --no-gui --no-window-system --norc --no-history --quiet --eval \
  "addpath('$root/build/octave/modules', '$root/octave/demo'); edge_demo('$png');"
