# Sourced by the binary checks.

# check_each_module <module-dir> <suffix> <module>...: calls check_module
# <module> <file> for each module's file, which leaves what is wrong in
# `problems` (each phrase ending in ";") and what it found in `summary`;
# prints FAIL or PASS for each, and fails if any failed or is missing.
check_each_module() {
  local dir=$1 suffix=$2 status=0 module file
  shift 2
  for module in "$@"; do
    file="$dir/$module$suffix"
    if [ ! -f "$file" ]; then
      echo "FAIL $module: $file is missing"
      status=1
      continue
    fi
    problems=""
    summary=""
    check_module "$module" "$file"
    if [ -n "$problems" ]; then
      echo "FAIL $module:$problems"
      status=1
    else
      echo "PASS $module: $summary"
    fi
  done
  return $status
}

# The fused multiply-add instructions of an architecture, as a pattern over
# objdump's disassembly (llvm's or GNU's):
#   x86: vfmadd..., vfmsub..., vfnmadd..., vfnmsub... (FMA3 and FMA4);
#   arm64: the scalar fmadd, fmsub, fnmadd, fnmsub, the vector fmla, fmls,
#   and SVE's fmad, fmsb, fnmad, fnmsb.
fma_pattern() {
  case $1 in
    x86 | x86_64) echo '\svf(n)?m(add|sub)' ;;
    arm64 | aarch64) echo '\s(fn?m(add|sub|ad|sb)|fml[as])\s' ;;
    *) echo "fma_pattern: unknown architecture $1" >&2; return 1 ;;
  esac
}

# fma_count <objdump> <arch> <file>: how many of them the file holds.
fma_count() {
  local pattern
  pattern=$(fma_pattern "$2") || return 1
  "$1" -d --no-show-raw-insn "$3" | grep -Ec "$pattern"
}
