function [cx, cy, moved, err] = fitcontour(png, iterations)
%FITCONTOUR  Fits a closed contour to the border of a bright blob.
%   FITCONTOUR makes an image of a smooth, bright, three-lobed blob on a dark
%   background with noise, starts from a circle of 48 landmarks inside it
%   and fits the circle to the blob's border: each iteration lays a profile
%   across the contour at every landmark (PROFILEXY), clamps it into the
%   image (LIMITXY) and finds the strongest edge on each (PROFCOST). The
%   picks, distances along each landmark's normal, are smoothed along the
%   contour with the binomial weights [1 4 6 4 1] / 16, and every landmark
%   moves along its normal by its smoothed pick times a step that starts at
%   1 and shrinks as 1 / k in iteration k. So single wrong picks cannot pull
%   the contour into spikes, the contour itself is never smoothed (which
%   would shrink it), and the picks, which fall on the half-pixel grid of
%   the profile offsets, are averaged over the iterations rather than
%   followed back and forth: the distance from the border falls and then
%   settles while the moves die away. It prints one line per iteration and
%   draws the image with the first and the last contour and the true border,
%   in a figure where there is a display and into fitcontour.png in the
%   current folder where there is none.
%
%   FITCONTOUR(PNG) writes the picture to the file PNG, display or not (an
%   empty PNG: as with no input).
%   FITCONTOUR(PNG, ITERATIONS) runs ITERATIONS iterations (default 8).
%
%   [CX, CY, MOVED, ERR] = FITCONTOUR(...) also returns the landmarks of the
%   last contour (48 x 1 each), and per iteration the root-mean-square move
%   of the landmarks (MOVED) and of their radial distances from the true
%   border (ERR), in pixels.
%
%   The image's noise is a fixed formula of each pixel's position, with the
%   random number generators left alone, so every run, on either host,
%   prints the same figures:
%     iteration  rms move  rms distance from the border (pixels)
%             1     6.565     0.575
%     ...
%             8     0.021     0.523
%
%   Runs unchanged in MATLAB and in GNU Octave, with the edgekit modules and
%   PROFILEXY on the path.
%
%   See also PROFILEXY, LIMITXY, PROFCOST, FITSHAPE.

if nargin < 2
  iterations = 8;
end
% The image: the border lies at radius r(t) = 26 + 5 cos(3 t) around the
% centre, with a soft (logistic) edge a few pixels wide, and noise in
% [-0.1, 0.1] from a fixed formula of the pixel's position: the same
% image on every host, and the random number generators left alone.
rows = 96;
cols = 112;
x0 = 56;
y0 = 48;
border = @(t) 26 + 5 * cos(3 * t);
[x, y] = meshgrid(1:cols, 1:rows);
t = atan2(y - y0, x - x0);
inside = border(t) - hypot(x - x0, y - y0);
hash = sin(12.9898 * x + 78.233 * y) * 43758.5453;
noise = 0.2 * (hash - floor(hash) - 0.5);
I = 0.2 + 0.6 ./ (1 + exp(-inside)) + noise;

% The first contour: a circle of radius 20 inside the blob, its landmarks
% at increasing angles, so clockwise on the screen and the normals point
% outward. Each profile reaches 12 pixels to either side: far enough for
% the tips of the lobes.
m = 48;
t = 2 * pi * (0:m-1)' / m;
cx = x0 + 20 * cos(t);
cy = y0 + 20 * sin(t);
offsets = -12:0.5:12;
first = [cx, cy];

moved = zeros(iterations, 1);
err = zeros(iterations, 1);
fprintf('iteration  rms move  rms distance from the border (pixels)\n');
span = offsets(end) - offsets(1);
for it = 1:iterations
  [X, Y] = profilexy(cx, cy, offsets, true);
  % Each landmark's unit normal, from its profile's two ends.
  nx = (X(:, end) - X(:, 1)) / span;
  ny = (Y(:, end) - Y(:, 1)) / span;
  [X, Y] = limitxy(X, Y, cols, rows);
  % The whole contour in one call; a profile with no edge picks 0, and its
  % landmark stays.
  [cost, picks] = profcost(X, Y, offsets, 0, I); %#ok<ASGLU>
  d = picks(1:m);
  for pass = 1:2
    d = 0.5 * d + 0.25 * (d([m, 1:m-1]) + d([2:m, 1]));
  end
  d = d / it;
  cx = cx + d .* nx;
  cy = cy + d .* ny;
  moved(it) = sqrt(mean(d .^ 2));
  a = atan2(cy - y0, cx - x0);
  err(it) = sqrt(mean((hypot(cx - x0, cy - y0) - border(a)) .^ 2));
  fprintf('%9d  %8.3f  %8.3f\n', it, moved(it), err(it));
end

% The picture: shown where there is a display, written to a PNG file where
% there is none or where one is named.
if nargin < 1
  png = '';
end
if isempty(png) && ~has_display()
  png = fullfile(pwd, 'fitcontour.png');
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
fig = figure('Visible', visible, 'PaperUnits', 'inches', 'PaperPosition', [0 0 8 6.5]);
imagesc(I);
colormap(gray(256));
axis image;
hold on;
turn = linspace(-pi, pi, 361);
h = [plot(first([1:m, 1], 1), first([1:m, 1], 2), 'o-', 'Color', [1 0.7 0], ...
          'MarkerSize', 3, 'LineWidth', 1.5)
     plot([cx; cx(1)], [cy; cy(1)], 'o-', 'Color', [1 0.2 0.2], 'MarkerSize', 4, ...
          'LineWidth', 1)
     % The true border last, so that it lies on top of the fitted contour.
     plot(x0 + border(turn) .* cos(turn), y0 + border(turn) .* sin(turn), '--', ...
          'Color', [0 0.9 1], 'LineWidth', 2)];
legend(h, {'first contour', sprintf('after %d iterations', iterations), 'true border'}, ...
       'Location', 'southeast', 'TextColor', 'w', 'Color', 'k');
title(sprintf('%d landmarks: %.2f pixels rms from the border', m, err(end)));
xlabel('x (column)');
ylabel('y (row)');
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

function yes = has_display()
% Whether a figure can be shown: a window system in Octave, the Java AWT in
% MATLAB (absent when started with -nodisplay).
if exist('OCTAVE_VERSION', 'builtin')
  yes = have_window_system();
else
  yes = usejava('awt');
end
end

% Checks in Octave's test format: `test fitcontour` runs them.

% Six iterations, the picture to a temporary file: the distance from the
% border falls below its first figure and then settles, and the moves die
% away.
%!test
%! png = [tempname() ".png"];
%! [cx, cy, moved, err] = fitcontour (png, 6);
%! unlink (png);
%! assert (size (cx), [48 1]);
%! assert (moved(1) > 3);
%! assert (err(end) < err(1));
%! assert (err(end) < 0.6);
%! assert (max (abs (diff (err(3:end)))) < 0.02);
%! assert (all (moved(3:end) < moved(2)));
%! assert (moved(end) < 0.05);
