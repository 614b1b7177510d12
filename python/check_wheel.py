"""Checks a built wheel as tests/binaries/ checks the MEX modules.

check_wheel.py --name-file FILE [--objdump OBJDUMP]

The wheel holds edgekit/__init__.py, one extension and its dist-info, and
is tagged cp311-abi3. A Linux extension is an ELF64 shared object for the
tag's machine that exports PyInit__edgekit alone, needs the C library alone
(the interpreter's functions come from the process), carries no run path
and holds no fused multiply-add (tests/binaries/check-no-fma.sh); its
manylinux tag is the one check_manylinux.py finds. A Windows extension is a
64-bit (or 32-bit, for win32) PE DLL that exports PyInit__edgekit alone and
imports python3.dll, the stable ABI's library (never a versioned
python3<n>.dll), and otherwise system DLLs alone, with no fused multiply-add.
A macOS extension is a Mach-O bundle for the tag's architecture that
exports _PyInit__edgekit alone, links the system library alone (the
interpreter's functions bound when it loads the bundle) and holds no fused
multiply-add.

check_wheel.py --name-file FILE [--objdump OBJDUMP] [--otool OTOOL --nm NM]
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


SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "ntdll.dll", "advapi32.dll", "ucrtbase.dll"}


def check_windows(path, platform, objdump, problems):
    headers = subprocess.run([objdump, "-p", path], check=True, capture_output=True,
                             text=True).stdout
    wide = platform == "win_amd64"
    fmt = "pei-x86-64" if wide else "pei-i386"
    if not re.search(rf"file format {fmt}$", headers, re.M):
        problems.append(f"not a {fmt} file")
    table = re.search(r"^\[Ordinal/Name Pointer\] Table\n(.*?)^$", headers, re.M | re.S)
    exports = sorted(re.findall(r"^\s*\[ *\d+\] (\S+)$", table.group(1), re.M)) if table else []
    if exports != ["PyInit__edgekit"]:
        problems.append(f"exports {exports}")
    dlls = sorted({d.lower() for d in re.findall(r"^\s*DLL Name: (\S+)", headers, re.M)})
    if "python3.dll" not in dlls:
        problems.append("does not import python3.dll")
    extra = [d for d in dlls if d != "python3.dll" and d not in SYSTEM_DLLS]
    if extra:
        problems.append(f"imports {extra}")
    fma = subprocess.run([os.path.join(HERE, "..", "tests", "binaries", "check-no-fma.sh"),
                          objdump, "x86_64" if wide else "x86", path],
                         capture_output=True, text=True)
    if fma.returncode != 0:
        problems.append(fma.stdout.strip())
    return f"exports {exports}, imports {dlls}"


def check_macos(path, platform, tools, problems):
    arch = "arm64" if platform.endswith("arm64") else "x86_64"

    def run(*command):
        return subprocess.run(command, check=True, capture_output=True, text=True).stdout

    header = run(tools.otool, "-hv", path)
    cpu = "ARM64" if arch == "arm64" else "X86_64"
    if not re.search(rf"MH_MAGIC_64\s+{cpu}\s.*\sBUNDLE\s", header):
        problems.append(f"not a 64-bit {cpu} bundle")
    libraries = [line.split()[0] for line in run(tools.otool, "-L", path).splitlines()[1:]]
    if libraries != ["/usr/lib/libSystem.B.dylib"]:
        problems.append(f"links {libraries}")
    exports = sorted(line.split()[-1] for line in run(tools.nm, "-gU", path).splitlines())
    if exports != ["_PyInit__edgekit"]:
        problems.append(f"exports {exports}")
    fma = subprocess.run([os.path.join(HERE, "..", "tests", "binaries", "check-no-fma.sh"),
                          tools.objdump, arch, path], capture_output=True, text=True)
    if fma.returncode != 0:
        problems.append(fma.stdout.strip())
    return f"exports {exports}, links {libraries}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--name-file", required=True)
    parser.add_argument("--objdump", default="objdump")
    parser.add_argument("--otool", default="llvm-otool")
    parser.add_argument("--nm", default="llvm-nm")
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
        if extensions and re.search(r"linux_", platform):
            path = z.extract(extensions[0], scratch)
            summary = check_linux(path, platform, args.objdump, problems)
        elif extensions and platform.startswith("win"):
            path = z.extract(extensions[0], scratch)
            summary = check_windows(path, platform, args.objdump, problems)
        elif extensions and platform.startswith("macosx"):
            path = z.extract(extensions[0], scratch)
            summary = check_macos(path, platform, args, problems)
        elif extensions:
            problems.append(f"no check for the platform {platform}")
    if problems:
        print(f"FAIL {wheel}: " + "; ".join(problems))
        return 1
    print(f"PASS {wheel}: {summary}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
