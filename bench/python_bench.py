"""edgekit.bisample against SciPy's map_coordinates and OpenCV's remap, in
nanoseconds per point: a grid of points and random points over 1024^2 and
4096^2 float64 images, on one thread and on all of them. Prints a table; it
asserts nothing.

    python3 bench/python_bench.py [--threads N...] [--sizes N...] [--points N] [--repeats N]
                                  [--chunk N]

--threads 1 2 4 8 gives the thread scaling, row by row.

Run it with the interpreter that has the package (a venv made by the build:
build/python/venv/bin/python) or with PYTHONPATH=build/python. All-core
runs of ours and of SciPy split the points into one chunk per thread (or
--chunk points each) over a thread pool (ours releases the interpreter's
lock); OpenCV threads remap itself (cv2.setNumThreads). remap takes float32 maps only, and weighs with 1/32
steps, so its results are not the rule's; the "same bits" column says how
many of each peer's samples equal ours exactly.
"""

import argparse
import os
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np

import edgekit

try:
    import scipy.ndimage as ndimage
except ImportError:
    ndimage = None
try:
    import cv2
except ImportError:
    cv2 = None



def best_time(run, repeats):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
    return best


def chunked(pool, work, count, threads, chunk):
    """work(start, stop) over the points on the pool: chunks of chunk points, or
    one equal chunk per thread when chunk is 0. Each call costs a hand-over of
    the interpreter's lock to a waking thread, tens of microseconds on some
    machines, so fewer, larger chunks scale further."""
    size = chunk or -(-count // threads)
    list(pool.map(lambda start: work(start, min(start + size, count)), range(0, count, size)))


def points_of(kind, size, count, rng):
    if kind == "grid":
        side = int(round(count ** 0.5))
        step = (size - 1) / side
        gy, gx = np.mgrid[0:side, 0:side] * step + 0.37
        return gx.reshape(-1).copy(), gy.reshape(-1).copy()
    return rng.uniform(0, size - 1, count), rng.uniform(0, size - 1, count)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--threads", type=int, nargs="+", default=[1, os.cpu_count()])
    parser.add_argument("--points", type=int, default=1 << 20)
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--sizes", type=int, nargs="+", default=[1024, 4096])
    parser.add_argument("--chunk", type=int, default=0,
                        help="points per call on a thread pool; 0: one chunk per thread")
    args = parser.parse_args()
    rng = np.random.default_rng(1)
    rows = []
    for size in args.sizes:
        image = rng.standard_normal((size, size))
        for kind in ("grid", "random"):
            x, y = points_of(kind, size, args.points, rng)
            count = x.size
            ours = np.empty(count)
            for threads in sorted(set(args.threads)):
                pool = ThreadPoolExecutor(threads)
                line = {"image": f"{size}^2", "points": kind, "threads": threads}

                def run_ours():
                    if threads == 1:
                        edgekit.bisample(image, x, y, out=ours)
                    else:
                        chunked(pool, lambda a, b: edgekit.bisample(image, x[a:b], y[a:b],
                                                                     out=ours[a:b]),
                                count, threads, args.chunk)
                line["edgekit"] = best_time(run_ours, args.repeats) / count * 1e9
                if ndimage is not None:
                    theirs = np.empty(count)

                    def run_scipy():
                        def part(a, b):
                            ndimage.map_coordinates(image, [y[a:b], x[a:b]], output=theirs[a:b],
                                                    order=1, mode="grid-constant",
                                                    prefilter=False)
                        if threads == 1:
                            part(0, count)
                        else:
                            chunked(pool, part, count, threads, args.chunk)
                    line["scipy"] = best_time(run_scipy, max(1, args.repeats // 2)) / count * 1e9
                    line["scipy same bits"] = float(np.mean(theirs.view(np.uint64)
                                                            == ours.view(np.uint64)))
                if cv2 is not None:
                    cv2.setNumThreads(threads)
                    side = int(round(count ** 0.5))
                    mx = x[:side * side].astype(np.float32).reshape(side, side)
                    my = y[:side * side].astype(np.float32).reshape(side, side)
                    remapped = np.empty((side, side))

                    def run_cv2():
                        cv2.remap(image, mx, my, cv2.INTER_LINEAR, dst=remapped,
                                  borderMode=cv2.BORDER_CONSTANT, borderValue=0)
                    line["cv2.remap"] = best_time(run_cv2, args.repeats) / (side * side) * 1e9
                    line["cv2 same bits"] = float(np.mean(
                        remapped.reshape(-1).view(np.uint64)
                        == ours[:side * side].view(np.uint64)))
                pool.shutdown()
                rows.append(line)
    columns = ["image", "points", "threads", "edgekit", "scipy", "cv2.remap", "scipy same bits",
               "cv2 same bits"]
    columns = [c for c in columns if any(c in r for r in rows)]
    print("ns per point (best of the repeats); 'same bits': the share of samples equal to ours")
    print("| " + " | ".join(columns) + " |")
    print("|" + "|".join("---" if c in ("image", "points") else "---:" for c in columns) + "|")
    for r in rows:
        cells = []
        for c in columns:
            v = r.get(c, "")
            cells.append(f"{v:.1f}" if isinstance(v, float) and "bits" not in c
                         else f"{100 * v:.0f}%" if isinstance(v, float) else str(v))
        print("| " + " | ".join(cells) + " |")
    ratio = [(r["scipy"] / r["edgekit"], r["cv2.remap"] / r["edgekit"]) for r in rows
             if "scipy" in r and "cv2.remap" in r]
    if ratio:
        print("edgekit's speed-up over scipy and cv2.remap, row by row: " +
              ", ".join(f"{s:.1f}x/{c:.2f}x" for s, c in ratio))


if __name__ == "__main__":
    main()
