% shapemodel in Octave: a known model recovered from shapes under random
% similarities, the same model wherever the training set lies, no
% reflections, poses and parameters that rebuild each shape, and the
% profile models on a family of disc images of every image class.

## Shapes as complex columns x + iy and back; a similarity s*exp(i*a)*z + d.
%!function z = as_complex (S)
%!  z = reshape (S(:,1,:) + 1i * S(:,2,:), rows (S), []);
%!endfunction
%!function S = as_shapes (z)
%!  S = permute (cat (3, real (z), imag (z)), [1 3 2]);
%!endfunction
%!function S = moved (S, s, a, d)
%!  S = as_shapes (s * exp (1i * a) * as_complex (S) + d);
%!endfunction
## assert (A, B, TOL) that names the case when it fails.
%!function near (a, b, tol, what)
%!  off = abs (a(:) - b(:));
%!  assert (size (a), size (b));
%!  assert (all (off <= tol(:)), "%s: off by up to %g", what, max (off));
%!endfunction

## A known model: unit, centred mean m0 and three orthonormal modes that are
## orthogonal to m0's similarity directions (the two translations, m0 itself
## and m0 turned by 90 degrees), with centred parameters c. Then every shape
## x = m0 + modes * c has x . m0 = 1 and no component along i*m0, so it lies
## on the tangent plane of m0 already: the projection leaves it unchanged,
## the training mean is m0, and the variances are the eigenvalues of the
## parameters' covariance. Each shape is then moved by its own random
## similarity, which the model must remove and report as the pose.
%!test
%! randn ("state", 22);  rand ("state", 22);
%! n = 16;  K = 40;
%! t = 2 * pi * (0:n-1)' / n;
%! m0 = (1 + 0.3 * cos (2 * t) + 0.2 * sin (3 * t)) .* exp (1i * t) + 0.1 * randn (n, 1);
%! m0 = m0 - mean (m0);
%! m0 = m0 / norm (m0);
%! similar = [ones(n, 1), zeros(n, 1), real(m0), -imag(m0);
%!            zeros(n, 1), ones(n, 1), imag(m0), real(m0)];
%! [q, ~] = qr ([similar, randn(2 * n, 3)], 0);
%! phi = q(:, 5:7);
%! assert (norm (similar' * phi), 0, 1e-14);
%! c = diag ([0.08 0.05 0.03]) * randn (3, K);
%! c = c - mean (c, 2);
%! x = [real(m0); imag(m0)] + phi * c;
%! scale = exp (3 * rand (1, K) - 1);
%! turn = 2 * pi * rand (1, K) - pi;
%! shift = 100 * (rand (1, K) + 1i * rand (1, K));
%! z = (x(1:n,:) + 1i * x(n+1:end,:)) .* (scale .* exp (1i * turn)) + shift;
%! MODEL = shapemodel (as_shapes (z));
%!
%! ## The model's frame: its mean is m0 turned by some angle w.
%! mm = MODEL.mean(:,1) + 1i * MODEL.mean(:,2);
%! w = angle (m0' * mm);
%! assert (norm (mm - exp (1i * w) * m0), 0, 1e-10);
%! assert (sum (MODEL.mean), [0 0], 1e-14);
%! assert (norm (MODEL.mean(:)), 1, 1e-14);
%! ## The modes span phi turned into that frame: largest principal angle.
%! p = exp (1i * w) * (phi(1:n,:) + 1i * phi(n+1:end,:));
%! p = [real(p); imag(p)];
%! assert (size (MODEL.modes), [2 * n, 3]);
%! assert (norm (MODEL.modes' * MODEL.modes - eye (3)), 0, 1e-14);
%! largest = asin (min (1, norm (p - MODEL.modes * (MODEL.modes' * p))));
%! assert (largest <= 1e-8, "largest principal angle %g", largest);
%! expected = sort (eig (c * c' / (K - 1)), "descend");
%! assert (MODEL.variances, expected, 1e-8 * expected);
%! ## The parameters are c in the model's mode basis; the poses are the
%! ## similarities applied, less the frame's turn.
%! assert (MODEL.params, (MODEL.modes' * p) * c, 1e-10);
%! assert (MODEL.poses(:,1)', scale, 1e-10 * scale);
%! assert (abs (exp (1i * MODEL.poses(:,2)') - exp (1i * (turn - w))), zeros (1, K), 1e-10);
%! assert (MODEL.poses(:,3:4), [real(shift); imag(shift)]', 1e-10);

## The mode count: 'Modes' keeps the leading ones of the full model, and
## 'Variance' the fewest that explain the fraction; modes beyond the data's
## rank (here three) are never kept by the fraction rule.
%!test
%! randn ("state", 5);
%! n = 10;  K = 8;
%! t = 2 * pi * (0:n-1)' / n;
%! base = [cos(t), 0.6 * sin(t)];
%! S = zeros (n, 2, K);
%! for k = 1:K
%!   S(:,:,k) = base + 0.05 * [cos(t), zeros(n, 1)] * randn ...
%!              + 0.03 * [zeros(n, 1), sin(2 * t)] * randn ...
%!              + 0.01 * [cos(3 * t), sin(3 * t)] * randn;
%! end
%! full = shapemodel (S, "Variance", 1);
%! assert (numel (full.variances), 3);
%! two = shapemodel (S, "Modes", 2);
%! assert (two.modes, full.modes(:,1:2), 1e-12);
%! assert (two.variances, full.variances(1:2), 1e-12 * full.variances(1));
%! assert (two.params, full.params(1:2,:), 1e-12);
%! assert (size (shapemodel (S, "Modes", 0).modes), [2 * n, 0]);
%! share = cumsum (full.variances) / sum (full.variances);
%! for f = [share(1) - 1e-6, share(1), share(1) + 1e-6, share(2) + 1e-6, 1]
%!   M = shapemodel (S, "Variance", f);
%!   assert (numel (M.variances) == find (share >= f, 1), "Variance %.9g", f);
%! end
%! assert (isequal (shapemodel (S), shapemodel (squeeze (num2cell (S, [1 2])))));
%! assert (isequal (shapemodel (single (S)), shapemodel (double (single (S)))));

## The same model, within 1e-12, wherever the training set lies: every shape
## moved by one similarity, each row a scale, an angle and a shift. The
## poses follow the move.
%!test
%! randn ("state", 7);
%! n = 12;  K = 25;
%! t = 2 * pi * (0:n-1)' / n;
%! S = zeros (n, 2, K);
%! for k = 1:K
%!   r = 10 * (1 + 0.2 * randn * cos (2 * t) + 0.1 * randn * sin (t) + 0.02 * randn (n, 1));
%!   S(:,:,k) = moved ([r .* cos(t), r .* sin(t)], exp (0.3 * randn), 0.5 * randn, 40 + 30i * rand);
%! end
%! M = shapemodel (S);
%! ## The sign rule that makes the modes reproducible: the largest-magnitude
%! ## component of each is positive.
%! [~, at] = max (abs (M.modes));
%! assert (all (M.modes(sub2ind (size (M.modes), at, 1:columns (M.modes))) > 0));
%! moves = [
%!   1      0       0
%!   1      pi      0         % a half turn
%!   2.5    -2      30 - 7i
%!   0.01   1       -5i       % tiny
%!   300    3       100       % large
%!   1      -pi/2   -100 + 60i
%! ];
%! for j = 1:rows (moves)
%!   [s, a, d] = num2cell (moves(j,:)){:};
%!   T = shapemodel (moved (S, s, a, d));
%!   what = sprintf ("move %d", j);
%!   near (T.mean, M.mean, 1e-12, [what " mean"]);
%!   near (T.modes, M.modes, 1e-12, [what " modes"]);
%!   near (T.variances, M.variances, 1e-12 * M.variances(1), [what " variances"]);
%!   near (T.params, M.params, 1e-12, [what " params"]);
%!   near (T.poses(:,1), s * M.poses(:,1), 1e-12 * s * M.poses(:,1), [what " scales"]);
%!   near (exp (1i * T.poses(:,2)), exp (1i * (M.poses(:,2) + a)), 1e-12, [what " angles"]);
%!   centres = s * exp (1i * a) * (M.poses(:,3) + 1i * M.poses(:,4)) + d;
%!   near (T.poses(:,3:4), [real(centres), imag(centres)], 1e-12 * max (1, s * 100), [what " shifts"]);
%! end

## Each pose and parameter vector rebuild its shape, as the MODEL help
## states, when every mode is kept: scale * R(angle) * (mean + modes * b)
## + [tx ty], with R a proper rotation.
%!test
%! randn ("state", 3);
%! n = 9;  K = 6;
%! S = randn (n, 2, K) + 3 * randn (1, 2, K);
%! M = shapemodel (S, "Variance", 1);
%! for k = 1:K
%!   [s, a, tx, ty] = num2cell (M.poses(k,:)){:};
%!   R = [cos(a), -sin(a); sin(a), cos(a)];
%!   shape = reshape (M.mean(:) + M.modes * M.params(:,k), n, 2);
%!   near ((s * R * shape' + [tx; ty])', S(:,:,k), 1e-12 * norm (S(:,:,k)(:)), sprintf ("shape %d", k));
%! end

## Never a reflection. Two shapes equal under a similarity leave no
## variance; a shape and its mirror image are not aligned onto each other,
## as a fit that allowed reflections would do. A mirrored training set
## gives the mirror of the mean, not the mean.
%!test
%! randn ("state", 11);
%! n = 8;
%! A = randn (n, 2);
%! mirror = @(S) [-S(:,1,:), S(:,2,:)];
%! same = shapemodel (cat (3, A, moved (A, 2, 1, 5 - 3i)));
%! assert (size (same.modes, 2), 0);
%! pair = shapemodel (cat (3, A, mirror (A)));
%! assert (size (pair.modes, 2), 1);
%! assert (pair.variances > 0.01);
%!
%! S = zeros (n, 2, 10);
%! for k = 1:10
%!   S(:,:,k) = moved (A + 0.05 * randn (n, 2), 1 + rand, 2 * pi * rand, 10 * randn);
%! end
%! plain = shapemodel (S);
%! flipped = shapemodel (mirror (S));
%! ## Distance of mean b to mean a after the best rotation of b.
%! apart = @(a, b) norm (a - b * ((b' * a) / abs (b' * a)));
%! ma = plain.mean * [1; 1i];
%! mb = flipped.mean * [1; 1i];
%! assert (apart (conj (-ma), mb) < 1e-12);
%! assert (apart (ma, mb) > 0.1);

## Profile models on disc images: each image a bright disc of its own
## radius and centre, each shape a circle inset by a known depth, running
## clockwise on the screen so that the normals point outward. The edge then
## lies at offset 'inset' along every profile, between two samples, so the
## largest derivative of every mean profile is there, and it is negative
## (bright inside). Each normalised profile is one-signed here, so the mean
## of them has a sum of magnitudes 1. Offsets, inset, the derivative index
## where the edge lies.
%!test
%! [x, y] = meshgrid (1:80);
%! radii = [14 17 20 23];
%! centres = [40 40; 38.5 41; 42 39.25; 40.5 40.5];
%! K = numel (radii);  n = 24;
%! t = 2 * pi * (0:n-1)' / n;
%! cases = {
%!   -5:5,        2.5,   8
%!   -4:0.5:4,    2.25,  13
%!   -3:3,        -1.5,  2
%! };
%! for j = 1:rows (cases)
%!   [offsets, inset, edge] = cases{j,:};
%!   I = cell (1, K);
%!   S = zeros (n, 2, K);
%!   for k = 1:K
%!     I{k} = 10 ./ (1 + exp (2 * (hypot (x - centres(k,1), y - centres(k,2)) - radii(k))));
%!     r = radii(k) - inset;
%!     S(:,:,k) = [centres(k,1) + r * cos(t), centres(k,2) + r * sin(t)];
%!   end
%!   M = shapemodel (S, "Images", I, "ProfileOffsets", offsets);
%!   w = numel (offsets) - 1;
%!   P = M.profiles;
%!   assert (P.offsets, offsets);
%!   assert (size (P.mean), [n, w]);
%!   assert (size (P.covariance), [w, w, n]);
%!   [~, at] = max (abs (P.mean), [], 2);
%!   assert (all (at == edge), "case %d: largest derivatives at %s", j, mat2str (unique (at)'));
%!   assert (all (P.mean(:,edge) < 0));
%!   assert (sum (abs (P.mean), 2), ones (n, 1), 1e-12);
%!   for q = 1:n
%!     C = P.covariance(:,:,q);
%!     assert (isequal (C, C'));
%!     assert (min (eig (C)) >= -1e-12 * max (trace (C), eps));
%!   end
%! end

## Profiles are normalised by their sum of magnitudes, left as 0 when it is
## 0: zero images give zero mean profiles and zero covariances (a constant
## image other than 0 need not: bilinear weights that do not sum to 1
## exactly leave differences at rounding level, which the normalisation
## scales up). Profiles that leave the image are clamped onto it (limitxy),
## and an open contour is passed on to profilexy.
%!test
%! S = cat (3, [2 2; 4 2; 3 5; 2 4], [1 1; 5 2; 3 6; 1 4]);
%! M = shapemodel (S, "Images", {zeros(6), false(6)}, "Closed", false);
%! assert (M.closed, false);
%! assert (M.profiles.mean, zeros (4, 10));
%! assert (M.profiles.covariance, zeros (10, 10, 4));
%! assert (shapemodel (S).closed, true);

## Every image class gives the model of double (I): bisample reads each
## element as its double. A disc of height 200 rounded, so that every
## class holds the same values (logical: the disc as 0 and 1).
%!test
%! [x, y] = meshgrid (1:48);
%! t = 2 * pi * (0:15)' / 16;
%! S = zeros (16, 2, 3);
%! base = cell (1, 3);
%! for k = 1:3
%!   base{k} = round (200 ./ (1 + exp (hypot (x - 24, y - 23 - k) - 10 - k)));
%!   S(:,:,k) = [24 + (8 + k) * cos(t), 23 + k + (8 + k) * sin(t)];
%! end
%! classes = {"single", "int8", "uint8", "int16", "uint16", "int32", "uint32", "logical"};
%! for j = 1:numel (classes)
%!   if strcmp (classes{j}, "logical")
%!     I = cellfun (@(b) b > 100, base, "UniformOutput", false);
%!   elseif strcmp (classes{j}, "int8")
%!     I = cellfun (@(b) int8 (b / 2), base, "UniformOutput", false);
%!   else
%!     I = cellfun (@(b) cast (b, classes{j}), base, "UniformOutput", false);
%!   end
%!   D = cellfun (@double, I, "UniformOutput", false);
%!   assert (isequal (shapemodel (S, "Images", I), shapemodel (S, "Images", D)), "class %s", classes{j});
%! end
