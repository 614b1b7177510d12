#!/usr/bin/env bash
# The demos in GNU Octave, on the light road: installs what is missing of a
# compiler, CMake and Octave with its MEX headers and gnuplot
# (scripts/packages/build.txt and octave.txt), builds in build/ the Linux and
# Octave modules and the Octave package alone, without the cross builds and
# the tests, then runs headless on the built modules the edge demo
# (octave/demo/edge_demo.m: prints the picks and the cost), the fitting
# examples (examples/fitcontour.m: fits a contour to a blob, prints each
# iteration; examples/fitshapemodel.m: trains a shape model and fits it
# beside the unconstrained loop) and the modules' own demos, and says where
# the pictures were
# written. scripts/test.sh is the full road.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" build octave
# Any part whose tools are missing is left out, the cross builds too: the
# targets below need none of them. Named rather than left to the cache, which
# scripts/test.sh sets otherwise in the same folder.
cmake -S "$root" --preset default -DEDGEKIT_REQUIRE_ALL=OFF -DEDGEKIT_CROSS=OFF
cmake --build "$root/build" --target edgekit_modules octave_modules octave_package
out="$root/build/octave"
modules="$out/modules"
# No display needed. Octave writes its command history at exit even with
# --no-history and complains when its folder does not exist: send it nowhere.
env -u DISPLAY OCTAVE_HISTFILE=/dev/null \
  octave-cli --no-gui --no-window-system --norc --no-history --quiet --eval \
  "addpath('$modules', '$root/octave/demo');
   edge_demo('$out/edge-demo.png');
   fitcontour('$out/fitcontour.png');
   fitshapemodel('$out/fitshapemodel.png');
   demo profcost; close all; demo bisample; close all;"
package=$(cd "$root" && ls build/octave/edgekit-*.tar.gz)
cat <<DONE
Built: the Linux modules in build/modules/, the Octave modules in
build/octave/modules/ and the package $package.
Pictures: build/octave/edge-demo.png, build/octave/fitcontour.png,
build/octave/fitshapemodel.png.
To install the package, in Octave started in $root:
  pkg install -local $package
  pkg load edgekit
  edgekitcheck
DONE
