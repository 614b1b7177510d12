"""Every precision case of the modules, called at X - 1: the bits equal the
Linux modules' own, as the test host dumps them (tests/cross/precision_dump).
EDGEKIT_PRECISION_CALLS names the cases' calls (precision_dump --inputs) and
EDGEKIT_PRECISION_DUMP the modules' outputs; the build sets both."""

import os
import struct

import numpy as np
import pytest

import edgekit

CALLS = os.environ.get("EDGEKIT_PRECISION_CALLS")
DUMP = os.environ.get("EDGEKIT_PRECISION_DUMP")
pytestmark = pytest.mark.skipif(not (CALLS and DUMP),
                                reason="no precision cases (run through ctest)")


def read_calls(path):
    """[(line start, module, outputs asked for, [inputs as F-ordered arrays])]."""
    with open(path, "rb") as f:
        data = f.read()
    at = 0

    def count():
        nonlocal at
        (value,) = struct.unpack_from("<I", data, at)
        at += 4
        return value

    def text():
        nonlocal at
        n = count()
        at += n
        return data[at - n:at].decode()

    calls = []
    while at < len(data):
        start, module, outputs = text(), text(), count()
        inputs = []
        for _ in range(count()):
            rows, cols = count(), count()
            values = np.frombuffer(data, "<f8", rows * cols, at)
            at += 8 * rows * cols
            inputs.append(values.reshape((rows, cols), order="F"))
        calls.append((start, module, outputs, inputs))
    return calls


def read_dump(path):
    dump = {}
    with open(path) as f:
        for line in f:
            fields = line.split()
            dump[" ".join(fields[:2])] = np.array([int(b, 16) for b in fields[3:]],
                                                  dtype=np.uint64)
    return dump


def first(values, count, shape):
    """values' first count elements in storage order, as an F-ordered array."""
    return values.reshape(-1, order="F")[:count].reshape(shape, order="F")


def less_one(values):
    with np.errstate(invalid="ignore"):  # signalling NaNs
        return values - 1.0


def outputs_at_x_less_one(module, outputs, inputs):
    """Our outputs at X - 1, in the modules' form: what the module returns
    at X, bit for bit, by the coordinate rule."""
    if module == "bisample":
        x, y, image = inputs
        ys = first(y, x.size, x.shape)
        return [edgekit.bisample(image, less_one(x), less_one(ys)).reshape(-1, order="F")]
    if module == "limitxy":
        x, y, w, h = inputs
        ys = first(y, x.size, x.shape)
        cx, cy = edgekit.limitxy(less_one(x), less_one(ys), w.flat[0], h.flat[0])
        # The modules' results are 1-based: compared as module - 1, which is
        # exactly the 0-based clamp (see docs/python.md).
        return [cx.reshape(-1, order="F"), cy.reshape(-1, order="F")][:outputs]
    if module == "profcost":
        x, y, p, r, image = inputs
        ys = first(y, x.size, x.shape)
        cost, picks, at, strength = edgekit.profcost(less_one(x), less_one(ys), p, r, image)
        slots = max(8, x.shape[0])
        pad = np.zeros(slots - x.shape[0])
        # The module's AT is 1-based with 0 where there is no pick: AT - 1.
        return [np.array([cost]), np.concatenate([picks, pad]),
                np.concatenate([at, pad - 1.0]), np.concatenate([strength, pad])][:outputs]
    raise AssertionError(f"no Python form for {module}")


def module_form(module, expected, outputs):
    """The dump's bits, limitxy's as module - 1 and profcost's AT as AT - 1."""
    values = expected.view(np.float64)
    if module == "limitxy":
        return less_one(values).view(np.uint64)
    if module == "profcost" and outputs >= 3:
        slots = (values.size - 1) // (outputs - 1)
        shifted = values.copy()
        shifted[1 + slots:1 + 2 * slots] -= 1.0
        return shifted.view(np.uint64)
    return expected


def test_every_case_equals_the_modules_at_x_less_one():
    calls = read_calls(CALLS)
    dump = read_dump(DUMP)
    assert len(calls) == len(dump), "the calls and the dump list different cases"
    differing = []
    for start, module, outputs, inputs in calls:
        ours = np.concatenate(outputs_at_x_less_one(module, outputs, inputs)).view(np.uint64)
        theirs = module_form(module, dump[start], outputs)
        if ours.shape != theirs.shape or (ours != theirs).any():
            differing.append(start)
    assert not differing, f"{len(differing)} of {len(calls)} cases differ: {differing[:10]}"
