function [cx, cy, moved, err] = fitcontour(png)
%FITCONTOUR  Fits a closed contour to the border of a bright blob.
%   FITCONTOUR makes an image of a smooth, bright, three-lobed blob on a dark
%   background with noise, starts from a circle of 48 landmarks inside it
%   and fits the circle to the blob's border: each iteration lays a profile
%   across the contour at every landmark (PROFILEXY), clamps it into the
%   image (LIMITXY), finds the strongest edge on each (PROFCOST) and moves
%   every landmark to its profile's edge point, then smooths the contour
%   lightly. It prints one line per iteration and draws the image with the
%   first and the last contour, in a figure where there is a display and
%   into fitcontour.png in the current folder where there is none.
%
%   FITCONTOUR(PNG) writes the picture to the file PNG, display or not.
%
%   [CX, CY, MOVED, ERR] = FITCONTOUR(...) also returns the landmarks of the
%   last contour (48 x 1 each), and per iteration the root-mean-square move
%   of the landmarks (MOVED) and of their radial distances from the true
%   border (ERR), in pixels.
%
%   Runs unchanged in MATLAB and in GNU Octave, with the edgekit modules and
%   PROFILEXY on the path.
%
%   See also PROFILEXY, LIMITXY, PROFCOST.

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

iterations = 8;
moved = zeros(iterations, 1);
err = zeros(iterations, 1);
fprintf('iteration  rms move  rms distance from the border (pixels)\n');
for it = 1:iterations
  [X, Y] = profilexy(cx, cy, offsets, true);
  [X, Y] = limitxy(X, Y, cols, rows);
  % The whole contour in one call; AT is the point of each profile's pick.
  [cost, picks, at] = profcost(X, Y, offsets, 0, I); %#ok<ASGLU>
  % A landmark moves to the point of its profile at its pick. A profile
  % with no edge (AT = 0) stays at offset 0, the landmark itself.
  at(at == 0) = find(offsets == 0, 1);
  j = sub2ind(size(X), (1:m)', at);
  nx = X(j);
  ny = Y(j);
  moved(it) = sqrt(mean((nx - cx) .^ 2 + (ny - cy) .^ 2));
  % Light smoothing along the contour keeps single wrong picks from
  % pulling the contour into spikes.
  cx = 0.5 * nx + 0.25 * (nx([m, 1:m-1]) + nx([2:m, 1]));
  cy = 0.5 * ny + 0.25 * (ny([m, 1:m-1]) + ny([2:m, 1]));
  a = atan2(cy - y0, cx - x0);
  err(it) = sqrt(mean((hypot(cx - x0, cy - y0) - border(a)) .^ 2));
  fprintf('%9d  %8.3f  %8.3f\n', it, moved(it), err(it));
end

% The picture: shown where there is a display, written to a PNG file where
% there is none or where one is named.
headless = ~has_display();
if nargin < 1 && headless
  png = fullfile(pwd, 'fitcontour.png');
end
write = nargin >= 1 || headless;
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
     plot([cx; cx(1)], [cy; cy(1)], 'o-', 'Color', [1 0.2 0.2], 'MarkerSize', 3, ...
          'LineWidth', 1.5)
     plot(x0 + border(turn) .* cos(turn), y0 + border(turn) .* sin(turn), '--', ...
          'Color', [0 0.9 1], 'LineWidth', 1)];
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
