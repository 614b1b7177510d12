% bisample in Octave: the results the sampling rule fixes, bit for bit, and
% agreement with Octave's own linear interpolation on random points.

%!shared I2
%! I2 = [1 2; 3 4];

## Whole-number points return the element itself: the bits, a NaN's payload
## included, except -0, which comes out +0 because the sum starts at +0.
%!test
%! nan_payload = typecast (uint64 (0x7FF800000000BEEF), "double");
%! I = [-0, 5.5; nan_payload, -Inf; realmin / 4, 1e308];
%! [y, x] = ndgrid (1:3, 1:2);
%! expected = I;
%! expected(1,1) = 0;
%! assert (bits_of (bisample (x, y, I)), bits_of (expected));

## A signalling NaN element comes out quiet, with its payload.
%!test
%! signalling = typecast (uint64 (0x7FF0000000000001), "double");
%! v = bisample (1, 1, signalling);
%! assert (bits_of (v), uint64 (0x7FF8000000000001));

## The 2 x 2 image: the four terms enter as 0.25 * 1, 0.25 * 3, 0.25 * 2,
## 0.25 * 4; a whole-number row takes that row alone.
%!assert (bisample ([1.5 2 1 2], [1.5 1.25 2 1], I2), [2.5 2.5 3 2])
%!assert (bisample ([1 2 1.5], [2 1 1.5], I2), [3 2 2.5])

## The last column and row are inside: x = cols, y = rows read only the last
## element, so a NaN one step farther never enters. 1 x 3 image (5, NaN, 7).
%!test
%! I = [5 NaN 7];
%! assert (bisample ([1 3 1.5 2.5], [1 1 1 1], I), [5 7 NaN NaN]);
%! assert (bisample (1, 1, 9), 9);

## x = 1 + 2^-52 already takes column 2, with weight 2^-52; only an exact
## whole number drops it.
%!test
%! x = 1 + 2^-52;
%! assert (bits_of (bisample (x, 1, [1 2])), bits_of (1 + 2^-52));
%! assert (isnan (bisample (x, 1, [1 NaN])));
%! assert (bisample (1, 1, [1 NaN]), 1);

## A NaN or -Inf coordinate selects no neighbour: +0, even on an image of NaN.
%!test
%! v = bisample ([NaN 1 -Inf 1], [1 NaN 1 -Inf], NaN (2, 2));
%! assert (bits_of (v), zeros (1, 4, "uint64"));

## Outside the image the neighbours count as 0 and are never read: within a
## pixel of the border the sample blends with 0, farther out it is +0; so is
## +Inf, and a finite value too large for an index.
%!test
%! I = [4 8; 12 16];
%! assert (bisample ([0.5 2.5 1 1], [1 1 0.75 2.25], I), [2 4 3 9]);
%! far = [0 3 -0.5 1e300 Inf 2^31 -2^31 1 1 1 1];
%! down = [1 1 1 1 1 1 1 0 3 Inf 1e300];
%! assert (bits_of (bisample (far, down, I)), zeros (1, 11, "uint64"));
%! assert (bits_of (bisample (0.5, 1, [NaN 7])), bits_of (NaN));

## An affine image is reproduced exactly at dyadic points: the weights and the
## terms are exact there, so any slip in a weight or a neighbour shows.
%!test
%! rows = 9; cols = 14;
%! [r, c] = ndgrid (1:rows, 1:cols);
%! affine = @(x, y) 3 * x - 5 * y + 0.5;
%! I = affine (c, r);
%! rand ("state", 11);
%! x = 1 + (cols - 1) * floor (rand (200, 3) * 1024) / 1024;
%! y = 1 + (rows - 1) * floor (rand (200, 3) * 1024) / 1024;
%! assert (bisample (x, y, I), affine (x, y));

## Shapes: the output has X's size, N-D included, whatever Y's shape; empty X
## gives an empty output of X's shape without reading Y or I.
%!test
%! I = magic (4);
%! X = [1 2 3; 1.5 2.5 3.5];
%! Y = [1 2; 3 4; 2 3];
%! assert (bisample (X, Y, I), bisample (X(:)', Y(:)', I)(reshape (1:6, 2, 3)));
%! assert (size (bisample (zeros (0, 3), [], [])), [0 3]);
%! assert (size (bisample (zeros (4, 0), [], [])), [4 0]);
%! X3 = 1 + 3 * rand (2, 3, 4);
%! V = bisample (X3, X3(:), I);
%! assert (size (V), [2 3 4]);
%! assert (bits_of (V), bits_of (reshape (bisample (X3(:)', X3(:)', I), 2, 3, 4)));
%! assert (size (bisample (ones (1, 2, 0, 3), [], I)), [1 2 0 3]);

## Images of every class that double holds exactly: bit for bit the result
## on double (I); RGB and other N-D images are refused.
%!test
%! rand ("state", 12);
%! I = floor (rand (6, 9) * 250) - (0:8) * 3;
%! x = [0.5, 1, 4.75, 9, 9.5, 1 + 8 * rand(1, 200)];
%! y = [1, 0.25, 6, 3.5, 6, 1 + 5 * rand(1, 200)];
%! for cls = {"double", "single", "logical", "int8", "uint8", "int16", "uint16", "int32", "uint32"}
%!   J = cast (I, cls{1});
%!   assert (isequal (bits_of (bisample (x, y, J)), bits_of (bisample (x, y, double (J)))), cls{1});
%! end
%! S = single ([1.5 NaN; Inf -0]);
%! assert (bits_of (bisample ([1 1.5 2], [1 1 2], S)), bits_of (bisample ([1 1.5 2], [1 1 2], double (S))));
%! assert (bisample (2, 1, uint8 ([1 255])), 255);
%!error id=bisample:imageClass bisample (1, 1, int64 (1))
%!error id=bisample:imageClass bisample (1, 1, uint64 (1))
%!error id=bisample:imageClass bisample (1, 1, "a")
%!error <480 x 640 x 3; take one channel> bisample (1, 1, zeros (480, 640, 3, "uint8"))
%!error id=bisample:notMatrix bisample (1, 1, ones (2, 2, 2))

## The image passed first, in interp2's order, shows as an X larger than Y
## with Y and I alike; only then does the message say to pass it last.
%!test
%! I = magic (20);
%! [X, Y] = meshgrid (1:0.5:3);
%! calls = {{I, X, Y},        "shortY",    true;
%!          {uint8(I), X, Y}, "notDouble", true;
%!          {X, Y(1:3), I},   "shortY",    false;
%!          {int32(X), Y, I}, "notDouble", false;
%!          {I, X, Y(:)'},    "shortY",    false};
%! for k = 1:rows (calls)
%!   raised = "";
%!   try
%!     bisample (calls{k,1}{:});
%!   catch err
%!     raised = err.identifier;
%!     hinted = ! isempty (strfind (err.message, "interp2's order, pass it last"));
%!   end
%!   assert (raised, ["bisample:" calls{k,2}]);
%!   assert (hinted == calls{k,3}, "call %d: %s", k, err.message);
%! end

## Complex inputs: only the real parts are read, and the output is real.
%!test
%! I = [1 2; 3 4];
%! V = bisample (complex ([1.5 2], [7 -1]), complex ([1 1.5], 3), complex (I, 100));
%! assert (isreal (V));
%! assert (V, bisample ([1.5 2], [1 1.5], I));

## One array as both X and Y, and inputs unchanged by the call.
%!test
%! I = rand (5, 5);
%! X = 1 + 4 * rand (3, 4);
%! before = {bits_of(X), bits_of(I)};
%! V = bisample (X, X, I);
%! assert (V, bisample (X, X + 0, I));
%! assert ({bits_of(X), bits_of(I)}, before);

## Octave's interp2 (I, X, Y, "linear") on random points inside images of
## several shapes. Both interpolate bilinearly but round differently, so they
## agree to within a few units in the last place of the largest magnitude in
## the image: the bound is 4 * eps (max (abs (I(:)))). interp2 needs two
## points along each dimension: 1 x n and n x 1 images are compared with
## interp1 along their one dimension, and a 1 x 1 image has the single point
## (1, 1) in its domain. Inputs are unchanged by each call.
%!test
%! rand ("state", 12);
%! worst = 0;
%! shapes = [2 2; 2 7; 7 2; 5 9; 16 11; 40 64; 63 17];
%! for k = 1:rows (shapes)
%!   rows_ = shapes(k,1); cols_ = shapes(k,2);
%!   I = (rand (rows_, cols_) - 0.3) * 10^(4 * rand () - 2);
%!   x = 1 + (cols_ - 1) * rand (1, 500);
%!   y = 1 + (rows_ - 1) * rand (1, 500);
%!   x(1:4) = [1 cols_ 1 cols_]; y(1:4) = [1 1 rows_ rows_];
%!   bound = 4 * eps (max (abs (I(:))));
%!   before = {bits_of(x), bits_of(y), bits_of(I)};
%!   difference = max (abs (bisample (x, y, I) - interp2 (I, x, y, "linear")));
%!   assert (isequal ({bits_of(x), bits_of(y), bits_of(I)}, before), "an input changed");
%!   assert (difference <= bound, "%d x %d image: off by %g, bound %g", rows_, cols_, difference, bound);
%!   worst = max (worst, difference / eps (max (abs (I(:)))));
%! end
%! for n = [2 3 10 51]
%!   I = rand (1, n) - 0.5;
%!   x = 1 + (n - 1) * rand (1, 300);
%!   bound = 4 * eps (max (abs (I)));
%!   assert (max (abs (bisample (x, ones (1, 300), I) - interp1 (I, x, "linear"))) <= bound);
%!   assert (max (abs (bisample (ones (1, 300), x, I') - interp1 (I, x, "linear"))) <= bound);
%! end
%! assert (bisample (1, 1, pi), pi);
%! printf ("bisample vs interp2: worst %.2f units in the last place of max |I|\n", worst);

## What is not a misfit: complex coordinates, an empty X with empty Y and I,
## a longer Y than needed, images of class uint8 and logical, an X of more
## than two dimensions.
%!test
%! assert (bisample (complex (1, 2), 1, 5), 5);
%! assert (size (bisample (zeros (0, 2), zeros (3, 0), [])), [0 2]);
%! assert (bisample ([1 2], [1 1 7 7], [3 4]), [3 4]);
%! assert (bisample (2, 1, uint8 ([3 4])), 4);
%! assert (bisample (1.5, 1, true (1, 2)), 1);
%! assert (size (bisample (ones (2, 1, 3), ones (6, 1), 5)), [2 1 3]);
