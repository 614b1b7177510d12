"""Checks a built wheel as tests/binaries/ checks the MEX modules.

check_wheel.py --name-file FILE [--objdump OBJDUMP]

The wheel holds edgekit/__init__.py, one extension and its dist-info, and
is tagged cp311-abi3. A Linux extension is an ELF64 shared object for the
tag's machine that exports PyInit__edgekit alone, needs the C library alone
(the interpreter's functions come from the process), carries no run path
and holds no fused multiply-add (tests/binaries/check-no-fma.sh); its
manylinux tag is the one check_manylinux.py finds.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_manylinux  # noqa: E402

MACHINES = {"x86_64": "Advanced Micro Devices X86-64", "aarch64": "AArch64"}


def readelf(option, path):
    return subprocess.run(["readelf", "-W", option, path], check=True, capture_output=True,
                          text=True).stdout


def check_linux(path, platform, objdump, problems):
    arch = re.search(r"(x86_64|aarch64)$", platform).group(1)
    header = readelf("-h", path)
    for pattern, what in ((r"Class:\s*ELF64", "64-bit ELF"),
                          (r"Machine:\s*" + re.escape(MACHINES[arch]), MACHINES[arch]),
                          (r"Type:\s*DYN", "a shared object")):
        if not re.search(pattern, header):
            problems.append(f"not {what}")
    exports = sorted(line.split()[7] for line in readelf("--dyn-syms", path).splitlines()
                     if len(line.split()) >= 8 and line.split()[4] in ("GLOBAL", "WEAK")
                     and line.split()[6] != "UND")
    if exports != ["PyInit__edgekit"]:
        problems.append(f"exports {exports}")
    dynamic = readelf("-d", path)
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)
    extra = [n for n in needed if not re.match(r"(lib(c|m)\.so\.6|ld-linux-.*)$", n)]
    if extra:
        problems.append(f"needs {extra}")
    if re.search(r"\((RPATH|RUNPATH)\)", dynamic):
        problems.append("has a run path")
    fma = subprocess.run([os.path.join(HERE, "..", "tests", "binaries", "check-no-fma.sh"),
                          objdump, arch, path], capture_output=True, text=True)
    if fma.returncode != 0:
        problems.append(fma.stdout.strip())
    tag = check_manylinux.manylinux_tag(path)
    if platform.startswith("manylinux") and tag != platform:
        problems.append(f"tagged {platform}, but the binary fits {tag}")
    return f"exports {exports}, needs {needed}, fits {tag}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--name-file", required=True)
    parser.add_argument("--objdump", default="objdump")
    args = parser.parse_args()
    with open(args.name_file) as f:
        wheel = f.read().strip()
    match = re.fullmatch(r"edgekit-[^-]+-cp311-abi3-(\w+)\.whl", os.path.basename(wheel))
    problems = []
    if not match:
        problems.append("not named edgekit-<version>-cp311-abi3-<platform>.whl")
        platform = ""
    else:
        platform = match.group(1)
    with zipfile.ZipFile(wheel) as z, tempfile.TemporaryDirectory() as scratch:
        names = z.namelist()
        extensions = [n for n in names if re.fullmatch(r"edgekit/_edgekit\.(abi3\.so|pyd)", n)]
        if "edgekit/__init__.py" not in names or len(extensions) != 1:
            problems.append(f"holds {names}")
        wheel_file = next((n for n in names if n.endswith(".dist-info/WHEEL")), None)
        if wheel_file is None or f"Tag: cp311-abi3-{platform}" not in z.read(wheel_file).decode():
            problems.append("its WHEEL file does not give the name's tag")
        summary = ""
        if extensions and re.search(r"(linux)_", platform):
            path = z.extract(extensions[0], scratch)
            summary = check_linux(path, platform, args.objdump, problems)
    if problems:
        print(f"FAIL {wheel}: " + "; ".join(problems))
        return 1
    print(f"PASS {wheel}: {summary}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
