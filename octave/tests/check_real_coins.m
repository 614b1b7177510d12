function check_real_coins (folder)
  % fitshape on a photograph nobody on the project made: scikit-image's
  % coins.png (Debian's python3-skimage, brought into FOLDER by
  % scripts/sample-images.sh). Each of the 23 whole coins is fitted with a
  % circle model that may stretch into a slight ellipse, from a circle
  % started 3 pixels too large and about 6 pixels off its centre. The truth
  % comes from another method: the threshold that Otsu's method picks in a
  % window round the coin, and the longest closed iso-line of the image at
  % that level (contourc), the coin's rim. A landmark's error is its
  % distance from that line. Prints each coin's median and worst error and
  % the figures over all coins; fails if a coin's median exceeds 0.6 pixels
  % or any landmark lies 4 pixels off. Exits with 77 (skipped) when the
  % photograph is missing.
  file = fullfile (folder, "coins.png");
  if (! exist (file, "file"))
    printf ("SKIP: %s is missing: scripts/sample-images.sh brings it from Debian's python3-skimage\n", file);
    exit (77);
  end
  I = imread (file);
  % Whole coins: rough centre (x, y) and radius, as a user would click them.
  coins = [
     47 261 26;   46 125 21;   44 198 19;  103 197 22;  101  57 19;  103 127 19
    115 267 20;  156  52 23;  155 128 19;  155 199 19;  173 261 25;  206 125 20
    214 194 23;  216  52 23;  245 264 24;  272 120 24;  276 195 21;  277  53 20
    302 264 25;  336  45 28;  348 187 31;  338 126 19;  359 269 22];
  n = 48;
  t = 2 * pi * (0:n-1)' / n;
  % The circle, and two modes that stretch it along and across the axes
  % (radial cos 2t and sin 2t, orthogonal to its similarity directions),
  % each of standard deviation a 4 % stretch.
  modes = [[cos(2 * t) .* cos(t); cos(2 * t) .* sin(t)], ...
           [sin(2 * t) .* cos(t); sin(2 * t) .* sin(t)]] / sqrt (n / 2);
  model = struct ("mean", [cos(t), sin(t)] / sqrt (n), "modes", modes, ...
                  "variances", [1; 1] * 0.04 ^ 2 / 2, "closed", true, "profiles", []);
  medians = zeros (rows (coins), 1);
  worst = zeros (rows (coins), 1);
  errors = [];
  for k = 1:rows (coins)
    c = coins(k, 1:2);
    r = coins(k, 3) + 3;
    [cx, cy] = fitshape (I, model, c(1) + 5 + r * cos (t), c(2) - 3 + r * sin (t));
    e = distances (cx, cy, rim (I, c, r + 12));
    medians(k) = median (e);
    worst(k) = max (e);
    errors = [errors; e];
    printf ("coin %2d at (%3d, %3d): median %.2f, worst %.2f pixels\n", k, c, medians(k), worst(k));
  end
  printf ("coins.png, %d coins of %d landmarks: median %.2f, worst %.2f pixels from the Otsu rim\n", ...
          rows (coins), n, median (errors), max (errors));
  problems = {};
  for k = find (medians > 0.6 | worst > 4)'
    problems{end+1} = sprintf ("coin %d: median %.2f, worst %.2f pixels", k, medians(k), worst(k));
  end
  exit_with_problems (problems);
end

function P = rim (I, c, half)
  % The longest closed iso-line, at the Otsu threshold of a square window.
  x = max (1, round (c(1) - half)):min (columns (I), round (c(1) + half));
  y = max (1, round (c(2) - half)):min (rows (I), round (c(2) + half));
  W = double (I(y, x));
  p = accumarray (W(:) + 1, 1, [256, 1]) / numel (W);
  w = cumsum (p);
  mu = cumsum (p .* (0:255)');
  [~, j] = max ((mu(end) * w - mu) .^ 2 ./ (w .* (1 - w)));
  % Between the levels j - 1 and j, which Otsu's split separates.
  C = contourc (x, y, W, (j - 0.5) * [1, 1]);
  P = [];
  q = 1;
  while (q < columns (C))
    len = C(2,q);
    line = C(:,q+1:q+len)';
    q = q + len + 1;
    if (isequal (line(1,:), line(end,:)) && len > rows (P))
      P = line;
    end
  end
end

function e = distances (cx, cy, P)
  % Each point's distance from the closed polyline P.
  A = P(1:end-1,:);
  D = P(2:end,:) - A;
  e = zeros (numel (cx), 1);
  for i = 1:numel (cx)
    s = ((cx(i) - A(:,1)) .* D(:,1) + (cy(i) - A(:,2)) .* D(:,2)) ./ sum (D .^ 2, 2);
    s = min (max (s, 0), 1);
    e(i) = min (hypot (A(:,1) + s .* D(:,1) - cx(i), A(:,2) + s .* D(:,2) - cy(i)));
  end
end
