%BISAMPLE  Bilinear samples of an image at fractional, 1-based points.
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
%     I  double matrix, the image.
%
%   Output
%     V  double matrix of X's size, rows(X) x numel(X)/rows(X).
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
%     notDouble  an input that is not a double array (single, integers,
%                logical, char, cell and struct are refused; complex doubles
%                are accepted and only their real part is read)
%     sparse     a sparse input
%     shortY     Y has fewer elements than X
%     tooLarge   an input with 2^31 or more rows, columns or elements
%   Inputs are never changed.
%
%   Example
%     I = [1 2; 3 4];
%     V = bisample([1 2 1.5], [2 1 1.5], I)
%     % V = [3 2 2.5]
%
%   See also LIMITXY, PROFCOST, INTERP2.
