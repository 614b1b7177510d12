#!/usr/bin/env bash
# The demos in GNU Octave: installs what is missing, builds everything
# (scripts/build.sh), then runs headless on the built modules the edge demo
# (octave/demo/edge_demo.m: prints the picks and the cost) and the fitting
# example (examples/fitcontour.m: fits a contour to a blob, prints each
# iteration), and says where their pictures were written.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
modules="$root/build/octave/modules"
# No display needed. Octave writes its command history at exit even with
# --no-history and complains when its folder does not exist: send it nowhere.
env -u DISPLAY OCTAVE_HISTFILE=/dev/null \
  octave-cli --no-gui --no-window-system --norc --no-history --quiet --eval \
  "addpath('$modules', '$modules/examples', '$root/octave/demo');
   edge_demo('$root/build/octave/edge-demo.png');
   fitcontour('$root/build/octave/fitcontour.png');"
