"""Exact bilinear sampling, coordinate clamping and profile edge costs.

The rule of the edgekit modules for MATLAB and Octave, for NumPy arrays.
Coordinates are 0-based, x the column and y the row: every result at x
equals, bit for bit, the module's result at X whenever x = X - 1 (see
docs/python.md). Images are 2-D arrays of float64, float32, bool, int8,
uint8, int16, uint16, int32 or uint32, in any memory order, read in place.
Outputs are float64. The kernels run without the interpreter's lock, so
threads sampling at once run at once.
"""

import numpy as np

from . import _edgekit

__all__ = ["bisample", "limitxy", "profcost", "profile_xy"]

_IMAGE_TYPES = "float64, float32, bool, int8, uint8, int16, uint16, int32 or uint32"
# Kind and item size of each image class the modules take.
_IMAGE_KINDS = {("f", 8), ("f", 4), ("b", 1), ("u", 1), ("i", 1), ("u", 2), ("i", 2),
                ("u", 4), ("i", 4)}
_MAX_EXACT = 2 ** 53
_MAX_ELEMENTS = 2 ** 31 - 1
_MAX_PROFILES = 8
_MAX_PROFILE_SAMPLES = 51


def _shape(a):
    return " x ".join(str(n) for n in a.shape) if a.ndim else "a scalar"


def _image(function, image, name="image"):
    """image as a 2-D array the core reads in place."""
    # An ndarray, the common case, goes straight through: this runs with the
    # interpreter's lock held, once per call of every thread.
    if type(image) is not np.ndarray and not isinstance(image, (list, tuple)) and \
            not hasattr(image, "__array_interface__") and not hasattr(image, "__array__"):
        raise TypeError(f"{function}: {name} must be a 2-D array; got {type(image).__name__}")
    a = np.asarray(image)
    if (a.dtype.kind, a.dtype.itemsize) not in _IMAGE_KINDS:
        raise TypeError(f"{function}: {name} must be {_IMAGE_TYPES}; got {a.dtype}")
    if a.ndim != 2:
        raise ValueError(f"{function}: {name} is {_shape(a)}; "
                         "take one channel or convert to grey first")
    if a.size > _MAX_ELEMENTS or max(a.shape) > _MAX_ELEMENTS:
        raise ValueError(f"{function}: {name} is {_shape(a)}; at most 2147483647 rows, "
                         "columns and elements are allowed")
    # The core reads whole, non-negative element strides in the native byte
    # order; anything else (a reversed view, a byte-swapped array) is copied.
    row_step, col_step = a.strides
    if (not a.dtype.isnative or row_step < 0 or col_step < 0 or row_step % a.itemsize
            or col_step % a.itemsize):
        a = np.ascontiguousarray(a, dtype=a.dtype.newbyteorder("="))
    return a


def _values(function, value, name):
    """value as a C-contiguous array of a type that double holds exactly."""
    a = np.asarray(value)
    kind = a.dtype.kind
    if kind not in "biuf":
        raise TypeError(f"{function}: {name} must be a real numeric array; got {a.dtype}")
    if kind == "f" and a.itemsize < 4:
        a = a.astype(np.float32)  # exact
    elif kind == "f" and a.itemsize > 8:
        raise TypeError(f"{function}: {name} must be of a type that double holds exactly; "
                        f"got {a.dtype}: pass it as float64")
    elif kind in "iu" and a.itemsize == 8 and a.size:
        if a.max() > _MAX_EXACT or (kind == "i" and a.min() < -_MAX_EXACT):
            raise ValueError(f"{function}: {name} holds integers beyond 2^53, which double "
                             "does not hold exactly")
    if not a.dtype.isnative:
        a = a.astype(a.dtype.newbyteorder("="))
    return np.ascontiguousarray(a)


def _points(function, x, y):
    xs = _values(function, x, "x")
    ys = _values(function, y, "y")
    if xs.shape != ys.shape:
        raise ValueError(f"{function}: x is {_shape(xs)} and y is {_shape(ys)}; "
                         "pass one y for each x, in the same shape")
    if xs.size > _MAX_ELEMENTS:
        raise ValueError(f"{function}: x is {_shape(xs)}; at most 2147483647 elements "
                         "are allowed")
    return xs, ys


def _output(function, out, shape):
    if out is None:
        return np.empty(shape, dtype=np.float64)
    if not isinstance(out, np.ndarray):
        raise TypeError(f"{function}: out must be a NumPy array; got {type(out).__name__}")
    if out.dtype != np.float64:
        raise TypeError(f"{function}: out must be float64; got {out.dtype}")
    if out.shape != tuple(shape):
        raise ValueError(f"{function}: out is {_shape(out)}; it must be x's shape, "
                         f"{' x '.join(str(n) for n in shape) or 'a scalar'}")
    if not out.flags.writeable:
        raise ValueError(f"{function}: out is read-only")
    if not out.flags.c_contiguous:
        raise ValueError(f"{function}: out must be C-contiguous")
    return out


def bisample(image, x, y, out=None):
    """Bilinear samples of image at the 0-based points (x, y).

    x is the column coordinate and y the row: out[k] = the rule at
    (x[k], y[k]), the module's bisample at X = x + 1, Y = y + 1, bit for
    bit. The sampling domain is 0 <= x <= cols - 1, 0 <= y <= rows - 1;
    neighbours outside the image count as 0 and are never read, and a NaN or
    -inf coordinate gives +0.0. Returns a float64 array of x's shape, or
    writes into out (float64, x's shape, C-contiguous, writable).

    >>> import numpy as np, edgekit
    >>> edgekit.bisample(np.array([[1.0, 2.0], [3.0, 4.0]]), [0.5, 1.0], [0.5, 0.0])
    array([2.5, 2. ])
    """
    img = _image("bisample", image)
    xs, ys = _points("bisample", x, y)
    result = _output("bisample", out, xs.shape)
    _edgekit.sample(img, xs.reshape(-1), ys.reshape(-1), result.reshape(-1))
    return result


def limitxy(x, y, width, height):
    """x clamped into [0, width - 1] and y into [0, height - 1].

    The 0-based clamp, with limitxy's rule: the lower bound first, then the
    upper, so NaN stays NaN and a bound below 0 wins. Equal, bit for bit, to
    the module's limitxy(X, Y, W, H) - 1 at X = x + 1. With width and height
    the image's column and row counts, every point that is not NaN lands in
    bisample's sampling domain. Returns two float64 arrays of x's shape.

    >>> import edgekit
    >>> edgekit.limitxy([-2.0, 3.5, 9.0], [0.5, 1.0, -1.0], 8, 4)
    (array([0. , 3.5, 7. ]), array([0.5, 1. , 0. ]))
    """
    xs, ys = _points("limitxy", x, y)
    bounds = []
    for name, bound in (("width", width), ("height", height)):
        b = np.asarray(bound)
        if b.dtype.kind not in "biuf":
            raise TypeError(f"limitxy: {name} must be a real number; got {b.dtype}")
        if b.size != 1:
            raise ValueError(f"limitxy: {name} must be one number; got {_shape(b)}")
        bounds.append(float(b.reshape(-1)[0]))
    clamped_x = np.empty(xs.shape, dtype=np.float64)
    clamped_y = np.empty(xs.shape, dtype=np.float64)
    _edgekit.clamp(xs.reshape(-1), ys.reshape(-1), bounds[0], bounds[1],
                   clamped_x.reshape(-1), clamped_y.reshape(-1))
    return clamped_x, clamped_y


def profcost(x, y, p, r, image):
    """Edge picks along profiles and their squared-deviation cost.

    x and y are M x N: row q is profile q, N points, 0-based. Each profile
    is sampled with bisample's rule, rated with the five-tap response at its
    positions 3 .. N - 4, and reports p[i] at its strongest position i.
    Returns (cost, picks, positions, strengths), the last three of M
    elements each: picks[q] = p at profile q's edge (0 where none),
    positions[q] its 0-based position (-1 where none), strengths[q] the
    response there (0 where none), and cost the sum of (picks[q] - r)^2.
    Bit for bit the module's profcost at X = x + 1 (its AT - 1 for the
    positions). r is the reference value, a number or the first element of
    an array.

    >>> import numpy as np, edgekit
    >>> image = np.repeat([[0.0] * 4 + [1.0] * 5], 3, axis=0)
    >>> cost, picks, at, strength = edgekit.profcost(
    ...     [np.arange(9.0)], [np.ones(9)], np.arange(9.0), 0, image)
    >>> picks, at, strength
    (array([3.]), array([3.]), array([3.]))
    """
    xs, ys = _points("profcost", x, y)
    if xs.ndim != 2:
        raise ValueError(f"profcost: x is {_shape(xs)}; profiles are the rows of a matrix, "
                         "samples its columns")
    rows, cols = xs.shape
    if cols > _MAX_PROFILE_SAMPLES:
        raise ValueError(f"profcost: x has {cols} columns (samples per profile); at most "
                         f"{_MAX_PROFILE_SAMPLES} are allowed: sample each profile at "
                         f"{_MAX_PROFILE_SAMPLES} points or fewer")
    ps = _values("profcost", p, "p").reshape(-1)
    if cols >= 7 and ps.size < cols - 3:
        raise ValueError(f"profcost: p has {ps.size} element{'s' if ps.size != 1 else ''}; "
                         f"it needs at least {cols - 3}, N - 3 for profiles of N = {cols} "
                         "points (the columns of x), since an edge can be at any point up "
                         "to N - 3")
    rs = _values("profcost", r, "r").reshape(-1)
    if rows > 0 and rs.size < 1:
        raise ValueError("profcost: r has 0 elements; it needs at least 1, the reference value")
    ref = float(rs[0]) if rs.size else 0.0
    img = _image("profcost", image)
    slots = max(_MAX_PROFILES, rows)
    picks = np.zeros(slots)
    positions = np.zeros(slots)
    strengths = np.zeros(slots)
    cost = _edgekit.profile(xs.reshape(-1), ys.reshape(-1), rows, cols, ps, ref, img,
                            picks, positions, strengths)
    # 1-based positions, 0 where none, become 0-based, -1 where none.
    return cost, picks[:rows], positions[:rows] - 1.0, strengths[:rows]


def profile_xy(cx, cy, offsets, closed=True):
    """Points along the normals of a contour, one profile per landmark.

    Row k of the returned (x, y), each M x N, holds the points
    (cx[k], cy[k]) + offsets[j] * (nx[k], ny[k]), with the unit normal
    n = (ty, -tx) / hypot(tx, ty) of the tangent t, the central difference
    of the landmarks on either side (wrapping round on a closed contour, the
    one-sided differences at the ends of an open one); the rule of the
    toolkit's profilexy.m, on the coordinates as given (0-based here). A
    landmark that is not finite makes its profile and its neighbours' NaN.
    Raises ValueError for two landmarks that give a tangent of length 0.

    >>> import numpy as np, edgekit
    >>> x, y = edgekit.profile_xy([1.0, 2.0, 2.0, 1.0], [1.0, 1.0, 2.0, 2.0], [0.0, 1.0])
    >>> x.shape
    (4, 2)
    """
    cxs = _values("profile_xy", cx, "cx").astype(np.float64).reshape(-1)
    cys = _values("profile_xy", cy, "cy").astype(np.float64).reshape(-1)
    offs = _values("profile_xy", offsets, "offsets").astype(np.float64).reshape(-1)
    if cxs.size != cys.size:
        raise ValueError("profile_xy: cx and cy must have as many elements, one for each "
                         f"landmark; got {cxs.size} and {cys.size}")
    closed = bool(closed)
    m = cxs.size
    if m < 2 + closed:
        kind = "a closed" if closed else "an open"
        raise ValueError(f"profile_xy: {kind} contour needs at least {2 + closed} landmarks; "
                         f"cx and cy hold {m}")
    index = np.arange(m)
    if closed:
        following = (index + 1) % m
        preceding = (index - 1) % m
    else:
        following = np.minimum(index + 1, m - 1)
        preceding = np.maximum(index - 1, 0)
    tx = cxs[following] - cxs[preceding]
    ty = cys[following] - cys[preceding]
    length = np.hypot(tx, ty)
    if not length.all():
        flat = int(np.flatnonzero(length == 0)[0])
        raise ValueError(f"profile_xy: landmarks {preceding[flat]} and {following[flat]} of "
                         f"cx and cy are the same point, ({cxs[following[flat]]:g}, "
                         f"{cys[following[flat]]:g}), so the tangent at landmark {flat}, "
                         "their difference, has length 0")
    if not np.isfinite(length).all():
        # A tangent too long for a double, at half its size (exact there).
        over = np.isinf(length)
        tx[over] = cxs[following[over]] / 2 - cxs[preceding[over]] / 2
        ty[over] = cys[following[over]] / 2 - cys[preceding[over]] / 2
        length[over] = np.hypot(tx[over], ty[over])
        lost = ~(np.isfinite(cxs) & np.isfinite(cys))
        lost = lost | lost[following] | lost[preceding]
        length[lost] = np.nan
    nx = ty / length
    ny = -tx / length
    x = cxs[:, None] + nx[:, None] * offs[None, :]
    y = cys[:, None] + ny[:, None] * offs[None, :]
    return x, y
