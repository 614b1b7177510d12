"""The sampling rule, transcribed point by point in plain Python floats (each
operation an IEEE double, rounded as written), for the properties to check
the extension against: the 0-based point (x, y) is sampled at the 1-based
(x + 1, y + 1) by the modules' rule."""

import numpy as np


def sample(image, x, y):
    rows, cols = image.shape
    X = float(x) + 1.0
    Y = float(y) + 1.0
    fx = float(np.floor(X))
    fy = float(np.floor(Y))
    total = 0.0
    for k in (fx, fx + 1.0):
        a = abs(X - k)
        if not (a < 1.0) or k < 1.0 or k > cols:
            continue
        for l in (fy, fy + 1.0):
            b = abs(Y - l)
            if not (b < 1.0) or l < 1.0 or l > rows:
                continue
            w = (1.0 - a) * (1.0 - b)
            total = total + w * float(image[int(l) - 1, int(k) - 1])
    return total


def response(s, i):
    return abs(((s[i - 2] + 2.0 * s[i - 1]) - 2.0 * s[i + 1]) - s[i + 2])


def profile_cost(image, x, y, p, ref):
    """(cost, picks, positions, strengths) of profcost's rule, 0-based
    positions and -1 where a profile has no pick."""
    rows, cols = x.shape
    picks = np.zeros(rows)
    positions = np.full(rows, -1.0)
    strengths = np.zeros(rows)
    for q in range(rows):
        s = [sample(image, x[q, j], y[q, j]) for j in range(cols)]
        best = 0.0
        for i in range(3, cols - 3):
            r = response(s, i)
            if r > best:
                best = r
                picks[q] = p[i]
                positions[q] = i
                strengths[q] = r
    cost = 0.0
    for q in range(rows):
        d = picks[q] - ref
        cost = cost + d * d
    return cost, picks, positions, strengths


def bits(values):
    return np.asarray(values, dtype=np.float64).view(np.uint64)
