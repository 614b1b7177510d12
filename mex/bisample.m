%BISAMPLE  Bilinear samples of an image at fractional, 1-based points.
%
%   V = BISAMPLE(X, Y, I) returns, for every point (X(n), Y(n)), the value of
%   the image I there by bilinear interpolation between the nearest elements.
%   X holds column coordinates and Y row coordinates, both 1-based: X = 1 is
%   the first column, X = 2.5 lies halfway between columns 2 and 3.
%
%   Inputs
%     X  double array, the column coordinates. Its size sets the size of V.
%     Y  double array, the row coordinates, with at least as many elements
%        as X. Its own shape does not matter: Y(n) pairs with X(n) in
%        storage (column-major) order.
%     I  the image: a matrix of class double, single, logical, int8, uint8,
%        int16, uint16, int32 or uint32 (as IMREAD gives it). Each element is
%        converted to double when it is read, so the result is bit for bit
%        that on double(I); no converted copy is made. One channel only: take
%        I(:, :, k) or convert an RGB image to grey first.
%
%   Output
%     V  double array of X's size (N-D included).
%        V(n) = sum of w * I(l, k) over the neighbours, with the weights
%        w = (1 - |X(n) - k|) * (1 - |Y(n) - l|), summed from +0.0.
%
%   The neighbours are the columns k with |X(n) - k| < 1 and the rows l with
%   |Y(n) - l| < 1, strictly: at a whole-number coordinate only that column
%   (or row) is read, so X = size(I, 2) and Y = size(I, 1) read the last
%   element and nothing past it. A whole-number point returns the element
%   itself, except that -0 gives +0. A NaN or Inf element among the
%   neighbours makes the sample NaN or Inf.
%
%   Outside the image
%     The image is taken as surrounded by zeros, which are never read. A
%     point less than one pixel outside blends the border elements with 0
%     (X = 0.5 on column 1 gives half of it); a point one pixel or more
%     outside, a NaN or an infinite coordinate gives +0. Use LIMITXY first to
%     keep every point inside.
%
%   Limits and errors (identifier bisample:<reason>)
%     nargin     not exactly three inputs
%     nargout    more than one output requested
%     notDouble  X or Y is not a double array (complex doubles are accepted
%                and only their real part is read)
%     imageClass I is int64, uint64 or not numeric (char, cell, struct)
%     notMatrix  I has more than two dimensions (an RGB image, say)
%     sparse     a sparse input
%     shortY     Y has fewer elements than X; often the image passed first,
%                as INTERP2 takes it: the image goes last here
%     tooLarge   an input with 2^31 or more rows, columns or elements
%   Inputs are never changed.
%
%   Example
%     I = [1 2; 3 4];
%     V = bisample([1 2 1.5], [2 1 1.5], I)
%     % V = [3 2 2.5]
%
%   See also LIMITXY, PROFCOST, INTERP2.

% Checks and a demo in Octave's test format: `test bisample` and
% `demo bisample` run them, reading this file beside the module.

% The example above: row 2 of column 1, row 1 of column 2, then the mean of
% all four elements, each term exact.
%!assert (bisample ([1 2 1.5], [2 1 1.5], [1 2; 3 4]), [3 2 2.5])

% Whole-number coordinates take their own column or row alone: on the last
% column nothing past it is read, so the NaN there never enters.
%!assert (bisample ([1 2 1.5], [1 1 1], [5 7 NaN]), [5 7 6])

% Outside the image the neighbours count as 0 and are never read: half a
% pixel out gives half the border element; a pixel or more out, a NaN or an
% infinite coordinate gives +0, even on an image of NaN.
%!test
%! I = [4 8; 12 16];
%! assert (bisample ([0.5 2.5 1 1], [1 1 0.5 2.5], I), [2 4 2 6]);
%! V = bisample ([0 3 NaN Inf -Inf 1 1], [1 1 1 1 1 0 3], NaN (2, 2));
%! assert (V, zeros (1, 7));
%! assert (all (1 ./ V == Inf), "a sample outside is -0");

% V has X's size; Y pairs with X in storage order, whatever its shape.
%!test
%! I = magic (4);
%! X = [1 2 3; 1.5 2.5 3.5];
%! Y = [1 2 1.5 3 4 2.5];
%! V = bisample (X, Y, I);
%! assert (size (V), [2 3]);
%! assert (V(2,3), (I(2,3) + I(2,4) + I(3,3) + I(3,4)) / 4);
%! assert (V(:)', bisample (X(:)', Y, I));

% Misfits, each with its identifier. The coordinates must be double.
%!error id=bisample:nargin bisample (1, 1)
%!error id=bisample:nargout [V, W] = bisample (1, 1, 1)
%!error id=bisample:notDouble bisample (single (1), 1, 1)
%!error id=bisample:notDouble bisample (1, {1}, 1)
%!error id=bisample:sparse bisample (sparse (1), 1, 1)
%!error id=bisample:shortY bisample ([1 2], 1, magic (2))

%!demo
%! % A rotated crop: a 160 x 200 window turned by 30 degrees about the peak
%! % of Octave's sombrero picture, sampled in one call. The window reaches
%! % past the picture's top, where the samples are 0. Every run prints
%! % the same: 160 x 200 samples, 1782 of them past the top, mean 161.4.
%! I = double (rgb2gray (imread ("octave-sombrero.png")));
%! [u, v] = meshgrid (-99.5:99.5, -79.5:79.5);   % window pixels
%! turn = pi / 6;
%! centre = [245, 80];                           % x (column), y (row)
%! X = centre(1) + cos (turn) * u - sin (turn) * v;
%! Y = centre(2) + sin (turn) * u + cos (turn) * v;
%! crop = bisample (X, Y, I);
%! printf ("%d x %d samples, %d of them past the top, mean %.4g\n", size (crop), ...
%!         nnz (Y <= 0), mean (crop(:)));
%! % Shown where there is a display; drawn unseen where there is none.
%! figure ("visible", merge (have_window_system (), "on", "off"));
%! colormap (gray (256));
%! subplot (1, 2, 1);
%! imagesc (I);
%! axis image;
%! hold on;
%! frame = @(A) A([1, end], [1, end])([1 2 4 3 1]);   % corners, round and back
%! plot (frame (X), frame (Y), "r-", "linewidth", 2);
%! title ("image and window");
%! subplot (1, 2, 2);
%! imagesc (crop);
%! axis image;
%! title ("bisample (X, Y, I)");
