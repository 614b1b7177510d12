"""A PEP 517 build backend for `pip install .` from a checkout, offline.

pyproject.toml names it (backend-path python) and requires nothing, so pip's
isolated build needs no index. The wheel is the main build's: CMake
configures the tree in a scratch folder and builds the target edgekit_wheel
(python/CMakeLists.txt), with the interpreter pip runs this under; the same
wheel the build makes for the tests.
"""

import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def _cmake():
    cmake = shutil.which("cmake")
    if cmake is None:
        raise RuntimeError("building edgekit needs CMake 3.20 or later and a C++17 compiler")
    return cmake


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    cmake = _cmake()
    with tempfile.TemporaryDirectory(prefix="edgekit-build-") as build:
        subprocess.run([cmake, "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                        "-DBUILD_TESTING=OFF", f"-DEDGEKIT_PYTHON={sys.executable}"],
                       check=True, stdout=sys.stderr)
        subprocess.run([cmake, "--build", build, "--target", "edgekit_wheel",
                        "--parallel", str(min(os.cpu_count() or 1, 6))],
                       check=True, stdout=sys.stderr)
        with open(os.path.join(build, "python", "wheel.name")) as f:
            wheel = f.read().strip()
        os.makedirs(wheel_directory, exist_ok=True)
        shutil.copy(wheel, wheel_directory)
    return os.path.basename(wheel)


def get_requires_for_build_wheel(config_settings=None):
    return []
