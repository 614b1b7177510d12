% profilexy in Octave: the normals it lays the profiles along (unit length,
% across the tangent, to the left of travel as displayed), the profiles'
% shape, and profiles that limitxy and profcost take as they come.

## Point j of profile k lies OFFSETS(j) along the unit normal at landmark k:
## the normals as the differences of the points at offsets 0 and 1.
%!function [nx, ny] = normals (cx, cy, closed)
%!  [X, Y] = profilexy (cx, cy, [0 1], closed);
%!  assert (X(:,1), cx(:), 0);
%!  assert (Y(:,1), cy(:), 0);
%!  nx = X(:,2) - X(:,1);
%!  ny = Y(:,2) - Y(:,1);
%!endfunction

## Landmarks on circles, closed: each central difference is a chord parallel
## to the tangent, so the normal is the outward radius (cos t, sin t) for
## landmarks at increasing angles t, inward for decreasing ones. Exact to a
## few units in the last place beyond the landmarks' own rounding: each
## coordinate is off by up to an ulp u of |x0| + r, which turns a chord of
## length c by up to about u / c. Centre, radius, count, phase.
%!test
%! circles = [
%!   32    32    16    48    0.3
%!   0     0     1     360   0
%!   0     0     1     3     0.1    % a triangle: still the chords' normals
%!   0     0     2     4     0      % a square on the axes: exact differences
%!   -5.5  100   250   7     1
%!   0.5   0.25  1e-3  12    0.2
%!   640   480   200   1000  0.7
%! ];
%! for k = 1:rows (circles)
%!   [x0, y0, r, m, phase] = num2cell (circles(k,:)){:};
%!   t = 2 * pi * (0:m-1)' / m + phase;
%!   u = eps (max (abs ([x0, y0])) + r);
%!   c = 2 * r * sin (2 * pi / m);
%!   tol = 4 * eps + 4 * u / c + 2 * u;
%!   for direction = [1, -1]
%!     [nx, ny] = normals (x0 + r * cos (direction * t), y0 + r * sin (direction * t), true);
%!     off = max (abs ([nx - direction * cos(direction * t); ny - direction * sin(direction * t)]));
%!     assert (off <= tol, "circle %d, direction %d: normals off by %g, more than %g", ...
%!             k, direction, off, tol);
%!   end
%! end

## Open polylines: one-sided differences at the ends, central ones between,
## each normal of unit length, across its tangent and to the left of the
## direction of travel as displayed (y down): cross (t, n) < 0 in (x, y).
## Random polylines, and each end checked against its own segment.
%!test
%! rand ("state", 16);
%! for trial = 1:50
%!   m = randi ([2 30]);
%!   cx = 100 * rand (1, m);
%!   cy = 100 * rand (1, m);
%!   [nx, ny] = normals (cx, cy, false);
%!   tx = [cx(2) - cx(1), cx(3:end) - cx(1:end-2), cx(end) - cx(end-1)]';
%!   ty = [cy(2) - cy(1), cy(3:end) - cy(1:end-2), cy(end) - cy(end-1)]';
%!   len = hypot (tx, ty);
%!   assert (hypot (nx, ny), ones (m, 1), 1e-12);
%!   assert ((tx .* nx + ty .* ny) ./ len, zeros (m, 1), 1e-12);
%!   assert ((tx .* ny - ty .* nx) ./ len, -ones (m, 1), 1e-12);
%! end

## The polyline of the help: right, then up the screen (y falling). Its
## normals point up, up and left (the corner), then left.
%!test
%! [nx, ny] = normals ([0 4 4], [0 0 -4], false);
%! assert ([nx, ny], [0 -1; -sqrt(0.5) -sqrt(0.5); -1 0], 100 * eps);

## Closed and open differ only at the ends: a closed square's corners take
## the wrapped differences, an open one's ends the one-sided ones. The square
## runs clockwise on the screen, so the normals point out of it.
%!test
%! cx = [0 2 2 0];
%! cy = [0 0 2 2];
%! s = sqrt (0.5);
%! [nx, ny] = normals (cx, cy, true);
%! assert ([nx, ny], [-s -s; s -s; s s; -s s], eps);
%! [nx, ny] = normals (cx, cy, false);
%! assert ([nx, ny], [0 -1; s -s; s s; 0 1], eps);

## Shapes: rows follow the landmarks, columns the offsets, whatever the
## orientation of the vectors; CLOSED may be a number.
%!test
%! [X, Y] = profilexy ([1; 2; 3], [4 4 4], (-2:2)', 0);
%! assert (X, repmat ([1; 2; 3], 1, 5));
%! assert (Y, repmat (4 - (-2:2), 3, 1));
%! [X1, Y1] = profilexy ([1 2 3], [4; 4; 4], -2:2, false);
%! assert (isequal (X1, X) && isequal (Y1, Y));

## A NaN coordinate gives NaN points: every point of its own profile, in X
## and Y alike, and of its neighbours', whose tangents it enters. The
## landmarks elsewhere keep their normals.
%!test
%! [X, Y] = profilexy ([0 1 NaN 3 4 5], zeros (1, 6), [-1 1], false);
%! assert (all (isnan (X(2:4,:)(:))) && all (isnan (Y(2:4,:)(:))));
%! assert ([X([1 5 6],:), Y([1 5 6],:)], [0 0 1 -1; 4 4 1 -1; 5 5 1 -1]);

## The profiles bit for bit as the rule states them, point by point: the
## tangent T = P(k+1) - P(k-1), wrapping round on a closed contour and one-
## sided at an open one's ends, the normal N = (TY, -TX) / hypot (TX, TY),
## and point j at P(k) + OFFSETS(j) * N. Random contours of many sizes and
## scales, offsets of either sign with 0 among them. The landmarks are never
## -0, the one value whose sum with the product's zero could show the zero's
## sign, which the matrix product need not keep.
%!test
%! rand ("state", 22);
%! randn ("state", 22);
%! for trial = 1:200
%!   closed = rand () < 0.5;
%!   m = randi ([2 + closed, 300]);
%!   scale = 10 ^ randi ([-3 6]);
%!   cx = scale * rand (1, m);
%!   cy = scale * rand (m, 1);
%!   n = randi ([0 60]);
%!   offsets = 10 * randn (1, n);
%!   offsets(randperm (n, min (n, 1))) = 0;
%!   X = zeros (m, n);
%!   Y = zeros (m, n);
%!   for k = 1:m
%!     if (closed)
%!       a = mod (k, m) + 1;
%!       b = mod (k - 2, m) + 1;
%!     else
%!       a = min (k + 1, m);
%!       b = max (k - 1, 1);
%!     end
%!     tx = cx(a) - cx(b);
%!     ty = cy(a) - cy(b);
%!     len = hypot (tx, ty);
%!     X(k,:) = cx(k) + offsets * (ty / len);
%!     Y(k,:) = cy(k) + offsets * (-tx / len);
%!   end
%!   [X1, Y1] = profilexy (cx, cy, offsets, closed);
%!   assert (isequal (bits_of (X1), bits_of (X)) && isequal (bits_of (Y1), bits_of (Y)), ...
%!           "trial %d: %d landmarks, %d offsets, closed %d", trial, m, n, closed);
%! end

## Lost landmarks through limitxy and profcost: an infinite one and a NaN one
## leave their profiles and their neighbours' NaN after the clamp, not on the
## image's border, so profcost samples them as 0 and finds no edge there;
## every other profile finds the disc's border, as in the test below.
%!test
%! [x, y] = meshgrid (1:80, 1:70);
%! I = 1 ./ (1 + exp (hypot (x - 41, y - 35) - 25));
%! m = 40;
%! t = 2 * pi * (0:m-1)' / m;
%! cx = 41 + 20 * cos (t);
%! cy = 35 + 20 * sin (t);
%! cx(10) = Inf;
%! cy(40) = NaN;
%! lost = [9 10 11 39 40 1];
%! offsets = -6:0.25:6;
%! [X, Y] = profilexy (cx, cy, offsets, true);
%! [X, Y] = limitxy (X, Y, columns (I), rows (I));
%! assert (all (isnan ([X(lost,:), Y(lost,:)])(:)));
%! [~, picks, at] = profcost (X, Y, offsets, 0, I);
%! assert (at(lost), zeros (6, 1));
%! assert (picks(lost), zeros (6, 1));
%! kept = setdiff (1:m, lost);
%! assert (picks(kept), 5 * ones (m - 6, 1), 0.5);

## Ready for limitxy and profcost: profiles from a circle inside a disc
## image find the disc's border along every normal, in one profcost call, and
## the picks are the disc's radius less the circle's.
%!test
%! [x, y] = meshgrid (1:80, 1:70);
%! I = 1 ./ (1 + exp (hypot (x - 41, y - 35) - 25));
%! m = 40;
%! t = 2 * pi * (0:m-1)' / m;
%! offsets = -6:0.25:6;
%! [X, Y] = profilexy (41 + 20 * cos (t), 35 + 20 * sin (t), offsets, true);
%! [X, Y] = limitxy (X, Y, columns (I), rows (I));
%! [~, picks, at] = profcost (X, Y, offsets, 0, I);
%! assert (picks, 5 * ones (m, 1), 0.5);
%! assert (offsets(at)', picks);

## Each misfit raises its identifier with a message that names the function
## and the input, and says what was given: the pieces each message must hold.
%!test
%! cases = {
%!   "nargin", {1:3, 1:3, 0}, {"4 inputs", "got 3"}
%!   "notDouble", {int32(1:3), 1:3, 0, false}, {"CX (input 1)", "1 x 3 int32", "double(CX)"}
%!   "notDouble", {1:3, true(1, 3), 0, false}, {"CY (input 2)", "logical", "double(CY)"}
%!   "notDouble", {1:3, complex(1:3, 1), 0, false}, {"CY (input 2)", "complex double"}
%!   "notDouble", {1:3, 1:3, sparse(1), false}, {"OFFSETS (input 3)", "sparse double"}
%!   "notVector", {ones(2), ones(2), 0, false}, {"CX (input 1)", "a vector", "2 x 2 double"}
%!   "notVector", {1:3, ones(1, 3, 2), 0, false}, {"CY (input 2)", "1 x 3 x 2 double"}
%!   "notVector", {1:3, 1:3, ones(2), false}, {"OFFSETS (input 3)", "vector or empty", "2 x 2"}
%!   "sizeMismatch", {1:3, 1:4, 0, false}, {"CX (input 1)", "CY (input 2)", "3 and 4"}
%!   "tooFewLandmarks", {1, 1, 0, false}, {"open", "at least 2", "hold 1"}
%!   "tooFewLandmarks", {[1 2], [1 2], 0, true}, {"closed", "at least 3", "hold 2"}
%!   "repeatedLandmark", {[5 2 5], [1 2 1], 0, false}, {"landmarks 1 and 3", "(5, 1)", "landmark 2"}
%!   "repeatedLandmark", {[0 4 4], [0 0 0], 0, true}, {"landmarks 3 and 2", "(4, 0)", "landmark 1"}
%!   "closedFlag", {1:3, 1:3, 0, [true true]}, {"CLOSED (input 4)", "1 x 2 logical"}
%!   "closedFlag", {1:3, 1:3, 0, NaN}, {"CLOSED (input 4)", "got NaN"}
%!   "closedFlag", {1:3, 1:3, 0, "yes"}, {"CLOSED (input 4)", "char"}
%! };
%! for k = 1:rows (cases)
%!   [reason, inputs, pieces] = cases{k,:};
%!   try
%!     profilexy (inputs{:});
%!     error ("case %d (%s) raised nothing", k, reason);
%!   catch err
%!     assert (err.identifier, ["profilexy:" reason]);
%!     assert (strncmp (err.message, "profilexy: ", 11), "case %d: %s", k, err.message);
%!     for p = pieces
%!       assert (! isempty (strfind (err.message, p{1})), "case %d: no '%s' in: %s", ...
%!               k, p{1}, err.message);
%!     end
%!   end
%! end
