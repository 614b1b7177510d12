function [X, Y] = profilexy(CX, CY, OFFSETS, CLOSED)
%PROFILEXY  Points along the normals of a contour, one profile per landmark.
%   [X, Y] = PROFILEXY(CX, CY, OFFSETS, CLOSED) returns, for each landmark
%   (CX(k), CY(k)) of a contour, the points at the distances OFFSETS along
%   the contour's unit normal there: X(k, j) = CX(k) + OFFSETS(j) * NX(k)
%   and Y(k, j) = CY(k) + OFFSETS(j) * NY(k). Row k is the profile of
%   landmark k, ready for LIMITXY and PROFCOST; with OFFSETS as their P, a
%   pick is the distance along the normal at which that profile's edge lies.
%
%   Inputs
%     CX      double vector: the column coordinates of the M landmarks, in
%             order along the contour (1-based, as in BISAMPLE).
%     CY      double vector of M elements: the row coordinates.
%     OFFSETS double vector of N distances along the normal, in pixels;
%             negative ones lie on the other side of the contour.
%     CLOSED  true for a closed contour (landmark M joins landmark 1), false
%             for an open one.
%
%   Outputs
%     X  M x N double: X(k, j) is the column coordinate of point j of
%        profile k.
%     Y  M x N double: the row coordinates.
%
%   The normal at a landmark is the tangent T = (TX, TY) turned a quarter,
%   N = (TY, -TX) / hypot(TX, TY). The tangent is the central difference
%   P(k+1) - P(k-1) of the landmarks P, wrapping round on a closed contour;
%   an open contour takes the one-sided differences P(2) - P(1) and
%   P(M) - P(M-1) at its ends. In image coordinates (x to the right, y
%   down), N points to the left of the direction of travel as the image is
%   displayed: outward on a contour that runs clockwise on the screen, such
%   as CX = x0 + r*cos(t), CY = y0 + r*sin(t) for increasing angles t, and
%   inward on one that runs counter-clockwise.
%
%   A landmark with a NaN or infinite coordinate has no place on the
%   contour: its profile and those of its neighbours, whose tangents it
%   enters, are NaN in every point, X and Y alike. BISAMPLE and PROFCOST
%   sample such points as 0 (PROFCOST finds no edge there), and LIMITXY
%   keeps them NaN; the other profiles do not depend on that landmark. Finite
%   landmarks of any size have their normals, even where a tangent is too
%   long for a double; a point beyond the largest double is -Inf or Inf,
%   which LIMITXY clamps to the image's border as it would the point itself.
%
%   Errors (identifier profilexy:<reason>)
%     nargin           fewer than four inputs
%     notDouble        CX, CY or OFFSETS is not a real double array
%     notVector        CX, CY or OFFSETS is not a vector (OFFSETS may be
%                      empty, giving M x 0 outputs)
%     sizeMismatch     CX and CY differ in number of elements
%     tooFewLandmarks  fewer than 2 landmarks (3 for a closed contour)
%     repeatedLandmark a tangent of length 0: the two landmarks it is taken
%                      between are the same point
%     closedFlag       CLOSED is not a logical or real numeric scalar, or
%                      is NaN
%
%   Example
%     I = zeros(64);  I(hypot((1:64)' - 32, (1:64) - 32) < 20) = 1;
%     t = 2 * pi * (0:47)' / 48;             % 48 landmarks, clockwise
%     offsets = -10:0.5:10;
%     [X, Y] = profilexy(32 + 16 * cos(t), 32 + 16 * sin(t), offsets, true);
%     [X, Y] = limitxy(X, Y, size(I, 2), size(I, 1));
%     [COST, PICKS] = profcost(X, Y, offsets, 0, I);
%     % Each of the 48 PICKS(q) is 3.5 or 4: the disc's border lies about 4
%     % pixels outward of the circle of radius 16.
%
%   See also LIMITXY, PROFCOST, BISAMPLE.

if nargin < 4
  error('profilexy:nargin', ...
        'profilexy: expected 4 inputs (CX, CY, OFFSETS, CLOSED), got %d.', nargin);
end
% CX, CY and OFFSETS in one test: a loop over the three costs a third of a
% whole call in Octave. checkInputs says which one does not fit, and how.
if ~(isa(CX, 'double') && isreal(CX) && ~issparse(CX) && isvector(CX) && ...
     isa(CY, 'double') && isreal(CY) && ~issparse(CY) && isvector(CY) && ...
     isa(OFFSETS, 'double') && isreal(OFFSETS) && ~issparse(OFFSETS) && ...
     (isvector(OFFSETS) || isempty(OFFSETS)))
  checkInputs(CX, CY, OFFSETS);
end
if numel(CX) ~= numel(CY)
  error('profilexy:sizeMismatch', ...
        ['profilexy: CX (input 1) and CY (input 2) must have as many elements, ' ...
         'one for each landmark; got %d and %d.'], numel(CX), numel(CY));
end
if ~isscalar(CLOSED) || ...
   ~(islogical(CLOSED) || (isnumeric(CLOSED) && isreal(CLOSED) && ~isnan(CLOSED)))
  error('profilexy:closedFlag', 'profilexy: CLOSED (input 4) must be true or false; got %s.', ...
        describe(CLOSED));
end
closed = logical(CLOSED);
m = numel(CX);
if m < 2 + closed
  kinds = {'an open', 'a closed'};
  error('profilexy:tooFewLandmarks', ...
        'profilexy: %s contour needs at least %d landmarks; CX and CY hold %d.', ...
        kinds{1 + closed}, 2 + closed, m);
end

% The tangents, from the landmarks on either side.
cx = CX(:);
cy = CY(:);
if closed
  next = [2:m, 1];
  previous = [m, 1:m-1];
else
  next = [2:m, m];
  previous = [1, 1:m-1];
end
tx = cx(next) - cx(previous);
ty = cy(next) - cy(previous);
% The unit normals. hypot is 0 only for a tangent of length 0.
len = hypot(tx, ty);
if ~all(len)
  flat = find(len == 0, 1);
  error('profilexy:repeatedLandmark', ...
        ['profilexy: landmarks %d and %d of CX and CY are the same point, (%g, %g), ' ...
         'so the tangent at landmark %d, their difference, has length 0.'], ...
        previous(flat), next(flat), cx(next(flat)), cy(next(flat)), flat);
end
% Every landmark enters a tangent, so one that is not finite makes a length
% that is not finite; so does a tangent too long for a double.
if ~all(isfinite(len))
  % A too long tangent is taken at half its size: halving is exact there, and
  % the normal depends only on the tangent's direction.
  over = find(isinf(len));
  tx(over) = cx(next(over)) / 2 - cx(previous(over)) / 2;
  ty(over) = cy(next(over)) / 2 - cy(previous(over)) / 2;
  len(over) = hypot(tx(over), ty(over));
  % A landmark that is not finite has no place on the contour: no normal for
  % it nor for its neighbours, whose tangents it enters, so that every point
  % of their profiles is NaN.
  lost = ~(isfinite(cx) & isfinite(cy));
  lost = lost | lost(next) | lost(previous);
  len(lost) = NaN;
end
nx = ty ./ len;
ny = -tx ./ len;

% The profiles. The columns are replicated by indexing, which costs less
% than repmat, and not by implicit expansion, which MATLAB has only from
% R2016b.
offsets = OFFSETS(:)';
columns = ones(1, numel(offsets));
X = cx(:, columns) + nx * offsets;
Y = cy(:, columns) + ny * offsets;
end

function checkInputs(CX, CY, OFFSETS)
% Raises profilexy:notDouble or profilexy:notVector for the first of CX, CY
% and OFFSETS that is not a real, full double vector (OFFSETS may be empty).
names = {'CX', 'CY', 'OFFSETS'};
values = {CX, CY, OFFSETS};
for k = 1:3
  value = values{k};
  if ~isa(value, 'double') || ~isreal(value) || issparse(value)
    advice = '';
    if ~isa(value, 'double') && (isnumeric(value) || islogical(value)) && isreal(value)
      advice = sprintf('; double(%s) converts it', names{k});
    end
    error('profilexy:notDouble', ...
          'profilexy: %s (input %d) must be a real, full double array; got %s%s.', ...
          names{k}, k, describe(value), advice);
  end
  if ~isvector(value) && ~(k == 3 && isempty(value))
    shapes = {'a vector', 'a vector', 'a vector or empty'};
    error('profilexy:notVector', 'profilexy: %s (input %d) must be %s; got %s.', names{k}, k, ...
          shapes{k}, describe(value));
  end
end
end

function text = describe(value)
% An input that does not fit, as a message names it: the value itself for a
% NaN scalar, else its size and class.
if isnumeric(value) && isscalar(value) && isnan(value)
  text = 'NaN';
  return
end
kind = class(value);
if isnumeric(value) && ~isreal(value)
  kind = ['complex ', kind];
end
if issparse(value)
  kind = ['sparse ', kind];
end
dimensions = sprintf(' x %d', size(value));
text = sprintf('a %s %s array', dimensions(4:end), kind);
end

% Checks in Octave's test format: `test profilexy` runs them.

% On a closed contour of landmarks on a circle, each central difference is
% a chord parallel to the tangent there, so every normal is the outward
% unit radius, to rounding; the profiles are the radii at those distances.
%!test
%! t = 2 * pi * (0:35)' / 36;
%! [X, Y] = profilexy (5 + 3 * cos (t), -2 + 3 * sin (t), [0 1], true);
%! assert (X(:,1), 5 + 3 * cos (t), 4 * eps);
%! assert (Y(:,1), -2 + 3 * sin (t), 4 * eps);
%! assert (X(:,2) - X(:,1), cos (t), 16 * eps);
%! assert (Y(:,2) - Y(:,1), sin (t), 16 * eps);

% An open polyline: one-sided ends, central differences between. Going
% right then up the screen (y falling), the left-hand normal points up,
% then up and left, then left.
%!test
%! [X, Y] = profilexy ([0 4 4], [0 0 -4], [-1 0 2], false);
%! s = sqrt (0.5);
%! assert (X, [0 0 0; 4 + s, 4, 4 - 2 * s; 5, 4, 2], eps (8));
%! assert (Y, [1 0 -2; s, 0, -2 * s; -4 -4 -4], eps (8));

% Rows follow the landmarks and columns the offsets, whatever the vectors'
% orientation; empty offsets give empty profiles.
%!test
%! [X, Y] = profilexy ([1; 2; 3], [1 1 1], (0:4)', false);
%! assert (size (X), [3 5]);
%! assert (size (Y), [3 5]);
%! [X, Y] = profilexy ([1 2 3], [1 1 1], [], false);
%! assert (size (X), [3 0]);
%! assert (size (Y), [3 0]);

% The help's example, with the result it states.
%!test
%! I = zeros (64);  I(hypot ((1:64)' - 32, (1:64) - 32) < 20) = 1;
%! t = 2 * pi * (0:47)' / 48;
%! offsets = -10:0.5:10;
%! [X, Y] = profilexy (32 + 16 * cos (t), 32 + 16 * sin (t), offsets, true);
%! [X, Y] = limitxy (X, Y, size (I, 2), size (I, 1));
%! [~, picks] = profcost (X, Y, offsets, 0, I);
%! assert (size (picks), [48 1]);
%! assert (all (picks == 3.5 | picks == 4));

% A NaN or infinite coordinate, in either place, at each landmark of an open
% and of a closed contour: every point of that landmark's profile and of its
% neighbours' is NaN, and the other profiles are those of the contour as it
% was, bit for bit.
%!test
%! cx = [0 1 2 4 5 7];
%! cy = [0 2 3 3 1 0];
%! m = numel (cx);
%! offsets = [-2 0 0.5 3];
%! for closed = [false true]
%!   [X0, Y0] = profilexy (cx, cy, offsets, closed);
%!   for k = 1:m
%!     if closed
%!       affected = [mod(k - 2, m) + 1, k, mod(k, m) + 1];
%!     else
%!       affected = max (k - 1, 1):min (k + 1, m);
%!     end
%!     kept = setdiff (1:m, affected);
%!     for value = [NaN Inf -Inf]
%!       for coordinate = 1:2
%!         c = {cx, cy};
%!         c{coordinate}(k) = value;
%!         [X, Y] = profilexy (c{1}, c{2}, offsets, closed);
%!         assert (all (all (isnan ([X(affected,:), Y(affected,:)]))));
%!         assert (isequal (X(kept,:), X0(kept,:)) && isequal (Y(kept,:), Y0(kept,:)));
%!       end
%!     end
%!   end
%! end

% Landmarks near the largest double, whose tangents (or only their lengths)
% overflow: the normals are those of the same contour scaled down by a power
% of two, to the rounding of the points. A pentagon's chords reach 2.9 times
% its radius; the square's corners have diagonal tangents of finite
% components but a length beyond the largest double.
%!test
%! t = 2 * pi * (0:4) / 5;
%! shapes = {1.5 * cos(t), 1.5 * sin(t); 0.725 * [-1 1 1 -1], 0.725 * [-1 -1 1 1]};
%! s = 2 ^ 1023;
%! for k = 1:size (shapes, 1)
%!   [cx, cy] = shapes{k,:};
%!   for closed = [false true]
%!     [X, Y] = profilexy (s * cx, s * cy, [0 s / 4], closed);
%!     [A, B] = profilexy (cx, cy, [0 1], closed);
%!     assert ([X(:,2) - X(:,1), Y(:,2) - Y(:,1)] / (s / 4), ...
%!             [A(:,2) - A(:,1), B(:,2) - B(:,1)], 8 * eps);
%!   end
%! end

%!error id=profilexy:nargin profilexy (1:3, 1:3, 0)
%!error id=profilexy:notDouble profilexy (int32 (1:3), 1:3, 0, false)
%!error id=profilexy:notDouble profilexy (1:3, complex (1:3, 1), 0, false)
%!error id=profilexy:notDouble profilexy (1:3, 1:3, sparse (1), false)
%!error id=profilexy:notVector profilexy (ones (2), ones (2), 0, false)
%!error id=profilexy:notVector profilexy (1:3, 1:3, ones (2), false)
%!error id=profilexy:sizeMismatch profilexy (1:3, 1:4, 0, false)
%!error id=profilexy:tooFewLandmarks profilexy (1, 1, 0, false)
%!error id=profilexy:tooFewLandmarks profilexy ([1 2], [1 2], 0, true)
%!error id=profilexy:repeatedLandmark profilexy ([1 2 1], [1 2 1], 0, false)
%!error id=profilexy:closedFlag profilexy (1:3, 1:3, 0, [true true])
%!error id=profilexy:closedFlag profilexy (1:3, 1:3, 0, NaN)
%!error id=profilexy:closedFlag profilexy (1:3, 1:3, 0, 1i)
