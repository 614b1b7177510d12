%LIMITXY  Clamp point coordinates into an image's index range.
%
%   [XC, YC] = LIMITXY(X, Y, W, H) returns X clamped into [1, W] and Y clamped
%   into [1, H]. With W = size(I, 2) and H = size(I, 1), every clamped point
%   whose coordinates are not NaN lies inside the image I, where BISAMPLE
%   reads only the image.
%
%   Inputs
%     X  double array, the column coordinates. Its size sets the outputs'.
%     Y  double array, the row coordinates, with at least as many elements
%        as X; Y(n) pairs with X(n) in storage (column-major) order.
%     W  double array; W(1) is the upper bound for X.
%     H  double array; H(1) is the upper bound for Y.
%     W and H must not be empty unless X is.
%
%   Outputs
%     XC  double array of X's size (N-D included).
%     YC  the same for Y, made only when asked for.
%
%   Each value v with bound b becomes: 1 if v < 1; then b if v > b. Both
%   comparisons are strict, so
%     - a NaN value stays NaN (unlike min(max(v, 1), b), which drops it);
%     - a NaN bound leaves only the lower clamp;
%     - a bound below 1 wins: every value that is not NaN becomes b;
%     - -Inf becomes 1 and +Inf becomes b (or stays +Inf when b is +Inf);
%     - 1 and b themselves come out unchanged, bit for bit.
%
%   Outside the image
%     A point outside [1, W] x [1, H] moves to the nearest point of that
%     rectangle, each coordinate on its own; a NaN coordinate stays NaN, and
%     BISAMPLE and PROFCOST sample such a point as 0.
%
%   Limits and errors (identifier limitxy:<reason>)
%     nargin      not exactly four inputs
%     nargout     more than two outputs requested
%     notDouble   an input that is not a double array (complex doubles are
%                 accepted and only their real part is read)
%     sparse      a sparse input
%     shortY      Y has fewer elements than X
%     emptyBound  W or H is empty while X is not
%     tooLarge    an input with 2^31 or more rows, columns or elements
%   Inputs are never changed.
%
%   Example
%     I = magic(4);
%     [XC, YC] = limitxy([0 2.5 9], [-1 3 NaN], size(I, 2), size(I, 1))
%     % XC = [1 2.5 4], YC = [1 3 NaN]
%     V = bisample(XC, YC, I);
%
%   See also BISAMPLE, PROFCOST.

% Checks in Octave's test format: `test limitxy` runs them, reading this
% file beside the module.

% The example above.
%!test
%! [XC, YC] = limitxy ([0 2.5 9], [-1 3 NaN], 4, 4);
%! assert (XC, [1 2.5 4]);
%! assert (YC, [1 3 NaN]);

% A point outside moves to the nearest point of [1, W] x [1, H], each
% coordinate on its own; a NaN coordinate stays NaN. The clamped points
% sample only the image: (-5, 10) becomes I(2, 1), (10, -5) becomes I(1, 3).
%!test
%! [XC, YC] = limitxy ([-Inf -3 0.5 7 Inf NaN], [9 -Inf 2 NaN Inf 0], 5, 3);
%! assert (XC, [1 1 1 5 5 NaN]);
%! assert (YC, [3 1 2 NaN 3 1]);
%! I = [1 2 3; 4 5 6];
%! [XC, YC] = limitxy ([-5 10 2.5], [10 -5 1.5], columns (I), rows (I));
%! assert (bisample (XC, YC, I), [4 3 4]);

% Only W(1) and H(1) count. A NaN bound leaves only the lower clamp; a bound
% below 1 wins over it.
%!test
%! assert (limitxy ([0 3 9], [0 0 0], [NaN 2], 1), [1 3 9]);
%! assert (limitxy ([-2 0.75 9 NaN], zeros (1, 4), 0.5, 1), [0.5 0.5 0.5 NaN]);
%! assert (limitxy ([0 3 9], [0 0 0], [4 100], 1), [1 3 4]);

% Misfits, each with its identifier.
%!error id=limitxy:nargin limitxy (1, 1, 1)
%!error id=limitxy:nargout [XC, YC, Z] = limitxy (1, 1, 1, 1)
%!error id=limitxy:notDouble limitxy ("a", 1, 1, 1)
%!error id=limitxy:sparse limitxy (1, 1, sparse (1), 1)
%!error id=limitxy:shortY limitxy ([1 2 3], [1 2], 3, 3)
%!error id=limitxy:emptyBound limitxy (1, 1, [], 1)
