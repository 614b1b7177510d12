function MODEL = shapemodel(SHAPES, varargin)
%SHAPEMODEL  Train a point distribution model (active shape model) from landmarks.
%   MODEL = SHAPEMODEL(SHAPES) aligns K training shapes of N landmarks each
%   and returns their mean and principal modes of variation, with each
%   training shape's pose and shape parameters.
%   MODEL = SHAPEMODEL(SHAPES, 'Variance', 0.95) keeps the fewest modes that
%   explain 95% of the variance; MODEL = SHAPEMODEL(SHAPES, 'Modes', 3)
%   keeps three.
%   MODEL = SHAPEMODEL(SHAPES, 'Images', IMAGES) also learns a grey-level
%   profile model for each landmark from the K training images.
%
%   The method is the one of T. F. Cootes, C. J. Taylor, D. H. Cooper and
%   J. Graham, "Active shape models - their training and application"
%   (1995):
%   1. Align: each shape is centred and then turned and scaled onto the
%      current mean (generalised Procrustes alignment over translation,
%      rotation and scale; with landmarks as complex numbers z = x + iy the
%      similarity is z -> c*z + d, so a shape is never reflected). Each aligned shape x is projected into the
%      tangent space of the mean by scaling it by 1/(x . mean). The new mean
%      is turned onto the first training shape and scaled to unit size;
%      this repeats until the mean moves less than 'Tolerance'.
%   2. Orientation: the converged mean is turned so that its first landmark
%      away from the centre (the first with distance at least 1e-6 times
%      the largest) lies on the positive x axis. So the model does not
%      depend on where, how large or at what angle the training set lies.
%   3. Principal components: the singular value decomposition of the
%      K x 2N matrix of aligned shapes less their mean (never the 2N x 2N
%      covariance), with variances taken with 1/(K-1). Modes at rounding
%      level (singular value below max(K, 2N) * eps * sqrt(K), the size of
%      the aligned shapes) are never kept, nor more than min(K-1, 2N-4),
%      the most that K shapes in the (2N-4)-dimensional tangent space span.
%      Each mode's sign makes its largest-magnitude component positive.
%
%   Inputs
%     SHAPES  N x 2 x K double or single array: SHAPES(n, 1, k) is the
%             column (x) and SHAPES(n, 2, k) the row (y) coordinate of
%             landmark n of shape k, as the modules take them; or a cell
%             array of K N x 2 matrices. N >= 3, K >= 2, all finite.
%   Options (name-value pairs, names in any case)
%     'Variance'       fraction of the total variance that the kept modes
%                      explain, 0 < v <= 1 (default 0.98).
%     'Modes'          number of modes to keep instead (not together with
%                      'Variance'), an integer from 0 to min(K-1, 2N-4).
%     'Tolerance'      the alignment stops when the mean (of unit size)
%                      moves less than this (default 1e-12).
%     'Iterations'     at most this many alignment steps (default 100);
%                      warning shapemodel:notConverged if they run out.
%     'Closed'         true (default) when landmark N joins landmark 1.
%     'Images'         cell array of the K training images, each a matrix
%                      of a class BISAMPLE takes (double, single, logical,
%                      int8 ... uint32), SHAPES(:, :, k) lying on image k.
%     'ProfileOffsets' distances along the normal at which each profile is
%                      sampled, a vector of at least 2 (default -5:5).
%
%   Output MODEL, a struct (all double):
%     mean       N x 2: the mean shape, centred at 0 (column means 0) and
%                of unit size (sqrt(sum(mean(:).^2)) = 1).
%     modes      2N x t with orthonormal columns: the N x-coordinates,
%                then the N y-coordinates of each mode.
%     variances  t x 1, descending: the variance along each mode.
%     params     t x K: shape k's parameters b_k (their mean over K is 0).
%     poses      K x 4: shape k's pose [scale, angle, tx, ty], the angle in
%                radians, so that with R = [cos(angle) -sin(angle);
%                sin(angle) cos(angle)] acting on column vectors [x; y],
%                SHAPES(:, :, k)' ~ scale * R * reshape(mean(:) +
%                modes * b_k, N, 2)' + [tx; ty] (exact when every mode is
%                kept).
%     closed     logical: the 'Closed' option.
%     profiles   [] without 'Images'; with them a struct:
%                offsets     1 x P: the 'ProfileOffsets'.
%                mean        N x (P-1): each landmark's mean normalised
%                            derivative profile. A profile g is sampled at
%                            the offsets along PROFILEXY's unit normal
%                            (one BISAMPLE call per image, LIMITXY first),
%                            dg = g(2:P) - g(1:P-1) is divided by
%                            sum(abs(dg)) (left as 0 where that is 0).
%                covariance  (P-1) x (P-1) x N: each landmark's covariance
%                            of those profiles, with 1/(K-1).
%
%   Errors (identifier shapemodel:<reason>)
%     nargin          no inputs
%     shapeClass      SHAPES is not a real, full double or single array
%     shapeSize       SHAPES is not N x 2 x K (or a cell of N x 2 matrices)
%     unequalShapes   the shapes of a cell array differ in size
%     tooFewShapes    K < 2
%     tooFewLandmarks N < 3
%     notFinite       a landmark coordinate is NaN or infinite
%     degenerateShape a shape whose landmarks all coincide, or that cannot
%                     be aligned to the mean
%     unknownOption   an option name that is not one of the above
%     badOption       an option without a value or with a bad one
%     imageCount      'Images' is not a cell array of K images
%     notImage        an image that is not a real, full matrix of a class
%                     BISAMPLE takes
%   Errors of PROFILEXY (two landmarks at one point) pass through.
%
%   Example
%     t = 2 * pi * (0:11)' / 12;
%     SHAPES = zeros(12, 2, 6);
%     for k = 1:6                     % ellipses, turned and moved
%       a = 0.5 * k;  c = cos(k);  s = sin(k);
%       x = (1 + 0.1 * k) * cos(t);  y = sin(t);
%       SHAPES(:, :, k) = [c * x - s * y + a, s * x + c * y - a];
%     end
%     MODEL = shapemodel(SHAPES);
%     % MODEL.variances is one number: a single mode, the elongation,
%     % explains the shapes. MODEL.poses(:, 2)' - (1:6) is one constant
%     % (modulo 2*pi), and MODEL.poses(:, 3:4) are the shifts [a, -a].
%
%   See also FITSHAPE, PROFILEXY, BISAMPLE, LIMITXY, PROFCOST.

if nargin < 1
  error('shapemodel:nargin', 'shapemodel takes at least one input, SHAPES.');
end
shapes = checkShapes(SHAPES);
n = size(shapes, 1);
k = size(shapes, 3);
opts = parseOptions(varargin, n, k);

% Landmarks as complex numbers x + iy, one column per shape: a similarity
% is then z -> c*z + d, and a rotation never a reflection.
z = reshape(shapes(:, 1, :) + 1i * shapes(:, 2, :), n, k);
centroids = mean(z, 1);
z = bsxfun(@minus, z, centroids);
sizes = sqrt(sum(abs(z) .^ 2, 1));
flat = find(sizes == 0, 1);
if ~isempty(flat)
  error('shapemodel:degenerateShape', ...
        'The landmarks of shape %d all lie at one point.', flat);
end

m = alignMean(z, opts.tolerance, opts.iterations);
[aligned, scales] = tangentProject(z, m);
mu = mean(aligned, 2);
data = [real(bsxfun(@minus, aligned, mu)).', imag(bsxfun(@minus, aligned, mu)).'];
[modes, variances] = principalModes(data, opts, n, k);

MODEL.mean = [real(m), imag(m)];
MODEL.modes = modes;
MODEL.variances = variances;
MODEL.params = modes' * data';
MODEL.poses = [abs(scales).', angle(scales).', real(centroids).', imag(centroids).'];
MODEL.closed = opts.closed;
MODEL.profiles = [];
if ~isempty(opts.images)
  MODEL.profiles = profileModels(shapes, opts);
end
end

function shapes = checkShapes(SHAPES)
if iscell(SHAPES)
  if isempty(SHAPES)
    error('shapemodel:tooFewShapes', 'SHAPES holds no shapes; at least 2 are needed.');
  end
  first = size(SHAPES{1});
  for k = 1:numel(SHAPES)
    checkClass(SHAPES{k});
    if ndims(SHAPES{k}) ~= 2
      error('shapemodel:shapeSize', 'Shape %d of SHAPES must be an N x 2 matrix; it is %s.', ...
            k, sizeText(size(SHAPES{k})));
    end
    if ~isequal(size(SHAPES{k}), first)
      error('shapemodel:unequalShapes', ...
            'Shape %d is %s, shape 1 is %s: every shape needs as many landmarks.', ...
            k, sizeText(size(SHAPES{k})), sizeText(first));
    end
  end
  SHAPES = cat(3, SHAPES{:});
else
  checkClass(SHAPES);
end
if ndims(SHAPES) > 3 || size(SHAPES, 2) ~= 2
  error('shapemodel:shapeSize', ...
        'SHAPES must be N x 2 x K (x and y of N landmarks in K shapes); it is %s.', ...
        sizeText(size(SHAPES)));
end
if size(SHAPES, 3) < 2
  error('shapemodel:tooFewShapes', 'SHAPES holds %d shape; at least 2 are needed.', ...
        size(SHAPES, 3));
end
if size(SHAPES, 1) < 3
  error('shapemodel:tooFewLandmarks', ...
        'The shapes have %d landmarks; at least 3 are needed.', size(SHAPES, 1));
end
if ~all(isfinite(SHAPES(:)))
  error('shapemodel:notFinite', 'SHAPES holds NaN or infinite coordinates.');
end
shapes = double(SHAPES);
end

function checkClass(S)
if ~(isa(S, 'double') || isa(S, 'single')) || ~isreal(S) || issparse(S)
  error('shapemodel:shapeClass', ...
        'SHAPES must be a real, full double or single array; it is %s.', class(S));
end
end

function text = sizeText(dims)
text = sprintf('%dx', dims);
text = text(1:end-1);
end

% Generalised Procrustes alignment: the mean of the shapes aligned to the
% current mean, turned onto the first shape and scaled to unit size, until
% it settles; then turned to the orientation the help states.
function m = alignMean(z, tolerance, iterations)
reference = z(:, 1) / norm(z(:, 1));
m = reference;
for step = 1:iterations
  next = mean(tangentProject(z, m), 2);
  turn = next' * reference;
  if turn == 0
    error('shapemodel:degenerateShape', 'The shapes cannot be aligned to the first one.');
  end
  next = next * (turn / abs(turn));
  next = next / norm(next);
  moved = norm(next - m);
  m = next;
  if moved < tolerance
    break
  end
end
if moved >= tolerance
  warning('shapemodel:notConverged', ...
          'The mean still moved %g after %d alignment steps.', moved, iterations);
end
% Centred again: the shapes' centring leaves rounding of their offsets.
m = m - mean(m);
m = m / norm(m);
r = abs(m);
first = find(r >= 1e-6 * max(r), 1);
m = m * (conj(m(first)) / r(first));
end

% Shape z aligned to unit mean m by the similarity c that minimises
% |c*z - m|, then scaled by 1/(c*z . m), is z / (m'*z): on the tangent plane
% x . m = 1. SCALES(k) = m'*z(:, k) is that shape's pose (scale and angle).
function [aligned, scales] = tangentProject(z, m)
scales = m' * z;
bad = find(scales == 0, 1);
if ~isempty(bad)
  error('shapemodel:degenerateShape', 'Shape %d cannot be aligned to the mean.', bad);
end
aligned = bsxfun(@rdivide, z, scales);
end

function [modes, variances] = principalModes(data, opts, n, k)
[~, s, v] = svd(data, 'econ');
s = diag(s);
rank = min([k - 1, 2 * n - 4, sum(s > max(k, 2 * n) * eps * sqrt(k))]);
variances = s .^ 2 / (k - 1);
if isempty(opts.modes)
  explained = cumsum(variances(1:rank));
  t = find(explained >= opts.variance * sum(variances(1:rank)), 1);
  if isempty(t)
    t = rank;
  end
else
  t = opts.modes;
end
modes = v(:, 1:t);
variances = variances(1:t);
% Signs: the largest-magnitude component of each mode positive.
[~, at] = max(abs(modes), [], 1);
for j = 1:t
  if modes(at(j), j) < 0
    modes(:, j) = -modes(:, j);
  end
end
end

function profiles = profileModels(shapes, opts)
offsets = opts.offsets;
k = size(shapes, 3);
n = size(shapes, 1);
g = zeros(n, numel(offsets) - 1, k);
for j = 1:k
  image = opts.images{j};
  [x, y] = profilexy(shapes(:, 1, j), shapes(:, 2, j), offsets, opts.closed);
  [x, y] = limitxy(x, y, size(image, 2), size(image, 1));
  samples = bisample(x, y, image);
  dg = samples(:, 2:end) - samples(:, 1:end-1);
  total = sum(abs(dg), 2);
  total(total == 0) = 1;
  g(:, :, j) = bsxfun(@rdivide, dg, total);
end
profiles.offsets = offsets;
profiles.mean = mean(g, 3);
w = numel(offsets) - 1;
profiles.covariance = zeros(w, w, n);
for q = 1:n
  d = reshape(g(q, :, :), w, k)';
  d = bsxfun(@minus, d, profiles.mean(q, :));
  c = (d' * d) / (k - 1);
  profiles.covariance(:, :, q) = (c + c') / 2;
end
end

function opts = parseOptions(args, n, k)
opts = struct('variance', 0.98, 'modes', [], 'tolerance', 1e-12, 'iterations', 100, ...
              'closed', true, 'images', {{}}, 'offsets', -5:5);
given = {};
if mod(numel(args), 2) ~= 0
  error('shapemodel:badOption', 'Options come in name-value pairs.');
end
for j = 1:2:numel(args)
  name = args{j};
  value = args{j + 1};
  if ~ischar(name)
    error('shapemodel:unknownOption', 'Option names must be character vectors.');
  end
  given{end + 1} = lower(name);
  switch lower(name)
    case 'variance'
      if ~isRealScalar(value) || ~(value > 0 && value <= 1)
        error('shapemodel:badOption', 'Variance must be a number in (0, 1].');
      end
      opts.variance = double(value);
    case 'modes'
      most = min(k - 1, 2 * n - 4);
      if ~isRealScalar(value) || value ~= round(value) || value < 0 || value > most
        error('shapemodel:badOption', ...
              'Modes must be a whole number from 0 to %d here.', most);
      end
      opts.modes = double(value);
    case 'tolerance'
      if ~isRealScalar(value) || ~(value > 0) || ~isfinite(value)
        error('shapemodel:badOption', 'Tolerance must be a positive number.');
      end
      opts.tolerance = double(value);
    case 'iterations'
      if ~isRealScalar(value) || value ~= round(value) || value < 1 || ~isfinite(value)
        error('shapemodel:badOption', 'Iterations must be a whole number of at least 1.');
      end
      opts.iterations = double(value);
    case 'closed'
      if ~isscalar(value) || ~(islogical(value) || isnumeric(value)) || isnan(value)
        error('shapemodel:badOption', 'Closed must be true or false.');
      end
      opts.closed = logical(value);
    case 'images'
      opts.images = checkImages(value, k);
    case 'profileoffsets'
      if ~isa(value, 'double') || ~isreal(value) || ~isvector(value) || numel(value) < 2 || ...
          ~all(isfinite(value))
        error('shapemodel:badOption', ...
              'ProfileOffsets must be a real double vector of at least 2 finite distances.');
      end
      opts.offsets = value(:)';
    otherwise
      error('shapemodel:unknownOption', 'Unknown option ''%s''.', name);
  end
end
if any(strcmp(given, 'variance')) && any(strcmp(given, 'modes'))
  error('shapemodel:badOption', 'Give Variance or Modes, not both.');
end
end

function ok = isRealScalar(value)
ok = isnumeric(value) && isscalar(value) && isreal(value);
end

function images = checkImages(images, k)
if ~iscell(images) || numel(images) ~= k
  error('shapemodel:imageCount', 'Images must be a cell array of %d images, one per shape.', k);
end
classes = {'double', 'single', 'logical', 'int8', 'uint8', 'int16', 'uint16', 'int32', 'uint32'};
for j = 1:k
  image = images{j};
  if ~any(strcmp(class(image), classes)) || ndims(image) ~= 2 || isempty(image) || ...
      ~isreal(image) || issparse(image)
    error('shapemodel:notImage', ...
          'Image %d must be a real, full, non-empty matrix of a class bisample takes.', j);
  end
end
end

% Checks in Octave's test format: `test shapemodel` runs them; the suite
% file test_shapemodel.m has the larger ones.

% The help example: ellipses of growing elongation, turned and moved, have
% one mode, and the poses' angles follow the turns.
%!test
%! t = 2 * pi * (0:11)' / 12;
%! SHAPES = zeros (12, 2, 6);
%! for k = 1:6
%!   a = 0.5 * k;  c = cos (k);  s = sin (k);
%!   x = (1 + 0.1 * k) * cos (t);  y = sin (t);
%!   SHAPES(:, :, k) = [c * x - s * y + a, s * x + c * y - a];
%! end
%! MODEL = shapemodel (SHAPES);
%! assert (size (MODEL.modes), [24 1]);
%! assert (numel (MODEL.variances), 1);
%! turn = mod (MODEL.poses(:, 2)' - (1:6) + pi, 2 * pi);
%! assert (turn - turn(1), zeros (1, 6), 1e-9);
%! assert (MODEL.poses(:, 3:4), [0.5 * (1:6)', -0.5 * (1:6)'], 1e-12);

%!shared S
%! S = cat (3, [0 0; 1 0; 0 1], [0 0; 2 0; 0 1], [1 1; 2 1; 1 3]);
%!error id=shapemodel:nargin shapemodel ()
%!error id=shapemodel:shapeClass shapemodel (int16 (S))
%!error id=shapemodel:shapeClass shapemodel (complex (S, 1))
%!error id=shapemodel:shapeSize shapemodel (ones (3, 3, 2))
%!error id=shapemodel:shapeSize shapemodel (ones (3, 2, 2, 2))
%!error id=shapemodel:unequalShapes shapemodel ({S(:, :, 1), [S(:, :, 2); 5 5]})
%!error id=shapemodel:shapeSize shapemodel ({S(:, :, 1:2), S(:, :, 2:3)})
%!error id=shapemodel:tooFewShapes shapemodel (S(:, :, 1))
%!error id=shapemodel:tooFewShapes shapemodel ({})
%!error id=shapemodel:tooFewLandmarks shapemodel (S(1:2, :, :))
%!error id=shapemodel:notFinite shapemodel (cat (3, S(:, :, 1:2), [0 0; NaN 0; 0 1]))
%!error id=shapemodel:notFinite shapemodel (cat (3, S(:, :, 1:2), [0 0; Inf 0; 0 1]))
%!error id=shapemodel:degenerateShape shapemodel (cat (3, S(:, :, 1:2), ones (3, 2)))
%!warning id=shapemodel:notConverged shapemodel (S, 'Iterations', 1);
%!error id=shapemodel:unknownOption shapemodel (S, 'Modez', 1)
%!error id=shapemodel:unknownOption shapemodel (S, 3, 1)
%!error id=shapemodel:badOption shapemodel (S, 'Variance')
%!error id=shapemodel:badOption shapemodel (S, 'Variance', 0)
%!error id=shapemodel:badOption shapemodel (S, 'Variance', 1.5)
%!error id=shapemodel:badOption shapemodel (S, 'Modes', 3)
%!error id=shapemodel:badOption shapemodel (S, 'Modes', 1.5)
%!error id=shapemodel:badOption shapemodel (S, 'Modes', 1, 'Variance', 0.5)
%!error id=shapemodel:badOption shapemodel (S, 'Tolerance', -1)
%!error id=shapemodel:badOption shapemodel (S, 'Iterations', 0)
%!error id=shapemodel:badOption shapemodel (S, 'Closed', [true false])
%!error id=shapemodel:badOption shapemodel (S, 'ProfileOffsets', 1)
%!error id=shapemodel:badOption shapemodel (S, 'ProfileOffsets', [0 NaN])
%!error id=shapemodel:imageCount shapemodel (S, 'Images', {ones(5), ones(5)})
%!error id=shapemodel:imageCount shapemodel (S, 'Images', ones (5))
%!error id=shapemodel:notImage shapemodel (S, 'Images', {ones(5), ones(5,5,3), ones(5)})
%!error id=shapemodel:notImage shapemodel (S, 'Images', {ones(5), 'text', ones(5)})
%!error id=shapemodel:notImage shapemodel (S, 'Images', {ones(5), int64(ones(5)), ones(5)})
