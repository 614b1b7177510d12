"""The manylinux tag a Linux extension fits, from its dynamic section alone.

check_manylinux.py EXTENSION  prints the tag (manylinux_2_<n>_<arch>) or
fails, saying why none fits.

A binary fits manylinux_2_<n> when it needs only libraries every such system
has (the C library's own: libc, libm, libpthread, libdl, librt) and no
glibc symbol version newer than 2.<n>; 2.17 (manylinux2014) is the oldest
tag given. A need for libstdc++ or libgcc_s, whose versions the tags also
limit, is refused: the extension links both statically. Reads readelf's
output (binutils).
"""

import re
import subprocess
import sys

# The dynamic loader counts as part of the C library, as it does for the
# MEX modules (tests/binaries/check-linux.sh).
ALLOWED = {"libc.so.6", "libm.so.6", "libpthread.so.0", "libdl.so.2", "librt.so.1",
           "ld-linux-x86-64.so.2", "ld-linux-aarch64.so.1"}
ARCHES = {"Advanced Micro Devices X86-64": "x86_64", "AArch64": "aarch64"}
OLDEST = (2, 17)


def readelf(option, path):
    return subprocess.run(["readelf", "-W", option, path], check=True, capture_output=True,
                          text=True).stdout


def why_not(path):
    """(tag, None) when the binary fits, else (None, the reason)."""
    header = readelf("-h", path)
    machine = re.search(r"Machine:\s*(.+)", header)
    arch = ARCHES.get(machine.group(1).strip()) if machine else None
    if arch is None:
        return None, f"an architecture without a manylinux tag here: {machine and machine.group(1)}"
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", readelf("-d", path))
    foreign = sorted(set(needed) - ALLOWED)
    if foreign:
        return None, "needs " + ", ".join(foreign)
    versions = readelf("-V", path)
    newest = OLDEST
    for name in re.findall(r"Name:\s*(\S+)", versions):
        glibc = re.fullmatch(r"GLIBC_(\d+)\.(\d+)(?:\.\d+)?", name)
        if glibc:
            newest = max(newest, (int(glibc.group(1)), int(glibc.group(2))))
        elif re.match(r"(GLIBCXX|CXXABI|GCC)_", name):
            return None, f"needs {name} of the compiler's runtime"
    return f"manylinux_{newest[0]}_{newest[1]}_{arch}", None


def manylinux_tag(path):
    """The tag, or None when none fits or there is no readelf to tell."""
    try:
        return why_not(path)[0]
    except (OSError, subprocess.CalledProcessError):
        return None


if __name__ == "__main__":
    tag, reason = why_not(sys.argv[1])
    if tag is None:
        sys.exit(f"{sys.argv[1]}: no manylinux tag: {reason}")
    print(tag)
