"""The rule through the Python gateway: fixed cases, properties against the
plain-Python transcription in rule.py, images in every memory order and
class, SciPy's grid-constant interpolation, and threads."""

import threading

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st
from hypothesis.extra import numpy as hnp

import edgekit
import rule
from rule import bits

SQUARE = np.array([[1.0, 2.0], [3.0, 4.0]])


@pytest.mark.parametrize("x, y, expected", [
    (0.5, 0.5, 2.5),      # four terms of 0.25
    (1.0, 0.25, 2.5),     # the last column alone: 0.75 * 2 + 0.25 * 4
    (0.0, 1.0, 3.0),      # whole numbers give the element
    (1.0, 0.0, 2.0),
    (1.0, 1.0, 4.0),      # the last element: row and column 2 are never read
    (-1.0, 0.0, 0.0),     # one pixel outside: no neighbour
    (-0.5, 0.0, 0.5),     # half a pixel outside: the outside neighbour counts as 0
    (np.nan, 0.0, 0.0),
    (0.0, -np.inf, 0.0),
])
def test_fixed_points_of_the_two_by_two_image(x, y, expected):
    assert bits(edgekit.bisample(SQUARE, [x], [y])) == bits([expected])


def test_a_nan_element_at_distance_one_is_never_read():
    image = np.array([[5.0, np.nan, 7.0]])
    samples = edgekit.bisample(image, [0.0, 2.0, 0.5, 1.5], [0.0, 0.0, 0.0, 0.0])
    assert samples[:2].tolist() == [5.0, 7.0]
    assert np.isnan(samples[2:]).all()


def test_negative_zero_samples_as_positive_zero():
    assert bits(edgekit.bisample(np.array([[-0.0]]), [0.0], [0.0])) == bits([0.0])


elements = st.floats(allow_nan=True, allow_infinity=True, width=64)
images = st.integers(1, 6).flatmap(lambda r: st.integers(1, 6).flatmap(
    lambda c: hnp.arrays(np.float64, (r, c), elements=st.one_of(
        st.floats(-4, 4), st.sampled_from([0.0, -0.0, 1.0, np.nan, np.inf, -np.inf])))))
coordinates = st.one_of(st.floats(-2.5, 8.5), st.integers(-2, 8).map(float),
                        st.integers(-8, 32).map(lambda k: k / 4.0),
                        st.sampled_from([np.nan, np.inf, -np.inf, 1e300, -1e300, 2.0 ** 31,
                                         -0.0, 2.0 ** -1074, 1 - 2.0 ** -53]))


@settings(max_examples=300, deadline=None)
@given(images, st.lists(st.tuples(coordinates, coordinates), min_size=1, max_size=40))
def test_samples_follow_the_rule_in_every_order(image, points):
    x = np.array([p[0] for p in points])
    y = np.array([p[1] for p in points])
    expected = [rule.sample(image, xk, yk) for xk, yk in zip(x, y)]
    for layout in (np.ascontiguousarray(image), np.asfortranarray(image),
                   np.repeat(np.repeat(image, 2, axis=0), 3, axis=1)[::2, ::3]):
        assert (bits(edgekit.bisample(layout, x, y)) == bits(expected)).all()


@settings(max_examples=150, deadline=None)
@given(images, st.integers(1, 4), st.integers(0, 20), st.data())
def test_profile_costs_follow_the_rule(image, rows, cols, data):
    x = data.draw(hnp.arrays(np.float64, (rows, cols), elements=coordinates))
    y = data.draw(hnp.arrays(np.float64, (rows, cols), elements=coordinates))
    p = np.arange(max(cols, 1), dtype=np.float64) * 0.5 - 3.0
    ref = data.draw(st.floats(-4, 4))
    expected = rule.profile_cost(image, x, y, p, ref)
    got = edgekit.profcost(x, y, p, ref, np.asfortranarray(image))
    for ours, theirs in zip(got, expected):
        assert (bits(ours) == bits(theirs)).all()


@settings(max_examples=200, deadline=None)
@given(st.lists(st.tuples(coordinates, coordinates), min_size=1, max_size=40),
       st.sampled_from([1.0, 2.0, 7.5, 0.5, -3.0, np.nan, np.inf]),
       st.sampled_from([1.0, 5.0, 0.0, np.nan]))
def test_the_clamp_at_x_less_one_is_limitxy_less_one(points, width, height):
    # X and Y are the modules' 1-based coordinates; the 0-based clamp at
    # X - 1 gives limitxy(X) - 1, where clamping X - 1 + 1 would not.
    X = np.array([p[0] for p in points])
    Y = np.array([p[1] for p in points])
    cx, cy = edgekit.limitxy(X - 1.0, Y - 1.0, width, height)

    def module_less_one(values, bound):  # limitxy's rule, then - 1
        out = []
        for v in values:
            if v < 1.0:
                v = 1.0
            if v > bound:
                v = bound
            out.append(v - 1.0)
        return out

    assert (bits(cx) == bits(module_less_one(X, width))).all()
    assert (bits(cy) == bits(module_less_one(Y, height))).all()


def test_the_clamp_keeps_nan_and_takes_a_bound_below_zero():
    cx, cy = edgekit.limitxy([np.nan, -1.0, 5.0], [0.5, 0.5, 0.5], -2.0, np.nan)
    assert np.isnan(cx[0]) and cx[1:].tolist() == [-3.0, -3.0]
    assert cy.tolist() == [0.5, 0.5, 0.5]


IMAGE_TYPES = [np.float64, np.float32, np.bool_, np.uint8, np.int8, np.uint16, np.int16,
               np.uint32, np.int32]


@pytest.mark.parametrize("dtype", IMAGE_TYPES)
def test_every_image_class_samples_as_its_float64_image(dtype):
    rng = np.random.default_rng(7)
    info = np.iinfo(dtype) if np.issubdtype(dtype, np.integer) else None
    if dtype is np.bool_:
        image = rng.integers(0, 2, (13, 11)).astype(dtype)
    elif info is not None:
        image = rng.integers(info.min, info.max, (13, 11), endpoint=True, dtype=dtype)
    else:
        image = rng.uniform(-5, 5, (13, 11)).astype(dtype)
    x = rng.uniform(-1.5, 11.5, 5000)
    y = rng.uniform(-1.5, 13.5, 5000)
    expected = edgekit.bisample(image.astype(np.float64), x, y)
    for layout in (image, np.asfortranarray(image), image.T.copy().T):
        assert (bits(edgekit.bisample(layout, x, y)) == bits(expected)).all()


@pytest.mark.parametrize("dtype", [np.float32, np.float16, np.int8, np.uint16, np.int32,
                                   np.uint32, np.int64, np.uint64, np.bool_])
def test_coordinates_of_any_exact_type_sample_as_their_float64(dtype):
    rng = np.random.default_rng(11)
    image = rng.uniform(-1, 1, (9, 12))
    x = rng.integers(0, 12, 300).astype(dtype)
    y = rng.integers(0, 9, 300).astype(dtype)
    if np.issubdtype(dtype, np.floating):
        x = (x + np.asarray(0.25, dtype)).astype(dtype)
    expected = edgekit.bisample(image, x.astype(np.float64), y.astype(np.float64))
    assert (bits(edgekit.bisample(image, x, y)) == bits(expected)).all()


def test_c_and_fortran_images_agree_on_a_large_grid():
    # Long runs of inside points take the vector paths' pair loads on the
    # Fortran image, the strided loads on the C image.
    rng = np.random.default_rng(3)
    image = rng.standard_normal((301, 257))
    gy, gx = np.mgrid[-1:302:0.37, -1:258:0.41]
    c = edgekit.bisample(image, gx, gy)
    f = edgekit.bisample(np.asfortranarray(image), gx, gy)
    assert (bits(c) == bits(f)).all()
    assert (bits(c[::97, ::89]) == bits([[rule.sample(image, a, b) for a, b in zip(r, s)]
                                         for r, s in zip(gx[::97, ::89], gy[::97, ::89])])).all()


def test_out_receives_the_samples_and_is_returned():
    rng = np.random.default_rng(5)
    image = rng.standard_normal((20, 30))
    x = rng.uniform(0, 29, (4, 6))
    y = rng.uniform(0, 19, (4, 6))
    out = np.full((4, 6), np.nan)
    result = edgekit.bisample(image, x, y, out=out)
    assert result is out
    assert (bits(out) == bits(edgekit.bisample(image, x, y))).all()


scipy_ndimage = pytest.importorskip("scipy.ndimage")


def test_scipy_grid_constant_agrees_in_value_and_exactly_at_whole_points():
    rng = np.random.default_rng(17)
    image = rng.uniform(-10, 10, (64, 48))
    x = rng.uniform(-1.5, 48.5, 20000)
    y = rng.uniform(-1.5, 64.5, 20000)
    ours = edgekit.bisample(image, x, y)
    theirs = scipy_ndimage.map_coordinates(image, [y, x], order=1, mode="grid-constant",
                                           cval=0.0, prefilter=False)
    np.testing.assert_allclose(ours, theirs, rtol=0, atol=1e-13 * np.abs(image).max())
    # Whole points have one term of weight 1: no term order to differ.
    wx = rng.integers(0, 48, 5000).astype(np.float64)
    wy = rng.integers(0, 64, 5000).astype(np.float64)
    ours = edgekit.bisample(image, wx, wy)
    theirs = scipy_ndimage.map_coordinates(image, [wy, wx], order=1, mode="grid-constant",
                                           cval=0.0, prefilter=False)
    assert (ours == theirs).all()
    assert (ours == image[wy.astype(int), wx.astype(int)]).all()


def test_eight_threads_give_one_call_bit_for_bit():
    rng = np.random.default_rng(23)
    image = rng.standard_normal((512, 384))
    x = rng.uniform(-1, 384, 1 << 20)
    y = rng.uniform(-1, 512, 1 << 20)
    whole = edgekit.bisample(image, x, y)
    parts = np.full_like(whole, np.nan)
    chunks = np.array_split(np.arange(x.size), 8)
    barrier = threading.Barrier(8)

    def work(index):
        barrier.wait()
        for _ in range(3):  # each thread overwrites its chunk, in step with the others
            edgekit.bisample(image, x[index], y[index], out=parts[index[0]:index[-1] + 1])

    threads = [threading.Thread(target=work, args=(chunk,)) for chunk in chunks]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert (bits(parts) == bits(whole)).all()


def test_profile_xy_follows_profilexy_and_feeds_profcost():
    # A disc of radius 20 at (31, 31), landmarks on a circle of radius 16
    # running clockwise on the screen: the normals point outward and every
    # pick lies about 4 pixels out, as in profilexy's help.
    yy, xx = np.mgrid[0:64, 0:64]
    image = (np.hypot(xx - 31.0, yy - 31.0) < 20).astype(np.float64)
    t = 2 * np.pi * np.arange(48) / 48
    offsets = np.arange(-10, 10.5, 0.5)
    x, y = edgekit.profile_xy(31 + 16 * np.cos(t), 31 + 16 * np.sin(t), offsets, True)
    assert x.shape == (48, offsets.size)
    np.testing.assert_allclose(x[:, 21] - x[:, 20], 0.5 * np.cos(t), atol=1e-14)
    np.testing.assert_allclose(y[:, 21] - y[:, 20], 0.5 * np.sin(t), atol=1e-14)
    x, y = edgekit.limitxy(x, y, 64, 64)
    _, picks, _, strength = edgekit.profcost(x, y, offsets, 0, image)
    assert set(picks.tolist()) <= {3.5, 4.0} and (strength > 0).all()


def test_profile_xy_loses_a_landmark_that_is_not_finite_and_its_neighbours():
    cx = np.array([0.0, 4.0, 4.0, 2.0, 0.0])
    cy = np.array([0.0, 0.0, 3.0, np.inf, 3.0])
    x, y = edgekit.profile_xy(cx, cy, [0.0, 1.0], True)
    lost = np.isnan(x).all(axis=1)
    assert lost.tolist() == [False, False, True, True, True]
    assert np.isnan(y[lost]).all() and np.isfinite(x[~lost]).all()


def test_the_docstrings_examples_hold():
    import doctest
    failures, tried = doctest.testmod(edgekit)
    assert tried > 0 and failures == 0
