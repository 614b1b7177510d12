#!/usr/bin/env bash
# Runs a statically linked x86-64 Linux program on an emulated processor with
# AVX-512 (Bochs, whose interpreter implements EVEX; qemu's does not), so that
# the AVX-512 paths run on machines without it. Boots Debian's own kernel,
# decompressed beforehand (kernel_entry.s), from an ISO whose initramfs holds
# emulation_init.c as /init and the program; the program's output comes back
# on the serial port, and its exit status is ours.
#
#   tests/emulation/run-avx512.sh [--work DIR] [--timeout SECONDS] [--cpu MODEL]
#                                 [--memory MB] [--verbose] PROGRAM [ARGUMENT...]
#
# --work: folder for the kernel cache, images and logs (default
# build-emulation/ in the checkout). --timeout: limit for the whole run, boot
# included (default 900). --cpu: a Bochs model with AVX-512 (default
# corei7_skylake_x; Bochs 2.7's tigerlake stalls the kernel early in its
# boot). --memory: the machine's memory in MiB (default 512). --verbose: the
# kernel's messages too, and the whole console on standard output.
#
# Exit status: the program's (128 + the signal if a signal ended it); 124 when
# the time ran out; 125 when the emulation itself failed (the Bochs log and
# the console are kept in the work folder).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

work=$root/build-emulation
timeout=900
cpu=corei7_skylake_x
memory=512
kernel_log=quiet
while [ $# -gt 0 ]; do
  case $1 in
    --work) work=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    --cpu) cpu=$2; shift 2 ;;
    --memory) memory=$2; shift 2 ;;
    --verbose) kernel_log="loglevel=7"; shift ;;
    --) shift; break ;;
    -*) echo "run-avx512.sh: unknown option $1" >&2; exit 125 ;;
    *) break ;;
  esac
done
if [ $# -lt 1 ]; then
  sed -n '9,10p' "$0" >&2
  exit 125
fi
program=$1
shift

fail() {
  echo "run-avx512.sh: $*" >&2
  exit 125
}

# Each tool with the Debian package that brings it (scripts/packages/emulation.txt).
need() {
  local path=$1 package=$2
  if [ "${path#/}" != "$path" ]; then
    [ -e "$path" ] || fail "$path is missing: install the Debian package $package (scripts/install-deps.sh)"
  else
    command -v "$path" >/dev/null ||
      fail "$path is missing: install the Debian package $package (scripts/install-deps.sh)"
  fi
}
need bochs-bin bochs
need /usr/share/bochs/BIOS-bochs-latest bochsbios
need /usr/share/bochs/VGABIOS-lgpl-latest vgabios
need /usr/lib/ISOLINUX/isolinux.bin isolinux
need /usr/lib/syslinux/modules/bios/ldlinux.c32 syslinux-common
need genisoimage genisoimage
need cpio cpio
need gcc gcc
need readelf binutils
need objcopy binutils
need as binutils
need xz xz-utils
need apt-get apt
need dpkg-deb dpkg

[ -f "$program" ] || fail "no program $program"
if ! readelf -h "$program" 2>/dev/null | grep -q 'Machine:.*X86-64'; then
  fail "$program is not an x86-64 ELF program"
fi
if readelf -l "$program" | grep -q 'INTERP'; then
  fail "$program is dynamically linked; link it with -static (the machine has no libraries)"
fi

mkdir -p "$work"
work=$(cd "$work" && pwd)

# Debian's current kernel, unpacked from its package without installing it;
# only the image is taken.
kernel_dir=$work/kernel
kernel_version=$(apt-cache depends linux-image-amd64 2>/dev/null |
  sed -n 's/^ *Depends: linux-image-\(.*-amd64\)$/\1/p' | head -n 1)
if [ -z "$kernel_version" ]; then
  kernel_version=$(find "$kernel_dir" -name 'vmlinuz-*' -printf '%f\n' 2>/dev/null |
    sed 's/^vmlinuz-//' | sort -V | tail -n 1)
  [ -n "$kernel_version" ] ||
    fail "apt-cache knows no linux-image-amd64; run apt-get update first"
fi
kernel=$kernel_dir/vmlinuz-$kernel_version
if [ ! -f "$kernel" ]; then
  mkdir -p "$kernel_dir"
  download=$(mktemp -d "$kernel_dir/download.XXXXXX")
  (cd "$download" && timeout 600 apt-get download -q "linux-image-$kernel_version" >&2) ||
    fail "could not download linux-image-$kernel_version"
  dpkg-deb --fsys-tarfile "$download"/linux-image-"$kernel_version"_*.deb |
    tar -x -O "./boot/vmlinuz-$kernel_version" >"$download/vmlinuz"
  mv "$download/vmlinuz" "$kernel"
  rm -rf "$download"
fi

# The kernel's decompressor would spend minutes of emulation on xz: the
# kernel is decompressed here instead, and the boot image is the kernel's own
# real-mode setup followed by kernel_entry.s and the kernel's memory image
# (objcopy of the decompressed ELF, from its load address on), which
# kernel_entry.s moves into place and enters.
boot=$kernel_dir/boot-$kernel_version
if [ ! -f "$boot" ] || [ "$here/kernel_entry.s" -nt "$boot" ]; then
  header_field() { od -An -t "u$2" -j "$1" -N "$2" "$kernel" | tr -d ' '; }
  setup_sectors=$(header_field $((0x1f1)) 1)
  [ "$setup_sectors" -ne 0 ] || setup_sectors=4
  setup_bytes=$(((setup_sectors + 1) * 512))
  payload_offset=$(header_field $((0x248)) 4)
  payload_length=$(header_field $((0x24c)) 4)
  unpacked=$(mktemp -d "$kernel_dir/unpacked.XXXXXX")
  head -c $((setup_bytes + payload_offset + payload_length)) "$kernel" | tail -c "$payload_length" |
    xz -dc --single-stream >"$unpacked/vmlinux" ||
    fail "the kernel's payload is not xz; this runner only unpacks xz kernels"
  entry=$(readelf -h "$unpacked/vmlinux" | sed -n 's/^ *Entry point address: *//p')
  # Where the kernel's memory starts and ends (the first segment's physical
  # address, the last one's end).
  load=$(readelf -lW "$unpacked/vmlinux" | awk '$1 == "LOAD" { print $4; exit }')
  load_end=0
  while read -r address size; do
    [ $((address + size)) -le "$load_end" ] || load_end=$((address + size))
  done < <(readelf -lW "$unpacked/vmlinux" | awk '$1 == "LOAD" { print $4, $6 }')
  # The image without the scratch area at the end, which is zero, like the
  # uninitialised data before it that objcopy leaves out: kernel_entry.s
  # clears both instead of the boot image carrying them.
  objcopy -O binary --remove-section=.init.scratch "$unpacked/vmlinux" "$unpacked/memory.bin"
  truncate -s %4 "$unpacked/memory.bin"  # kernel_entry.s moves it in 4-byte steps
  image_bytes=$(stat -c %s "$unpacked/memory.bin")
  as --64 --defsym "kernel_entry=$entry" --defsym "kernel_load=$load" \
    --defsym "image_bytes=$image_bytes" --defsym "zero_bytes=$((load_end - load - image_bytes))" \
    -o "$unpacked/kernel_entry.o" "$here/kernel_entry.s"
  ld -m elf_x86_64 -Ttext=0x100000 -e start --oformat binary -o "$unpacked/kernel_entry.bin" \
    "$unpacked/kernel_entry.o"
  head -c "$setup_bytes" "$kernel" >"$unpacked/boot"
  cat "$unpacked/kernel_entry.bin" "$unpacked/memory.bin" >>"$unpacked/boot"
  # The setup header's syssize: the protected-mode part, in 16-byte units.
  paragraphs=$((($(stat -c %s "$unpacked/boot") - setup_bytes + 15) / 16))
  printf '%b' "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((paragraphs & 255)) \
    $((paragraphs >> 8 & 255)) $((paragraphs >> 16 & 255)) $((paragraphs >> 24)))" |
    dd of="$unpacked/boot" bs=1 seek=$((0x1f4)) conv=notrunc status=none
  mv "$unpacked/boot" "$boot"
  rm -rf "$unpacked"
fi

init=$work/emulation_init
if [ ! -x "$init" ] || [ "$here/emulation_init.c" -nt "$init" ]; then
  gcc -O2 -static -Wall -Wextra -o "$init.$$" "$here/emulation_init.c"
  mv "$init.$$" "$init"
fi

run=$(mktemp -d "$work/run.XXXXXX")
bochs_pid=""
finish() {
  if [ -n "$bochs_pid" ] && kill -0 "$bochs_pid" 2>/dev/null; then
    kill "$bochs_pid" 2>/dev/null || true
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      kill -0 "$bochs_pid" 2>/dev/null || break
      sleep 0.2
    done
    kill -9 "$bochs_pid" 2>/dev/null || true
    wait "$bochs_pid" 2>/dev/null || true
  fi
}
trap finish EXIT
trap 'exit 125' INT TERM

# The initramfs: /init, /program and its arguments, NUL-terminated.
mkdir -p "$run/initramfs" "$run/iso/isolinux"
cp "$init" "$run/initramfs/init"
cp "$program" "$run/initramfs/program"
chmod 755 "$run/initramfs/init" "$run/initramfs/program"
if [ $# -gt 0 ]; then
  printf '%s\0' "$@" >"$run/initramfs/arguments"
else
  : >"$run/initramfs/arguments"
fi
(cd "$run/initramfs" && find . -mindepth 1 | LC_ALL=C sort |
  cpio --quiet -o -H newc --owner 0:0 >"$run/iso/initrd.cpio")

# isolinux boots straight into the kernel, console on the first serial port.
# Bochs 2.7 reports XSAVE sizes the kernel rejects for the compacted format
# (XSAVEC, XSAVES) and for protection keys (no size for PKRU), and the kernel
# then turns XSAVE, and with it AVX, off: clearcpuid hides those four
# features, and the kernel keeps the standard format with the AVX-512 state.
cp /usr/lib/ISOLINUX/isolinux.bin /usr/lib/syslinux/modules/bios/ldlinux.c32 "$run/iso/isolinux/"
cp "$boot" "$run/iso/vmlinuz"
cat >"$run/iso/isolinux/isolinux.cfg" <<EOF
DEFAULT run
PROMPT 0
TIMEOUT 0
LABEL run
  KERNEL /vmlinuz
  APPEND initrd=/initrd.cpio console=ttyS0,115200 panic=-1 rdinit=/init clearcpuid=321,323,515,516 $kernel_log
EOF
genisoimage -quiet -o "$run/boot.iso" -b isolinux/isolinux.bin -c isolinux/boot.cat \
  -no-emul-boot -boot-load-size 4 -boot-info-table -J -R "$run/iso" ||
  fail "genisoimage could not make the boot image"
rm -rf "$run/initramfs" "$run/iso"

cat >"$run/bochsrc" <<EOF
display_library: sdl2
megs: $memory
cpu: model=$cpu, count=1, ips=400000000, reset_on_triple_fault=0
clock: sync=none, time0=local
romimage: file=/usr/share/bochs/BIOS-bochs-latest
vgaromimage: file=/usr/share/bochs/VGABIOS-lgpl-latest
ata0: enabled=1, ioaddr1=0x1f0, ioaddr2=0x3f0, irq=14
ata0-master: type=cdrom, path="$run/boot.iso", status=inserted
boot: cdrom
com1: enabled=1, mode=file, dev="$run/console.txt"
mouse: enabled=0
sound: driver=dummy
speaker: enabled=0
log: $run/bochs.log
panic: action=fatal
error: action=report
info: action=ignore
debug: action=ignore
EOF

: >"$run/console.txt"
start_ns=$(date +%s%N)
# Debian's Bochs has its debugger built in and stops at its prompt: the
# command file lets it run.
printf 'continue\nquit\n' >"$run/debugger.rc"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy bochs-bin -q -f "$run/bochsrc" -rc "$run/debugger.rc" </dev/null >"$run/bochs.out" 2>&1 &
bochs_pid=$!

# Wait for the sentinel, Bochs ending, a kernel panic or the time limit.
outcome=timeout
deadline=$((SECONDS + timeout))
while [ $SECONDS -lt $deadline ]; do
  if grep -q '^EMULATION-EXIT [0-9]*' "$run/console.txt"; then
    outcome=exited
    break
  fi
  if grep -q 'Kernel panic' "$run/console.txt"; then
    outcome=panic
    break
  fi
  if ! kill -0 "$bochs_pid" 2>/dev/null; then
    grep -q '^EMULATION-EXIT [0-9]*' "$run/console.txt" && outcome=exited || outcome=bochs
    break
  fi
  sleep 0.5
done
# Power-off normally ends Bochs by itself; give it a moment, then stop it.
for _ in 1 2 3 4 5 6 7 8 9 10; do
  kill -0 "$bochs_pid" 2>/dev/null || break
  sleep 0.2
done
finish
elapsed_ms=$((($(date +%s%N) - start_ns) / 1000000))
elapsed=$((elapsed_ms / 1000)).$((elapsed_ms % 1000 / 100))

# The program's output: the console between the two sentinels.
tr -d '\r' <"$run/console.txt" >"$run/console.lf"
if [ "$kernel_log" = quiet ]; then
  sed -n '/^EMULATION-START$/,/^EMULATION-EXIT /p' "$run/console.lf" | sed '1d;/^EMULATION-EXIT /d'
else
  cat "$run/console.lf"
fi
case $outcome in
  exited)
    status=$(sed -n 's/^EMULATION-EXIT \([0-9]*\).*/\1/p' "$run/console.lf" | head -n 1)
    echo "run-avx512.sh: $(basename "$program") exited with $status on $cpu after ${elapsed}s" >&2
    rm -rf "$run"
    exit "$status"
    ;;
  timeout)
    echo "run-avx512.sh: no exit after ${timeout}s; console and Bochs log in $run" >&2
    exit 124
    ;;
  panic)
    echo "run-avx512.sh: the kernel panicked; console in $run/console.lf" >&2
    tail -n 20 "$run/console.lf" >&2
    exit 125
    ;;
  *)
    echo "run-avx512.sh: Bochs ended without the program's exit status; log in $run" >&2
    tail -n 20 "$run/bochs.out" >&2
    exit 125
    ;;
esac
