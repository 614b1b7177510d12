# Sourced by the install and archive checks.
shipped_source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# shipped_files <suffix> <module>...: every file a user gets in the edgekit/
# folder, one a line, sorted: each module and its help file, the plain
# functions of matlab/, the examples of examples/, then the folder's own
# files, and the self-check the build writes. A file the folder gains is added
# here, once.
shipped_files() {
  local suffix=$1 module
  shift
  (for module in "$@"; do
     echo "edgekit/$module$suffix"
     echo "edgekit/$module.m"
   done
   for file in "$shipped_source"/matlab/*.m; do echo "edgekit/${file##*/}"; done
   for file in "$shipped_source"/examples/*.m; do echo "edgekit/examples/${file##*/}"; done
   printf '%s\n' edgekit/Contents.m edgekit/README.md edgekit/LICENSE \
     edgekit/resources/functionSignatures.json
   [ -f "$shipped_source/selfcheck/edgekitcheck.m.in" ] && echo edgekit/edgekitcheck.m) | sort
}
