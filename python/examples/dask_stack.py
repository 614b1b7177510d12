"""Sampling a stack of images larger than one call, with Dask.

Each image of the stack is one task: edgekit.bisample at the same points,
on whichever worker holds the image. A LocalCluster here; pass a
scheduler's address to run the same code on a cluster. The result equals
one call per image, bit for bit: the rule does not depend on where, in
which order or on how many threads a sample is taken.

    python3 dask_stack.py [--images K] [--size N] [--points P] [--scheduler ADDRESS]
"""

import argparse
import time

import dask.array as da
import numpy as np
from dask.distributed import Client, LocalCluster

import edgekit


def sample_stack(stack, x, y):
    """bisample of every image of a (K, rows, cols) Dask array at (x, y):
    a (K, points) Dask array, one task per image."""
    return stack.map_blocks(lambda block: edgekit.bisample(block[0], x, y)[None, :],
                            chunks=(1, x.size), drop_axis=2, dtype=np.float64)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--images", type=int, default=32)
    parser.add_argument("--size", type=int, default=2048)
    parser.add_argument("--points", type=int, default=1 << 20)
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--scheduler", help="a running scheduler's address, instead of a "
                        "LocalCluster")
    args = parser.parse_args()
    if args.scheduler:
        client = Client(args.scheduler)
    else:
        client = Client(LocalCluster(n_workers=args.workers, threads_per_worker=1,
                                     processes=True, dashboard_address=None))
    rng = np.random.default_rng(4)
    x = rng.uniform(-1, args.size, args.points)
    y = rng.uniform(-1, args.size, args.points)
    # Each image made on its worker from its own seed, so the stack (K x 32 MB
    # by default) never sits in one process.
    stack = da.stack([da.from_delayed(
        client.submit(lambda k: np.random.default_rng(k).standard_normal((args.size,) * 2), k,
                      pure=False),
        (args.size, args.size), np.float64) for k in range(args.images)])
    stack = stack.rechunk((1, args.size, args.size))
    start = time.perf_counter()
    samples = sample_stack(stack, x, y).compute()
    elapsed = time.perf_counter() - start
    # The same images, one call each, in this process.
    differing = 0
    for k in range(args.images):
        image = np.random.default_rng(k).standard_normal((args.size,) * 2)
        one = edgekit.bisample(image, x, y)
        differing += int((one.view(np.uint64) != samples[k].view(np.uint64)).sum())
    print(f"{args.images} images of {args.size}^2, {args.points} points each, on "
          f"{len(client.scheduler_info()['workers'])} workers: {elapsed:.2f} s, "
          f"{elapsed / (args.images * args.points) * 1e9:.1f} ns per sample with the images "
          f"made on the workers; {differing} samples differ from one call per image")
    client.close()
    raise SystemExit(1 if differing else 0)


if __name__ == "__main__":
    main()
