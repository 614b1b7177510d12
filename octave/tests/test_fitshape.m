% fitshape in Octave on a textured object: the shape model holds the contour
% to the object's border where the unconstrained loop is drawn to the
% texture inside, and every image class gives its double image's result.

## A model of three-lobed shapes with three modes (their directions kept
## orthogonal to the mean's own translations, rotation and scaling), and a
## seeded image of one of them: a soft-edged object of contrast 0.5 on 0.2,
## filled from 8 pixels inside its border with rings of period 5 whose edges
## are of contrast 0.5, and noise of standard deviation 0.08. The start is
## the true shape turned 10 degrees about its centre and moved 10 pixels.
%!function [I, model, truth, cx0, cy0] = textured_scene (seed)
%!  n = 48;
%!  t = 2 * pi * (0:n-1)' / n;
%!  r = 1 + 0.25 * cos (3 * t);
%!  m = [r .* cos(t), r .* sin(t)];
%!  m = m - mean (m);
%!  m = m / norm (m(:));
%!  Q = orth ([[ones(n, 1); zeros(n, 1)], [zeros(n, 1); ones(n, 1)], m(:), [-m(:,2); m(:,1)]]);
%!  modes = zeros (2 * n, 3);
%!  waves = [2 4 5];
%!  for j = 1:3
%!    v = cos (waves(j) * t + j);
%!    v = [v .* cos(t); v .* sin(t)];
%!    v = v - Q * (Q' * v);
%!    v = v - modes * (modes' * v);
%!    modes(:,j) = v / norm (v);
%!  end
%!  variances = [0.004; 0.002; 0.001];
%!  model = struct ("mean", m, "modes", modes, "variances", variances, ...
%!                  "closed", true, "profiles", []);
%!  u = m(:) + modes * ([1.5; -1; 0.8] .* sqrt (variances));
%!  c = [70, 62];
%!  R = [cos(0.3), -sin(0.3); sin(0.3), cos(0.3)];
%!  truth = 30 * sqrt (n / mean (r .^ 2)) * [u(1:n), u(n+1:end)] * R' + c;
%!  [x, y] = meshgrid (1:140, 1:128);
%!  % The border: a spline through the landmarks, finely sampled; the
%!  % signed distance from it, positive inside.
%!  loop = [truth; truth(1,:)];
%!  s = linspace (0, n, 50 * n + 1)';
%!  px = interp1 (0:n, loop(:,1), s, "spline");
%!  py = interp1 (0:n, loop(:,2), s, "spline");
%!  d = inf (size (x));
%!  for k = 1:numel (px)
%!    d = min (d, (x - px(k)) .^ 2 + (y - py(k)) .^ 2);
%!  end
%!  inside = sqrt (d) .* (2 * inpolygon (x, y, px, py) - 1);
%!  rings = 0.5 * (sin (2 * pi * hypot (x - c(1), y - c(2)) / 5) > 0) - 0.25;
%!  randn ("state", seed);
%!  I = 0.2 + 0.5 ./ (1 + exp (-2 * inside)) + (inside > 8) .* rings ...
%!      + 0.08 * randn (size (x));
%!  turn = 10 * pi / 180;
%!  R = [cos(turn), -sin(turn); sin(turn), cos(turn)];
%!  start = (truth - c) * R' + c + [8, 6];
%!  cx0 = start(:,1);
%!  cy0 = start(:,2);
%!endfunction

## The model fit against the loop that moves each landmark to its own
## strongest edge, with profiles reaching 12 pixels each way as in the
## fitcontour example, for as many iterations.
%!test
%! [I, model, truth, cx0, cy0] = textured_scene (1);
%! [CX, CY, FIT] = fitshape (I, model, cx0, cy0);
%! e = hypot (CX - truth(:,1), CY - truth(:,2));
%! cx = cx0;
%! cy = cy0;
%! offsets = -12:0.5:12;
%! for it = 1:FIT.iterations
%!   [X, Y] = profilexy (cx, cy, offsets, true);
%!   [XC, YC] = limitxy (X, Y, columns (I), rows (I));
%!   [~, ~, at] = profcost (XC, YC, offsets, 0, I);
%!   at(at == 0) = find (offsets == 0);
%!   j = sub2ind (size (X), (1:48)', at(1:48));
%!   cx = X(j);
%!   cy = Y(j);
%! end
%! free = hypot (cx - truth(:,1), cy - truth(:,2));
%! printf ("fitshape, %d iterations: median %.3f, worst %.3f pixels\n", ...
%!         FIT.iterations, median (e), max (e));
%! printf ("unconstrained loop, as many: median %.3f, worst %.3f pixels\n", ...
%!         median (free), max (free));
%! assert (FIT.iterations <= 30);
%! assert (median (e) <= 0.5);
%! assert (max (e) <= 2);
%! assert (median (free) >= 3);

## Each class takes the image as its values: the noisy image scaled into
## 0..200 and rounded for the integer classes, thresholded for logical.
%!test
%! [I, model, truth, cx0, cy0] = textured_scene (2);
%! J = round (200 * (I - min (I(:))) / (max (I(:)) - min (I(:))));
%! images = {single(I), uint8(J), uint16(J), int16(J), int32(J), uint32(J), int8(J - 100), I > 0.45};
%! for k = 1:numel (images)
%!   [cx, cy, fit] = fitshape (images{k}, model, cx0, cy0);
%!   [dx, dy, dfit] = fitshape (double (images{k}), model, cx0, cy0);
%!   assert (isequal (cx, dx) && isequal (cy, dy) && isequal (fit, dfit), class (images{k}));
%! end
