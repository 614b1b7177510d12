"""Every misfit raises TypeError or ValueError with the modules' wording, at
the wrapper and at the extension underneath it, and nothing is read or
written outside the buffers given."""

import numpy as np
import pytest

import edgekit
from edgekit import _edgekit

IMAGE = np.zeros((4, 5))
X = np.zeros((2, 7))
P = np.arange(7.0)

CASES = [
    # name, call, exception, part of the message
    ("image of a complex type", lambda: edgekit.bisample(IMAGE + 0j, [0.0], [0.0]),
     TypeError, "image must be float64, float32, bool"),
    ("image of int64", lambda: edgekit.bisample(IMAGE.astype(np.int64), [0.0], [0.0]),
     TypeError, "got int64"),
    ("image of strings", lambda: edgekit.bisample(np.array([["a"]]), [0.0], [0.0]),
     TypeError, "image must be"),
    ("image not an array", lambda: edgekit.bisample(3.0, [0.0], [0.0]),
     TypeError, "image must be a 2-D array"),
    ("colour image", lambda: edgekit.bisample(np.zeros((4, 5, 3)), [0.0], [0.0]),
     ValueError, "image is 4 x 5 x 3; take one channel"),
    ("image of one dimension", lambda: edgekit.bisample(np.zeros(5), [0.0], [0.0]),
     ValueError, "image is 5;"),
    ("x and y of different shapes", lambda: edgekit.bisample(IMAGE, [0.0, 1.0], [0.0]),
     ValueError, "pass one y for each x"),
    ("x of strings", lambda: edgekit.bisample(IMAGE, ["a"], [0.0]),
     TypeError, "x must be a real numeric array"),
    ("complex y", lambda: edgekit.bisample(IMAGE, [0.0], [1j]),
     TypeError, "y must be a real numeric array"),
    ("int64 beyond 2^53", lambda: edgekit.bisample(IMAGE, np.array([2 ** 53 + 1]), [0]),
     ValueError, "beyond 2^53"),
    ("uint64 beyond 2^53", lambda: edgekit.limitxy(np.array([2 ** 63], np.uint64), [0], 4, 4),
     ValueError, "beyond 2^53"),
    ("out of float32", lambda: edgekit.bisample(IMAGE, [0.0], [0.0], out=np.zeros(1, np.float32)),
     TypeError, "out must be float64"),
    ("out of another shape", lambda: edgekit.bisample(IMAGE, [0.0], [0.0], out=np.zeros(2)),
     ValueError, "out is 2; it must be x's shape"),
    ("out read-only", lambda: edgekit.bisample(IMAGE, [0.0], [0.0], out=readonly(np.zeros(1))),
     ValueError, "out is read-only"),
    ("out not contiguous", lambda: edgekit.bisample(IMAGE, [0.0, 0.0], [0.0, 0.0],
                                                   out=np.zeros(4)[::2]),
     ValueError, "out must be C-contiguous"),
    ("out a list", lambda: edgekit.bisample(IMAGE, [0.0], [0.0], out=[0.0]),
     TypeError, "out must be a NumPy array"),
    ("bound of two numbers", lambda: edgekit.limitxy([0.0], [0.0], [4, 5], 4),
     ValueError, "width must be one number"),
    ("bound a string", lambda: edgekit.limitxy([0.0], [0.0], 4, "4"),
     TypeError, "height must be a real number"),
    ("profiles not a matrix", lambda: edgekit.profcost(np.zeros(7), np.zeros(7), P, 0, IMAGE),
     ValueError, "profiles are the rows of a matrix"),
    ("52 samples per profile", lambda: edgekit.profcost(np.zeros((1, 52)), np.zeros((1, 52)),
                                                        np.arange(52.0), 0, IMAGE),
     ValueError, "at most 51 are allowed"),
    ("p too short", lambda: edgekit.profcost(X, X, P[:3], 0, IMAGE),
     ValueError, "p has 3 elements; it needs at least 4"),
    ("r empty", lambda: edgekit.profcost(X, X, P, [], IMAGE),
     ValueError, "r has 0 elements"),
    ("profcost image of int64", lambda: edgekit.profcost(X, X, P, 0, IMAGE.astype(np.int64)),
     TypeError, "profcost: image must be"),
    ("too few landmarks", lambda: edgekit.profile_xy([0.0, 1.0], [0.0, 1.0], [0.0], True),
     ValueError, "a closed contour needs at least 3 landmarks"),
    ("repeated landmark", lambda: edgekit.profile_xy([0.0, 0.0, 1.0], [0.0, 0.0, 1.0], [0.0],
                                                     False),
     ValueError, "are the same point"),
    ("landmarks of unequal counts", lambda: edgekit.profile_xy([0.0, 1.0, 2.0], [0.0, 1.0],
                                                               [0.0], False),
     ValueError, "got 3 and 2"),
    # The extension under the wrapper checks what memory safety rests on.
    ("extension: out too short", lambda: _edgekit.sample(IMAGE, np.zeros(3), np.zeros(3),
                                                         np.zeros(2)),
     ValueError, "out must be a float64 array"),
    ("extension: y too short", lambda: _edgekit.sample(IMAGE, np.zeros(3), np.zeros(2),
                                                       np.zeros(3)),
     ValueError, "same number of elements"),
    ("extension: image with negative strides", lambda: _edgekit.sample(
        IMAGE[::-1], np.zeros(1), np.zeros(1), np.zeros(1)),
     ValueError, "non-negative numbers of elements"),
    ("extension: image of three dimensions", lambda: _edgekit.sample(
        np.zeros((2, 2, 2)), np.zeros(1), np.zeros(1), np.zeros(1)),
     ValueError, "two dimensions"),
    ("extension: image of int64", lambda: _edgekit.sample(
        IMAGE.astype(np.int64), np.zeros(1), np.zeros(1), np.zeros(1)),
     TypeError, "image must be"),
    ("extension: coordinates of complex", lambda: _edgekit.sample(
        IMAGE, np.zeros(1, complex), np.zeros(1), np.zeros(1)),
     TypeError, "real numeric"),
    ("extension: read-only out", lambda: _edgekit.clamp(
        np.zeros(1), np.zeros(1), 4.0, 4.0, readonly(np.zeros(1)), np.zeros(1)),
     ValueError, "read-only"),
    ("extension: profiles longer than the buffers", lambda: _edgekit.profile(
        np.zeros(7), np.zeros(7), 2, 7, P, 0.0, IMAGE, np.zeros(8), np.zeros(8), np.zeros(8)),
     ValueError, "rows x cols"),
    ("extension: too few pick slots", lambda: _edgekit.profile(
        np.zeros(7), np.zeros(7), 1, 7, P, 0.0, IMAGE, np.zeros(7), np.zeros(8), np.zeros(8)),
     ValueError, "out must be"),
    ("extension: p shorter than the profiles need", lambda: _edgekit.profile(
        np.zeros(9), np.zeros(9), 1, 9, P[:5], 0.0, IMAGE, np.zeros(8), np.zeros(8), np.zeros(8)),
     ValueError, "p needs at least"),
]


def readonly(a):
    a.flags.writeable = False
    return a


@pytest.mark.parametrize("name, call, error, words", CASES, ids=[c[0] for c in CASES])
def test_misfit_raises(name, call, error, words):
    with pytest.raises(error) as raised:
        call()
    assert words in str(raised.value)


def test_wrapper_messages_name_the_function():
    with pytest.raises(TypeError, match=r"^bisample: "):
        edgekit.bisample(IMAGE.astype(np.int64), [0.0], [0.0])
    with pytest.raises(ValueError, match=r"^limitxy: "):
        edgekit.limitxy([0.0, 1.0], [0.0], 4, 4)
    with pytest.raises(ValueError, match=r"^profcost: "):
        edgekit.profcost(X, X, P, [], IMAGE)


def test_reversed_and_byte_swapped_images_sample_as_their_copies():
    rng = np.random.default_rng(2)
    image = rng.standard_normal((6, 9))
    x = rng.uniform(-1, 9, 500)
    y = rng.uniform(-1, 6, 500)
    for odd in (image[::-1, ::-1], image.astype(">f8"), image[:, ::-2]):
        expected = edgekit.bisample(np.ascontiguousarray(odd, dtype=np.float64), x, y)
        assert (edgekit.bisample(odd, x, y).view(np.uint64) == expected.view(np.uint64)).all()


def test_broadcast_images_and_empty_calls():
    row = np.arange(5.0)
    image = np.broadcast_to(row, (4, 5))  # a row stride of 0
    assert (edgekit.bisample(image, [1.5, 3.0], [2.5, 0.0]) == [1.5, 3.0]).all()
    assert edgekit.bisample(np.zeros((0, 0)), [0.0], [0.0]).tolist() == [0.0]
    assert edgekit.bisample(IMAGE, np.zeros((0, 3)), np.zeros((0, 3))).shape == (0, 3)
    cost, picks, at, strength = edgekit.profcost(np.zeros((0, 7)), np.zeros((0, 7)), P, [],
                                                 IMAGE)
    assert cost == 0.0 and picks.size == at.size == strength.size == 0


def test_inputs_are_left_as_they_were():
    rng = np.random.default_rng(9)
    image = rng.standard_normal((5, 5))
    x = rng.uniform(0, 4, (3, 9))
    y = rng.uniform(0, 4, (3, 9))
    p = np.arange(9.0)
    copies = [a.copy() for a in (image, x, y, p)]
    edgekit.bisample(image, x, y)
    edgekit.limitxy(x, y, 5, 5)
    edgekit.profcost(x, y, p, 1.0, image)
    for before, after in zip(copies, (image, x, y, p)):
        assert (before.view(np.uint64) == after.view(np.uint64)).all()
