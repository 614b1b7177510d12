function [free, fitted] = fitshapemodel(png)
%FITSHAPEMODEL  Trains a shape model and fits it to a textured object.
%   FITSHAPEMODEL makes a family of 40 three-lobed shapes of 48 landmarks
%   each (lobes of varying depth, a varying dent and bulge, each shape
%   turned, scaled and moved), trains a point distribution model on them
%   (SHAPEMODEL) and fits it (FITSHAPE) to a test image of a new member of
%   the family: a bright object whose inside, from 8 pixels within its
%   border, is filled with rings whose edges are as strong as the border's,
%   with noise. Both fits start from the model's mean shape placed 10
%   pixels off and turned 10 degrees. Beside the model fit it runs the
%   unconstrained loop of FITCONTOUR for as many iterations: each landmark
%   moves to the strongest edge on its own profile, and the rings draw it
%   in. It prints each fit's landmark error (the distance of each landmark
%   from its true position) and draws the two fits side by side, in a
%   figure where there is a display and into fitshapemodel.png in the
%   current folder where there is none.
%
%   FITSHAPEMODEL(PNG) writes the picture to the file PNG, display or not.
%
%   [FREE, FITTED] = FITSHAPEMODEL(...) also returns the landmark errors of
%   the unconstrained fit and of the model fit, in pixels (48 x 1 each).
%
%   The shapes and the noise come from a fixed formula, with the random
%   number generators left alone, so every run prints the same figures:
%     unconstrained loop: median 14.13, worst 41.01 pixels
%     shape model fit:    median 0.19, worst 0.36 pixels
%
%   Runs unchanged in MATLAB and in GNU Octave, with the edgekit modules,
%   PROFILEXY, SHAPEMODEL and FITSHAPE on the path.
%
%   See also SHAPEMODEL, FITSHAPE, FITCONTOUR.

% The family: landmark j of a shape lies at the angle t(j) from its centre,
% at the radius 1 + a cos(3 t) + b cos(2 t + 1) + c cos(5 t + 2), with
% a, b and c drawn for each shape from a fixed hash of its number.
m = 48;
t = 2 * pi * (0:m-1)' / m;
count = 40;
shapes = zeros(m, 2, count);
for k = 1:count
  u = hash01(k * [1.7, 2.3, 3.1, 4.3, 5.9, 6.7]);
  shape = family(t, 0.15 + 0.15 * u(1), 0.12 * (u(2) - 0.5), 0.08 * (u(3) - 0.5));
  shapes(:, :, k) = place(shape, 20 + 20 * u(4), 2 * pi * u(5), 50 * [u(6), u(1)]);
end
MODEL = shapemodel(shapes);

% The test image: a new member, 30 pixels across a lobe, its border soft
% over a few pixels, rings of period 5 inside from 8 pixels in, and noise
% in [-0.1, 0.1].
rows = 128;
cols = 140;
centre = [70, 62];
turn = 0.3;
lobes = [0.24, 0.04, -0.03];
truth = place(family(t, lobes(1), lobes(2), lobes(3)), 26, turn, centre);
[x, y] = meshgrid(1:cols, 1:rows);
d = hypot(x - centre(1), y - centre(2));
a = atan2(y - centre(2), x - centre(1)) - turn;
radius = 26 * (1 + lobes(1) * cos(3 * a) + lobes(2) * cos(2 * a + 1) + lobes(3) * cos(5 * a + 2));
inside = radius - d;
rings = 0.5 * (sin(2 * pi * d / 5) > 0) - 0.25;
h = sin(12.9898 * x + 78.233 * y) * 43758.5453;
I = 0.2 + 0.5 ./ (1 + exp(-2 * inside)) + (inside > 8) .* rings + 0.2 * (h - floor(h) - 0.5);

% The start: the mean shape on the truth's place, 10 pixels off and turned
% 10 degrees.
c = cos(turn + pi / 18);
s = sin(turn + pi / 18);
meanShape = MODEL.mean * sqrt(sum(sum((truth - repmat(centre, m, 1)) .^ 2)));
cx0 = c * meanShape(:, 1) - s * meanShape(:, 2) + centre(1) + 8;
cy0 = s * meanShape(:, 1) + c * meanShape(:, 2) + centre(2) + 6;

[CX, CY, FIT] = fitshape(I, MODEL, cx0, cy0);
fitted = hypot(CX - truth(:, 1), CY - truth(:, 2));

% The unconstrained loop, profiles 12 pixels each way.
offsets = -12:0.5:12;
fx = cx0;
fy = cy0;
for it = 1:FIT.iterations
  [X, Y] = profilexy(fx, fy, offsets, true);
  [XC, YC] = limitxy(X, Y, cols, rows);
  [cost, picks, at] = profcost(XC, YC, offsets, 0, I); %#ok<ASGLU>
  at(at == 0) = find(offsets == 0, 1);
  j = sub2ind(size(X), (1:m)', at(1:m));
  fx = X(j);
  fy = Y(j);
end
free = hypot(fx - truth(:, 1), fy - truth(:, 2));
fprintf('unconstrained loop: median %.2f, worst %.2f pixels\n', median(free), max(free));
fprintf('shape model fit:    median %.2f, worst %.2f pixels\n', median(fitted), max(fitted));

% The picture: shown where there is a display, written to a PNG file where
% there is none or where one is named.
if nargin < 1
  png = '';
end
if isempty(png) && ~has_display()
  png = fullfile(pwd, 'fitshapemodel.png');
end
write = ~isempty(png);
octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
if write
  visible = 'off';
  if octave
    % Without a display Octave draws with gnuplot, and its PNG output needs
    % no Ghostscript; Octave warns about both all the same.
    quiet = [warning('off', 'Octave:gnuplot-graphics'), warning('off', 'print:nogs')];
  end
else
  visible = 'on';
end
fig = figure('Visible', visible, 'PaperUnits', 'inches', 'PaperPosition', [0 0 11 6]);
names = {'unconstrained', 'shape model'};
fits = {[fx, fy], [CX, CY]};
errors = {free, fitted};
loop = [1:m, 1];
for panel = 1:2
  subplot(1, 2, panel);
  imagesc(I);
  colormap(gray(256));
  axis image;
  axis([20 120 10 115]);
  hold on;
  p = fits{panel};
  h = [plot(cx0(loop), cy0(loop), '-', 'Color', [1 0.7 0], 'LineWidth', 1)
       plot(p(loop, 1), p(loop, 2), 'o-', 'Color', [1 0.2 0.2], 'MarkerSize', 3, 'LineWidth', 1)
       % The true border last, on top of the fit.
       plot(truth(loop, 1), truth(loop, 2), '--', 'Color', [0 0.9 1], 'LineWidth', 1.5)];
  legend(h, {'start', 'fit', 'true border'}, 'Location', 'southeast', 'TextColor', 'w', 'Color', 'k');
  title(sprintf('%s: median %.2f, worst %.2f px', names{panel}, median(errors{panel}), ...
                max(errors{panel})), 'FontSize', 9);
  xlabel(sprintf('%d iterations; error = distance from the true landmark', FIT.iterations), ...
         'FontSize', 8);
end
if write
  if octave
    print(fig, png, '-dpngcairo');
    warning(quiet);
  else
    print(fig, png, '-dpng', '-r100');
  end
  close(fig);
  fprintf('Picture written to %s\n', png);
end
end

function p = family(t, a, b, c)
% A member of the family in its own frame, landmark j at the angle t(j).
r = 1 + a * cos(3 * t) + b * cos(2 * t + 1) + c * cos(5 * t + 2);
p = [r .* cos(t), r .* sin(t)];
end

function q = place(p, scale, angle, shift)
% p scaled, turned about the origin and moved.
c = cos(angle);
s = sin(angle);
q = [scale * (c * p(:, 1) - s * p(:, 2)) + shift(1), scale * (s * p(:, 1) + c * p(:, 2)) + shift(2)];
end

function u = hash01(v)
% Numbers in [0, 1) from a fixed formula of v, the same on every host.
h = sin(12.9898 * v) * 43758.5453;
u = h - floor(h);
end

function yes = has_display()
% Whether a figure can be shown: a window system in Octave, the Java AWT in
% MATLAB (absent when started with -nodisplay).
if exist('OCTAVE_VERSION', 'builtin')
  yes = have_window_system();
else
  yes = usejava('awt');
end
end

% Checks in Octave's test format: `test fitshapemodel` runs them.

% The picture to a temporary file: the model fit lies within half a pixel
% of the truth (median), the unconstrained loop pixels off.
%!test
%! png = [tempname() ".png"];
%! [free, fitted] = fitshapemodel (png);
%! assert (exist (png, "file") == 2);
%! unlink (png);
%! assert (median (fitted) < 0.5);
%! assert (max (fitted) < 2);
%! assert (median (free) > 3);
