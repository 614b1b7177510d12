"""Packs the built package folder into a cp311-abi3 wheel.

make_wheel.py --package DIR --version V --platform TAG --out DIR --name-file FILE

A Linux wheel gets the manylinux tag that check_manylinux.py finds for its
extension, or keeps linux_<arch> when none fits. Writes the wheel's path
into the name file. Entries are written in a fixed order with a fixed time,
so that one build gives the same wheel every time.
"""

import argparse
import base64
import hashlib
import os
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_manylinux  # noqa: E402

SUMMARY = "Exact bilinear sampling, coordinate clamping and profile edge costs"


def record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def make_wheel(package, version, platform, out):
    files = sorted(f for f in os.listdir(package)
                   if f == "__init__.py" or f.startswith("_edgekit."))
    extension = next((f for f in files if f.startswith("_edgekit.")), None)
    if extension is None:
        raise SystemExit(f"no built extension in {package}")
    if platform.startswith("linux_"):
        tag = check_manylinux.manylinux_tag(os.path.join(package, extension))
        platform = tag or platform
    tag = f"cp311-abi3-{platform}"
    info = f"edgekit-{version}.dist-info"
    entries = []
    for name in files:
        with open(os.path.join(package, name), "rb") as f:
            entries.append((f"edgekit/{name}", f.read()))
    metadata = (f"Metadata-Version: 2.1\nName: edgekit\nVersion: {version}\n"
                f"Summary: {SUMMARY}\nRequires-Python: >=3.11\nRequires-Dist: numpy\n"
                "License: see LICENSE\n").encode()
    wheel = ("Wheel-Version: 1.0\nGenerator: edgekit make_wheel.py\nRoot-Is-Purelib: false\n"
             f"Tag: {tag}\n").encode()
    entries.append((f"{info}/METADATA", metadata))
    entries.append((f"{info}/WHEEL", wheel))
    record = "\n".join([record_line(n, d) for n, d in entries] + [f"{info}/RECORD,,", ""])
    entries.append((f"{info}/RECORD", record.encode()))
    os.makedirs(out, exist_ok=True)
    # One wheel of the package in the folder: an earlier build's, under
    # another tag, would be taken for this one.
    for old in os.listdir(out):
        if old.startswith("edgekit-") and old.endswith(".whl"):
            os.remove(os.path.join(out, old))
    path = os.path.join(out, f"edgekit-{version}-{tag}.whl")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            entry = zipfile.ZipInfo(name, date_time=(2026, 12, 18, 0, 0, 0))
            entry.external_attr = (0o755 if name.endswith((".so", ".pyd")) else 0o644) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(entry, data)
    return path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--package", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--platform", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--name-file")
    args = parser.parse_args()
    path = make_wheel(args.package, args.version, args.platform, args.out)
    if args.name_file:
        with open(args.name_file, "w") as f:
            f.write(path + "\n")
    print(path)


if __name__ == "__main__":
    main()
