function [CX, CY, FIT] = fitshape(I, MODEL, CX0, CY0, varargin)
%FITSHAPE  Fits a shape model to an image: active shape model search.
%   [CX, CY, FIT] = FITSHAPE(I, MODEL, CX0, CY0) searches the image I for
%   the shape of MODEL (from SHAPEMODEL), starting from the landmarks CX0,
%   CY0, and returns the fitted landmarks and a report of the search.
%   [CX, CY, FIT] = FITSHAPE(..., 'Name', VALUE, ...) sets the options below.
%
%   The search follows Cootes, Taylor, Cooper and Graham, "Active shape
%   models - their training and application" (1995). It starts from the
%   model's mean shape placed on CX0, CY0 by a similarity alignment, with
%   all shape parameters 0, and repeats at each level of an image pyramid,
%   coarsest first:
%     1. Search: a profile across the contour at every landmark (PROFILEXY,
%        LIMITXY), and on each the strongest edge (PROFCOST, one call for
%        all landmarks). Each pick is weighted by its edge strength; a pick
%        weaker than a quarter of the median strength, or none at all, has
%        weight 0. With profile models in MODEL.profiles, the full-size
%        level instead takes, along each normal, the position whose
%        normalised derivative profile (sampled with one BISAMPLE call for
%        all landmarks) is nearest the landmark's model in Mahalanobis
%        distance, each with weight 1; the coarser levels, for which no
%        profile model was learnt, use the strongest edge.
%     2. Update the pose: the weighted least-squares similarity (scale,
%        rotation, translation; never a reflection, in closed form) that
%        takes the model shape onto the picked points.
%     3. Update the shape: the weighted least-squares shape parameters b of
%        the picked points brought into the model's frame, each limited to
%        +-3 standard deviations of its mode (3 * sqrt(MODEL.variances)).
%        Steps 2 and 3 alternate until b settles.
%   A level ends when at most one landmark in 20 (5 %) moved more than
%   'Tolerance' pixels of that level in the last iteration, or after
%   'Iterations' iterations. Level 1 is I itself; level L + 1 is level L
%   smoothed with the binomial filter [1 4 6 4 1] / 16 along both axes
%   (edges repeated) and sampled at every second row and column with
%   BISAMPLE, so a profile of fixed length reaches twice as far at each
%   coarser level. Levels whose image would have fewer than 8 rows or
%   columns are left out.
%
%   Inputs
%     I      the image: a real matrix of class double, single, logical,
%            int8, uint8, int16, uint16, int32 or uint32, as the modules
%            take it (the result is the one for double(I)).
%     MODEL  a shape model, as made by SHAPEMODEL: fields mean (N x 2),
%            modes (2N x t), variances (t x 1), and optionally closed and
%            profiles (offsets, mean, covariance).
%     CX0    double vector of N elements: the column coordinates of the
%            starting landmarks (1-based, as in BISAMPLE).
%     CY0    double vector of N elements: the row coordinates.
%
%   Options (name-value pairs)
%     'Offsets'     distances along the normal searched at each level, in
%                   that level's pixels: an increasing double vector of 7
%                   to 51 elements (default -6:0.5:6).
%     'Iterations'  the most iterations at each level (default 10).
%     'Levels'      the number of pyramid levels (default 3).
%     'Tolerance'   the movement, in pixels of the level, that counts a
%                   landmark as still moving (default 0.05).
%     'Closed'      true for a closed contour, false for an open one,
%                   passed on to PROFILEXY (default MODEL.closed, or true).
%
%   Outputs
%     CX, CY  N x 1 each: the fitted landmarks, an instance of the model.
%     FIT     a struct:
%               iterations  T, the number of iterations run at all levels
%               level       T x 1, the pyramid level of each iteration
%               moved       T x 1, the root-mean-square movement of the
%                           landmarks in each iteration, in pixels of I
%               moving      T x 1, how many landmarks moved more than the
%                           tolerance in each iteration
%               pose        1 x 4, the final pose [scale, angle (radians),
%                           tx, ty]: the fit is scale * R(angle) * (shape)
%                           + [tx ty], with R(a) = [cos a, -sin a; sin a,
%                           cos a] acting on column vectors [x; y]
%               params      t x 1, the final shape parameters b
%               converged   true if the last level ended by its tolerance
%
%   Errors (identifier fitshape:<reason>)
%     nargin        fewer than four inputs
%     imageClass    I is not a real, full matrix of a class listed above
%     model         MODEL lacks a field or has fields of inconsistent sizes
%     landmarks     CX0 or CY0 is not a finite, real double vector of N
%                   elements
%     option        an unknown option name, a name without a value, or a
%                   value out of its range
%
%   Example
%     % Ellipses of varying width, trained into a model, and one of them
%     % drawn as a bright disc; the search starts 8 pixels off.
%     t = 2 * pi * (0:31)' / 32;
%     shapes = zeros(32, 2, 10);
%     for k = 1:10
%       shapes(:, :, k) = [(20 + k) * cos(t), 20 * sin(t)];
%     end
%     MODEL = shapemodel(shapes);
%     [x, y] = meshgrid(1:100);
%     I = double(((x - 50) / 26) .^ 2 + ((y - 50) / 20) .^ 2 <= 1);
%     [CX, CY] = fitshape(I, MODEL, 58 + 23 * cos(t), 50 + 20 * sin(t));
%     % Every landmark of CX, CY lies within a pixel of the disc's border:
%     % max(abs(hypot((CX - 50) / 26, (CY - 50) / 20) - 1)) * 20 < 1.
%
%   See also SHAPEMODEL, PROFILEXY, LIMITXY, PROFCOST, BISAMPLE.

if nargin < 4
  error('fitshape:nargin', 'fitshape takes at least four inputs: I, MODEL, CX0 and CY0.');
end
classes = {'double', 'single', 'logical', 'int8', 'uint8', 'int16', 'uint16', 'int32', 'uint32'};
if ~any(strcmp(class(I), classes)) || ~isreal(I) || issparse(I) || ndims(I) ~= 2 || isempty(I)
  error('fitshape:imageClass', ...
        'I must be a real, full, non-empty matrix of class double, single, logical or a 32-bit or smaller integer.');
end
[mz, Pz, limit, closed, profiles] = check_model(MODEL);
n = numel(mz);
if ~is_landmarks(CX0, CY0, n)
  error('fitshape:landmarks', ...
        'CX0 and CY0 must be finite, real double vectors of %d elements, one per landmark of MODEL.', n);
end
[offsets, iterations, levelCount, tolerance, closed] = parse_options(varargin, closed);
if ~isempty(profiles)
  profiles = profile_layout(profiles, offsets);
end

% The pyramid, full size first; the coarse levels are doubles.
levels = image_pyramid(I, levelCount);
few = floor(n / 20);

% Points are complex numbers x + iy throughout: a similarity is then one
% complex factor and one complex offset. The start: the mean shape aligned
% to the given landmarks (a fit with no modes is the alignment alone), b = 0.
[b, f, p, z] = fit_model(mz, zeros(n, 0), [], complex(CX0(:), CY0(:)), ones(n, 1), zeros(0, 1), [], []);
b = zeros(size(Pz, 2), 1);

total = numel(levels) * iterations;
levelOf = zeros(total, 1);
moved = zeros(total, 1);
moving = zeros(total, 1);
converged = false;
T = 0;
for level = numel(levels):-1:1
  s = 2 ^ (level - 1);
  image = levels{level};
  [height, width] = size(image);
  matchProfiles = level == 1 && ~isempty(profiles);
  converged = false;
  for it = 1:iterations
    % Landmarks in the level's pixels: its pixel j lies at s * (j - 1) + 1.
    lz = (z - (1 + 1i)) / s + (1 + 1i);
    if matchProfiles
      [target, w] = profile_targets(lz, image, offsets, profiles, closed);
    else
      [target, w] = edge_targets(lz, image, width, height, offsets, closed);
    end
    [b, f, p, next] = fit_model(mz, Pz, limit, s * (target - (1 + 1i)) + (1 + 1i), w, b, f, p);
    step = abs(next - z);
    z = next;
    T = T + 1;
    levelOf(T) = level;
    moved(T) = sqrt(sum(step .^ 2) / n);
    moving(T) = sum(step / s > tolerance);
    if moving(T) <= few
      converged = true;
      break;
    end
  end
end
FIT = struct('iterations', T, 'level', levelOf(1:T), 'moved', moved(1:T), 'moving', moving(1:T), ...
             'pose', [abs(f), angle(f), real(p), imag(p)], 'params', b, 'converged', converged);
CX = real(z);
CY = imag(z);
end

function [mz, Pz, limit, closed, profiles] = check_model(MODEL)
% The fields the search reads, with their sizes checked against each other;
% the mean and the modes as complex numbers x + iy, one row per landmark.
has = false(1, 5);
if isstruct(MODEL)
  has = isfield(MODEL, {'mean', 'modes', 'variances', 'closed', 'profiles'});
end
if ~all(has(1:3)) || ~isscalar(MODEL)
  error('fitshape:model', 'MODEL must be a struct with the fields mean, modes and variances.');
end
meanShape = MODEL.mean;
modes = MODEL.modes;
variances = MODEL.variances;
n = size(meanShape, 1);
if ~isnumeric(meanShape) || ~isreal(meanShape) || ndims(meanShape) ~= 2 || size(meanShape, 2) ~= 2 || n < 3 ...
    || ~all(isfinite(meanShape(:)))
  error('fitshape:model', 'MODEL.mean must be a finite N x 2 array with N >= 3.');
end
t = numel(variances);
if ~isnumeric(modes) || ~isreal(modes) || ndims(modes) ~= 2 || size(modes, 1) ~= 2 * n || size(modes, 2) ~= t ...
    || ~all(isfinite(modes(:)))
  error('fitshape:model', 'MODEL.modes must be a finite %d x %d array (2N rows, one column per variance).', 2 * n, t);
end
if ~isnumeric(variances) || ~isreal(variances) || ~all(isfinite(variances(:))) || any(variances(:) < 0)
  error('fitshape:model', 'MODEL.variances must be finite and not negative.');
end
mz = complex(double(meanShape(:, 1)), double(meanShape(:, 2)));
Pz = complex(double(modes(1:n, :)), double(modes(n+1:2*n, :)));
limit = 3 * sqrt(double(variances(:)));
closed = true;
if has(4) && ~isempty(MODEL.closed)
  closed = logical(MODEL.closed(1));
end
profiles = [];
if has(5) && ~isempty(MODEL.profiles)
  profiles = check_profiles(MODEL.profiles, n);
end
end

function p = check_profiles(profiles, n)
% The profile models, with each covariance inverted once: a small ridge (a
% thousandth of the mean variance) keeps a covariance learnt from few
% images invertible.
if ~isstruct(profiles) || ~all(isfield(profiles, {'offsets', 'mean', 'covariance'}))
  error('fitshape:model', 'MODEL.profiles must have the fields offsets, mean and covariance.');
end
k = numel(profiles.offsets);
if k < 2 || ndims(profiles.mean) ~= 2 || size(profiles.mean, 1) ~= n || size(profiles.mean, 2) ~= k - 1 ...
    || size(profiles.covariance, 1) ~= k - 1 || size(profiles.covariance, 2) ~= k - 1 ...
    || size(profiles.covariance, 3) ~= n
  error('fitshape:model', ...
        'MODEL.profiles must hold N x (k - 1) means and (k - 1) x (k - 1) x N covariances for k offsets.');
end
p.offsets = double(profiles.offsets(:)');
p.mean = double(profiles.mean);
m = k - 1;
S = double(profiles.covariance);
% Every landmark's trace at once: the diagonal is every (m + 1)-th element.
flat = reshape(S, m * m, n);
traces = sum(flat(1:m+1:m*m, :), 1);
ridge = 1e-3 * traces / m + realmin;
inverse = zeros(m, m, n);
for q = 1:n
  inverse(:, :, q) = inv(S(:, :, q) + ridge(q) * eye(m));
end
% The inverses as one sparse matrix: landmark q's element (i, j) at row
% q + n * (i - 1) and column q + n * (j - 1).
e = (0:m*m*n-1)';
landmark = floor(e / (m * m)) + 1;
p.metric = sparse(landmark + n * mod(e, m), landmark + n * mod(floor(e / m), m), inverse(:), n * m, n * m);
end

function yes = is_landmarks(cx, cy, n)
yes = isa(cx, 'double') && isa(cy, 'double') && isreal(cx) && isreal(cy) && ~issparse(cx) && ~issparse(cy) ...
      && numel(cx) == n && numel(cy) == n && isvector(cx) && isvector(cy) && all(isfinite([cx(:); cy(:)]));
end

function [offsets, iterations, levels, tolerance, closed] = parse_options(args, closed)
offsets = -6:0.5:6;
iterations = 10;
levels = 3;
tolerance = 0.05;
if mod(numel(args), 2) ~= 0
  error('fitshape:option', 'Options come in name-value pairs.');
end
for k = 1:2:numel(args)
  name = args{k};
  value = args{k + 1};
  if ~ischar(name)
    error('fitshape:option', 'An option name must be a character vector.');
  end
  switch lower(name)
    case 'offsets'
      if ~isa(value, 'double') || ~isreal(value) || ~isvector(value) || numel(value) < 7 ...
          || numel(value) > 51 || ~all(isfinite(value)) || any(diff(value(:)) <= 0)
        error('fitshape:option', 'Offsets must be an increasing, finite double vector of 7 to 51 elements.');
      end
      offsets = value(:)';
    case 'iterations'
      iterations = whole_number(value, 'Iterations');
    case 'levels'
      levels = whole_number(value, 'Levels');
    case 'tolerance'
      if ~isnumeric(value) || ~isreal(value) || ~isscalar(value) || ~(value >= 0) || ~isfinite(value)
        error('fitshape:option', 'Tolerance must be a finite number >= 0.');
      end
      tolerance = double(value);
    case 'closed'
      if ~isscalar(value) || ~(islogical(value) || isnumeric(value)) || isnan(value)
        error('fitshape:option', 'Closed must be true or false.');
      end
      closed = logical(value);
    otherwise
      error('fitshape:option', 'Unknown option ''%s''.', name);
  end
end
end

function v = whole_number(value, name)
if ~isnumeric(value) || ~isreal(value) || ~isscalar(value) || ~(value >= 1) || value ~= round(value) ...
    || ~isfinite(value)
  error('fitshape:option', '%s must be a whole number >= 1.', name);
end
v = double(value);
end

function levels = image_pyramid(I, count)
levels = {I};
g = I;
kernel = [1 4 6 4 1] / 16;
while numel(levels) < count && min(ceil(size(g) / 2)) >= 8
  g = double(g);
  [r, c] = size(g);
  padded = g([1 1 1:r r r], [1 1 1:c c c]);
  g = conv2(kernel', kernel, padded, 'valid');
  [X, Y] = meshgrid(1:2:c, 1:2:r);
  g = bisample(X, Y, g);
  levels{end + 1} = g; %#ok<AGROW>
end
end

function [target, w] = edge_targets(lz, image, width, height, offsets, closed)
% Each landmark's target is the point of its profile at its pick, weighted
% by the strength of the edge there (0 where there is no edge).
n = numel(lz);
[X, Y] = profilexy(real(lz), imag(lz), offsets, closed);
[XC, YC] = limitxy(X, Y, width, height);
[~, ~, at, w] = profcost(XC, YC, offsets, 0, image);
w = w(1:n);
% The unclamped profile: a pick's point is then the landmark moved exactly
% that far along its normal, even where the clamped one was held in.
j = (1:n)' + n * (max(at(1:n), 1) - 1);
target = complex(X(j), Y(j));
found = w > 0;
if any(found)
  % The median of the found strengths (median itself costs more than the
  % modules here).
  sorted = sort(w(found));
  k = numel(sorted);
  middle = (sorted(floor((k + 1) / 2)) + sorted(ceil((k + 1) / 2))) / 2;
  w(w < 0.25 * middle) = 0;
end
none = w == 0;
target(none) = lz(none);
end

function [target, w] = profile_targets(lz, image, offsets, profiles, closed)
% Every candidate position of offsets is rated by the Mahalanobis distance
% of the normalised derivative of the profile sampled there at the model's
% offsets: one BISAMPLE call samples the union of those points for all
% landmarks, and one product with the landmarks' inverse covariances (the
% sparse metric) rates every candidate of every landmark.
n = numel(lz);
k = numel(profiles.offsets);
c = numel(offsets);
points = profiles.points;
[X, Y] = profilexy(real(lz), imag(lz), points, closed);
[XC, YC] = limitxy(X, Y, size(image, 2), size(image, 1));
G = bisample(XC, YC, image);
% g(q, j, i): landmark q at the model's offset j from candidate i.
g = reshape(G(:, profiles.columns), n, k, c);
dg = g(:, 2:k, :) - g(:, 1:k-1, :);
total = sum(abs(dg), 2);
total(total == 0) = 1;
d = dg ./ total(:, ones(1, k - 1), :) - profiles.mean(:, :, ones(1, c));
% Row q + n * (j - 1) of d is landmark q's element j, as the metric takes it.
d = reshape(d, n * (k - 1), c);
distance = reshape(sum(reshape(d .* (profiles.metric * d), n, k - 1, c), 2), n, c);
[~, best] = min(distance, [], 2);
% The unit normal from the profile's two ends, and the targets along it.
span = points(end) - points(1);
target = lz + offsets(best)' .* complex(X(:, end) - X(:, 1), Y(:, end) - Y(:, 1)) / span;
w = ones(n, 1);
end

function profiles = profile_layout(profiles, offsets)
% The points sampled for the candidates offsets: the union of each
% candidate plus the model's offsets, and for candidate i and model offset
% j, in the order j, i, the column of that point.
o = profiles.offsets;
sums = o(ones(numel(offsets), 1), :)' + offsets(ones(numel(o), 1), :);
[points, ~, columns] = unique(sums(:)');
profiles.points = points;
profiles.columns = columns(:)';
end

function [b, f, p, z] = fit_model(mz, Pz, limit, target, w, b, f, p)
% Alternates the pose (a weighted similarity alignment) and the shape
% parameters (weighted least squares in the model's frame, then limited),
% from the last iteration's b, until b changes by less than 1e-6 of its
% limit, or 20 rounds; z is then the model shape in that pose.
%
% The pose takes a shape u to f * u + p: its scale abs(f) > 0 and a
% rotation, never a reflection. f is the weighted least-squares factor in
% closed form, sum(w .* conj(A) .* B) / sum(w .* abs(A) .^ 2) for the
% shape A and the targets B about their weighted centroids.
t = numel(b);
if sum(w > 0) >= 2
  sw = sum(w);
  ct = (w' * target) / sw;
  B = target - ct;
  if t > 0
    % b = (P' W P) \ P' W y by the pseudo-inverse, which also serves when
    % the weighted landmarks leave a mode undetermined; for the complex
    % modes, P' W y is real(Pz' W y).
    WP = Pz .* w(:, ones(1, t));
    solve = pinv(real(WP' * Pz));
  end
  for round = 1:20
    u = mz + Pz * b;
    cu = (w' * u) / sw;
    A = u - cu;
    wA = w .* A;
    f = (wA' * B) / real(wA' * A);
    p = ct - f * cu;
    if t == 0
      break;
    end
    % The targets in the model's frame: the pose undone.
    previous = b;
    b = solve * real(WP' * ((target - p) / f - mz));
    b = max(min(b, limit), -limit);
    if all(abs(b - previous) <= 1e-6 * limit)
      break;
    end
  end
end
z = f * (mz + Pz * b) + p;
end

% Checks in Octave's test format: `test fitshape` runs them.

% A model of three-lobed shapes whose lobes deepen along one mode, and a
% noiseless image of one of them (b = 1.5 standard deviations) with a soft
% edge: the fit started 6 pixels off and 8 degrees turned finds it.
%!function [model, shape, I, inside] = lobes (depth)
%!  n = 36;
%!  t = 2 * pi * (0:n-1)' / n;
%!  m = [(1 + 0.25 * cos (3 * t)) .* cos(t), (1 + 0.25 * cos (3 * t)) .* sin(t)];
%!  m = m - mean (m);
%!  m = m / norm (m(:));
%!  % One mode, the lobes' depth, kept orthogonal to the mean's own
%!  % translations, rotation and scaling.
%!  v = [cos(3 * t) .* cos(t); cos(3 * t) .* sin(t)];
%!  Q = orth ([[ones(n, 1); zeros(n, 1)], [zeros(n, 1); ones(n, 1)], m(:), [-m(:,2); m(:,1)]]);
%!  v = v - Q * (Q' * v);
%!  model = struct ("mean", m, "modes", v / norm (v), "variances", 0.002, ...
%!                  "closed", true, "profiles", []);
%!  u = m(:) + model.modes * depth * sqrt (0.002);
%!  shape = 150 * [u(1:n), u(n+1:end)] + [60, 56];
%!  [x, y] = meshgrid (1:120, 1:110);
%!  ts = linspace (0, n, 40 * n + 1)';
%!  loop = [shape; shape(1,:)];
%!  px = interp1 (0:n, loop(:,1), ts, "spline");
%!  py = interp1 (0:n, loop(:,2), ts, "spline");
%!  d = inf (size (x));
%!  for k = 1:numel (px)
%!    d = min (d, (x - px(k)) .^ 2 + (y - py(k)) .^ 2);
%!  end
%!  inside = sqrt (d) .* (2 * inpolygon (x, y, px, py) - 1);
%!  I = 0.2 + 0.6 ./ (1 + exp (-2 * inside));
%!endfunction
%!function [cx, cy] = moved (shape, angle, shift)
%!  c = mean (shape);
%!  R = [cos(angle), -sin(angle); sin(angle), cos(angle)];
%!  p = (shape - c) * R' + c + shift;
%!  cx = p(:,1);
%!  cy = p(:,2);
%!endfunction

%!test
%! [model, shape, I] = lobes (1.5);
%! [cx0, cy0] = moved (shape, 8 * pi / 180, [6, -2]);
%! [CX, CY, FIT] = fitshape (I, model, cx0, cy0);
%! e = hypot (CX - shape(:,1), CY - shape(:,2));
%! assert (median (e) < 0.5);
%! assert (max (e) < 1);
%! assert (FIT.params, 1.5 * sqrt (0.002), 0.2 * sqrt (0.002));
%! % The report: one entry per iteration, coarsest level first, and the
%! % landmarks an instance of the model in the final pose.
%! assert (FIT.iterations, numel (FIT.level));
%! assert (size (FIT.moved), [FIT.iterations, 1]);
%! assert (issorted (flipud (FIT.level)));
%! u = model.mean(:) + model.modes * FIT.params;
%! p = FIT.pose;
%! R = [cos(p(2)), -sin(p(2)); sin(p(2)), cos(p(2))];
%! assert ([CX, CY], p(1) * [u(1:36), u(37:end)] * R' + p(3:4), 1e-9);

% The same landmarks taken as an open contour ('Closed' false, or the
% model's own closed field): the end landmarks' normals are one-sided, so
% the fit differs from the closed one, and it still finds the border.
%!test
%! [model, shape, I] = lobes (1.5);
%! [cx0, cy0] = moved (shape, 0.05, [3, -2]);
%! [CX, CY] = fitshape (I, model, cx0, cy0);
%! [OX, OY] = fitshape (I, model, cx0, cy0, "Closed", false);
%! model.closed = false;
%! [MX, MY] = fitshape (I, model, cx0, cy0);
%! assert (! isequal ([OX, OY], [CX, CY]));
%! assert (isequal ([MX, MY], [OX, OY]));
%! assert (median (hypot (OX - shape(:,1), OY - shape(:,2))) < 0.5);

% Lobes deeper than the model allows (5 standard deviations): the shape
% parameter stops at the limit, +3 standard deviations, exactly.
%!test
%! [model, shape, I] = lobes (5);
%! [cx0, cy0] = moved (shape, 0, [2, 1]);
%! [CX, CY, FIT] = fitshape (I, model, cx0, cy0);
%! assert (FIT.params, 3 * sqrt (0.002));

% Every image class gives the result of its double image.
%!test
%! [model, shape, I] = lobes (1);
%! [cx0, cy0] = moved (shape, 0.1, [4, 3]);
%! [CX, CY, FIT] = fitshape (I, model, cx0, cy0);
%! J = round (250 * I);
%! for cls = {"single", "uint8", "int16", "uint16", "int32"}
%!   [cx, cy, fit] = fitshape (cast (J, cls{1}), model, cx0, cy0);
%!   [dx, dy, dfit] = fitshape (double (cast (J, cls{1})), model, cx0, cy0);
%!   assert (isequal (cx, dx) && isequal (cy, dy) && isequal (fit, dfit), cls{1});
%! end
%! [cx, cy] = fitshape (I > 0.5, model, cx0, cy0);
%! [dx, dy] = fitshape (double (I > 0.5), model, cx0, cy0);
%! assert (isequal (cx, dx) && isequal (cy, dy));

% With profile models (learnt here from the image itself at the true
% landmarks), the full-size level matches them rather than the strongest
% edge: a bright band 3 pixels outside the border, whose edges are the
% strongest, is passed over.
%!test
%! [model, shape, I, inside] = lobes (1);
%! I = I + 0.9 * (abs (inside + 3) < 0.75);
%! o = -5:5;
%! [X, Y] = profilexy (shape(:,1), shape(:,2), o, true);
%! g = bisample (X, Y, I);
%! dg = diff (g, 1, 2);
%! dg = dg ./ sum (abs (dg), 2);
%! model.profiles = struct ("offsets", o, "mean", dg, ...
%!                          "covariance", repmat (0.01 * eye (10), [1, 1, 36]));
%! [cx0, cy0] = moved (shape, 0, [1, 0]);
%! [CX, CY] = fitshape (I, model, cx0, cy0, "Levels", 1);
%! assert (median (hypot (CX - shape(:,1), CY - shape(:,2))) < 0.5);
%! model.profiles = [];
%! [CX, CY] = fitshape (I, model, cx0, cy0, "Levels", 1);
%! assert (median (hypot (CX - shape(:,1), CY - shape(:,2))) > 1);

%!shared model, I
%! [model, ~, I] = lobes (1);
%!error id=fitshape:nargin fitshape (I, model, zeros (36, 1))
%!error id=fitshape:imageClass fitshape (int64 (I), model, zeros (36, 1), zeros (36, 1))
%!error id=fitshape:imageClass fitshape (ones (4, 4, 2), model, zeros (36, 1), zeros (36, 1))
%!error id=fitshape:imageClass fitshape (complex (I, 1), model, zeros (36, 1), zeros (36, 1))
%!error id=fitshape:model fitshape (I, 1, zeros (36, 1), zeros (36, 1))
%!error id=fitshape:model fitshape (I, rmfield (model, "modes"), zeros (36, 1), zeros (36, 1))
%!error id=fitshape:model fitshape (I, setfield (model, "variances", [1; 1]), zeros (36, 1), zeros (36, 1))
%!error id=fitshape:landmarks fitshape (I, model, zeros (35, 1), zeros (36, 1))
%!error id=fitshape:landmarks fitshape (I, model, NaN (36, 1), zeros (36, 1))
%!error id=fitshape:landmarks fitshape (I, model, single (zeros (36, 1)), zeros (36, 1))
%!error id=fitshape:option fitshape (I, model, zeros (36, 1), zeros (36, 1), "Levels")
%!error id=fitshape:option fitshape (I, model, zeros (36, 1), zeros (36, 1), "Speed", 2)
%!error id=fitshape:option fitshape (I, model, zeros (36, 1), zeros (36, 1), "Levels", 0)
%!error id=fitshape:option fitshape (I, model, zeros (36, 1), zeros (36, 1), "Iterations", 2.5)
%!error id=fitshape:option fitshape (I, model, zeros (36, 1), zeros (36, 1), "Tolerance", -1)
%!error id=fitshape:option fitshape (I, model, zeros (36, 1), zeros (36, 1), "Offsets", 0:5)
%!error id=fitshape:option fitshape (I, model, zeros (36, 1), zeros (36, 1), "Offsets", 10:-1:0)
%!error id=fitshape:option fitshape (I, model, zeros (36, 1), zeros (36, 1), "Closed", [1 0])
