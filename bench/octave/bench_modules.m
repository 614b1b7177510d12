## Times the modules inside Octave, interleaved, against what a user would
## write instead and against reference modules that do nothing but the call:
##
##   octave-cli bench/octave/bench_modules.m MODULE_DIR REFERENCE_DIR [CSV]
##
## MODULE_DIR holds bisample.mex, limitxy.mex and profcost.mex (the Octave
## build, <build>/octave/modules); REFERENCE_DIR copythrough.mex,
## trivialcost.mex and checkedcost.mex (<build>/bench/octave). Every round
## times each system of a case once, in turn; the table gives the median over
## the rounds. Results go to CSV as case,system,seconds_per_call,ns_per_point
## when a path is given. The fit cases time one iteration of an active-contour
## fit of 48 and 200 landmarks, and its profcost calls alone, with the whole
## contour in one call against groups of 8. The fitshape cases time one
## iteration of fitshape at one level, and each of its parts on that
## iteration's data, against the same search in plain Octave with interp2
## (fitshape_octave.m) and that script's interp2 call alone; a call of 5
## iterations gives, less the call of one, the cost of a further iteration.
1;  # a script that defines a function

## One iteration of an active-contour fit of a closed contour (CX, CY, column
## vectors): profiles of the offsets along the unit normals (central
## differences), clamped into the image, rated by profcost, and each landmark
## moved to its pick.
function [X, Y, nx, ny] = normal_profiles (cx, cy, offsets, I)
  next = [2:numel(cx), 1];
  previous = [numel(cx), 1:numel(cx)-1];
  tx = cx(next) - cx(previous);
  ty = cy(next) - cy(previous);
  len = hypot (tx, ty);
  nx = ty ./ len;
  ny = -tx ./ len;
  [X, Y] = limitxy (cx + nx .* offsets, cy + ny .* offsets, columns (I), rows (I));
endfunction

## The pick of every profile: GROUP profiles a profcost call, Inf for the
## whole contour in one call, 8 for what a caller wrote when profcost took
## at most 8 profiles.
function picks = contour_picks (X, Y, offsets, I, group)
  M = rows (X);
  if (group >= M)
    [~, picks] = profcost (X, Y, offsets, 0, I);
    picks = picks(1:M);
  else
    picks = zeros (M, 1);
    for first = 1:group:M
      g = first:min (first + group - 1, M);
      [~, p] = profcost (X(g,:), Y(g,:), offsets, 0, I);
      picks(g) = p(1:numel (g));
    endfor
  endif
endfunction

function [cx, cy] = fit_iteration (cx, cy, offsets, I, group)
  [X, Y, nx, ny] = normal_profiles (cx, cy, offsets, I);
  picks = contour_picks (X, Y, offsets, I, group);
  cx += nx .* picks;
  cy += ny .* picks;
endfunction

## A circle model of M landmarks that may stretch into an ellipse (two
## modes), and what one fitshape iteration from the circle CX, CY hands to
## each of its parts: the landmarks for profilexy, the profiles for limitxy,
## profcost and interp2, the weighted targets (complex, x + iy) for the
## alignment.
function part = shape_parts (M, cx, cy, offsets, I)
  t = 2 * pi * (0:M-1)' / M;
  modes = [[cos(2 * t) .* cos(t); cos(2 * t) .* sin(t)], ...
           [sin(2 * t) .* cos(t); sin(2 * t) .* sin(t)]] / sqrt (M / 2);
  part.model = struct ("mean", [cos(t), sin(t)] / sqrt (M), "modes", modes, ...
                       "variances", [1e-3; 1e-3], "closed", true, "profiles", []);
  part.cx = cx;
  part.cy = cy;
  part.offsets = offsets;
  [part.X, part.Y] = profilexy (cx, cy, offsets, true);
  [part.XC, part.YC] = limitxy (part.X, part.Y, columns (I), rows (I));
  [~, picks, at, strength] = profcost (part.XC, part.YC, offsets, 0, I);
  nx = (part.X(:,end) - part.X(:,1)) / (offsets(end) - offsets(1));
  ny = (part.Y(:,end) - part.Y(:,1)) / (offsets(end) - offsets(1));
  part.mz = complex (part.model.mean(:,1), part.model.mean(:,2));
  part.Pz = complex (modes(1:M,:), modes(M+1:end,:));
  part.target = complex (cx + picks(1:M) .* nx, cy + picks(1:M) .* ny);
  part.w = strength(1:M);
  part.limit = 3 * sqrt (part.model.variances);
  part.f = 140 * sqrt (M);
  part.p = complex ((columns (I) + 1) / 2, (rows (I) + 1) / 2);
endfunction

function strength = profcost_strength (X, Y, P, I)
  [~, ~, ~, strength] = profcost (X, Y, P, 0, I);
endfunction

args = argv ();
if (numel (args) < 2)
  error ("usage: bench_modules.m MODULE_DIR REFERENCE_DIR [CSV]");
endif
addpath (args{1});
addpath (args{2});
addpath (fileparts (mfilename ("fullpath")));
csv_path = "";
if (numel (args) >= 3)
  csv_path = args{3};
endif
rounds = 7;
if (! isempty (getenv ("EDGEKIT_BENCH_ROUNDS")))
  rounds = str2double (getenv ("EDGEKIT_BENCH_ROUNDS"));
endif

rand ("state", 5);
S = 1024;
I = rand (S, S);

## The dense grid: 1000 x 1000 points spanning the image, rotated by 5 degrees
## and scaled by 0.9 about the centre (as in the kernel benchmark).
g = 1000;
c = (S + 1) / 2;
[u, v] = meshgrid (linspace (1, S, g) - c, linspace (1, S, g) - c);
t = 5 * pi / 180;
Xg = c + 0.9 * (cos (t) * u - sin (t) * v);
Yg = c + 0.9 * (sin (t) * u + cos (t) * v);
Xr = 1 + (S - 1) * rand (g, g);
Yr = 1 + (S - 1) * rand (g, g);
W = S;
H = S;
Xc = -2 + (S + 4) * rand (g, g);
Yc = -2 + (S + 4) * rand (g, g);

## Images as users hold them: uint8 (as imread gives) and single, against the
## same image as double; on 1024^2 the grid, and on 4096^2 random points,
## where the uint8 image is 16 MiB and its double copy 128 MiB.
I8 = uint8 (floor (255 * I));
D8 = double (I8);
S8 = single (D8);
L = 4096;
I8L = uint8 (floor (255 * rand (L, L)));
D8L = double (I8L);
XrL = 1 + (L - 1) * rand (g, g);
YrL = 1 + (L - 1) * rand (g, g);

## profcost: 8 profiles of 51 points, 0.5 apart, across a soft edge in 512^2.
n = 512;
[cc, rr] = meshgrid (1:n, 1:n);
nx = cos (0.2);
ny = sin (0.2);
ce = (n + 1) / 2;
E = 0.5 + 0.5 * tanh (((cc - ce) * nx + (rr - ce) * ny) / 2.5);
along = ((0:7)' - 3.5) * 20;
steps = ((0:50) - 25) * 0.5;
Xp = (ce - ny * along) + steps * nx;
Yp = (ce + nx * along) + steps * ny;
Pp = ((0:50) - 25) * 0.5;
Rp = 0.25;
calls_small = 500;  # profcost-sized calls are timed in loops of this many

## The fit: M landmarks on a circle of radius 140 about the centre of a
## bright disk of radius 150, 41-point profiles (offsets -20 .. 20) along the
## normals, in the 512^2 image.
D = 0.2 + 0.6 ./ (1 + exp ((hypot (cc - ce, rr - ce) - 150) / 2));
offsets = -20:20;
fit_angles = @(M) 2 * pi * (0:M-1)' / M;
cx48 = ce + 140 * cos (fit_angles (48));
cy48 = ce + 140 * sin (fit_angles (48));
cx200 = ce + 140 * cos (fit_angles (200));
cy200 = ce + 140 * sin (fit_angles (200));
## The profiles of the first iteration, for the calls alone.
[X48, Y48] = normal_profiles (cx48, cy48, offsets, D);
[X200, Y200] = normal_profiles (cx200, cy200, offsets, D);

## One fitshape iteration (one level, from a circle 6 pixels inside the
## disk's border), with its parts, against the same search in plain Octave.
shape_offsets = -6:0.5:6;
fs48 = shape_parts (48, ce + 144 * cos (fit_angles (48)), ce + 144 * sin (fit_angles (48)), ...
                    shape_offsets, D);
fs200 = shape_parts (200, ce + 144 * cos (fit_angles (200)), ce + 144 * sin (fit_angles (200)), ...
                     shape_offsets, D);
shape_iterations = 5;
shape_case = @(p) {
  "fitshape", @() fitshape (D, p.model, p.cx, p.cy, "Levels", 1, "Iterations", 1);
  "interp2 script", @() fitshape_octave (D, p.model, p.cx, p.cy, p.offsets);
  "profilexy", @() profilexy (p.cx, p.cy, p.offsets, true);
  "limitxy", @() limitxy (p.X, p.Y, columns (D), rows (D));
  "profcost", @() profcost_strength (p.XC, p.YC, p.offsets, D);
  "alignment", @() shape_alignment (p.mz, p.Pz, p.limit, p.target, p.w, zeros (2, 1), p.f, p.p);
  "interp2", @() interp2 (D, p.XC, p.YC, "linear", 0);
  sprintf("fitshape %d its", shape_iterations), ...
    @() fitshape (D, p.model, p.cx, p.cy, "Levels", 1, "Iterations", shape_iterations, "Tolerance", 0)};

cases = {
  "bisample grid 1e6", g * g, 1, {
    "bisample", @() bisample (Xg, Yg, I);
    "interp2", @() interp2 (I, Xg, Yg, "linear");
    "copythrough", @() copythrough (Xg, Yg, I)};
  "bisample random 1e6", g * g, 1, {
    "bisample", @() bisample (Xr, Yr, I);
    "interp2", @() interp2 (I, Xr, Yr, "linear");
    "copythrough", @() copythrough (Xr, Yr, I)};
  "bisample grid 1e6 by class", g * g, 1, {
    "double", @() bisample (Xg, Yg, D8);
    "uint8", @() bisample (Xg, Yg, I8);
    "single", @() bisample (Xg, Yg, S8)};
  "bisample random 1e6 on 4096^2 by class", g * g, 1, {
    "double", @() bisample (XrL, YrL, D8L);
    "uint8", @() bisample (XrL, YrL, I8L)};
  "limitxy 1e6", g * g, 1, {
    "limitxy", @() limitxy (Xc, Yc, W, H);
    "min(max())", @() {min(max (Xc, 1), W), min(max (Yc, 1), H)};
    "copythrough", @() copythrough (Xc, Yc, I)};
  "profcost 8x51", 8 * 51, calls_small, {
    "profcost", @() profcost (Xp, Yp, Pp, Rp, E);
    "trivialcost", @() trivialcost (Xp, Yp, Pp, Rp, E);
    "checkedcost", @() checkedcost (Xp, Yp, Pp, Rp, E);
    "octave script", @() profcost_octave (Xp, Yp, Pp, Rp, E)};
  "fit iteration 48", 48 * 41, 100, {
    "one call", @() fit_iteration (cx48, cy48, offsets, D, Inf);
    "groups of 8", @() fit_iteration (cx48, cy48, offsets, D, 8)};
  "fit iteration 200", 200 * 41, 100, {
    "one call", @() fit_iteration (cx200, cy200, offsets, D, Inf);
    "groups of 8", @() fit_iteration (cx200, cy200, offsets, D, 8)};
  "profcost 48x41", 48 * 41, calls_small, {
    "one call", @() contour_picks (X48, Y48, offsets, D, Inf);
    "groups of 8", @() contour_picks (X48, Y48, offsets, D, 8)};
  "profcost 200x41", 200 * 41, calls_small, {
    "one call", @() contour_picks (X200, Y200, offsets, D, Inf);
    "groups of 8", @() contour_picks (X200, Y200, offsets, D, 8)};
  "fitshape iteration 48", 48 * 25, 100, shape_case(fs48);
  "fitshape iteration 200", 200 * 25, 100, shape_case(fs200);
};

## Warm up every system once (loads the modules, faults in the pages).
for k = 1:rows (cases)
  systems = cases{k, 4};
  for s = 1:rows (systems)
    systems{s, 2} ();
  endfor
endfor

## One call and groups of 8 must move the landmarks alike, bit for bit.
for M = [48 200]
  cx = eval (sprintf ("cx%d", M));
  cy = eval (sprintf ("cy%d", M));
  [ax, ay] = fit_iteration (cx, cy, offsets, D, Inf);
  [bx, by] = fit_iteration (cx, cy, offsets, D, 8);
  if (! isequal ([ax, ay], [bx, by]))
    warning ("fit iteration %d: one call and groups of 8 differ", M);
  endif
endfor

## The plain Octave search must land where fitshape does, and the longer
## fitshape call must run all its iterations.
for p = {fs48, fs200}
  [~, ~, fit] = fitshape (D, p{1}.model, p{1}.cx, p{1}.cy, "Levels", 1, ...
                          "Iterations", shape_iterations, "Tolerance", 0);
  if (fit.iterations != shape_iterations)
    warning ("fitshape iteration %d: %d iterations run of %d", numel (p{1}.cx), ...
             fit.iterations, shape_iterations);
  endif
  [ax, ay] = fitshape (D, p{1}.model, p{1}.cx, p{1}.cy, "Levels", 1, "Iterations", 1);
  [bx, by] = fitshape_octave (D, p{1}.model, p{1}.cx, p{1}.cy, p{1}.offsets);
  if (max (abs ([ax - bx; ay - by])) > 1e-9)
    warning ("fitshape iteration %d: the interp2 script differs from fitshape by %g", ...
             numel (ax), max (abs ([ax - bx; ay - by])));
  endif
endfor

## The Octave script must agree with the module where both are exact enough.
[cost_mex, picks_mex] = profcost (Xp, Yp, Pp, Rp, E);
[cost_script, picks_script] = profcost_octave (Xp, Yp, Pp, Rp, E);
if (! isequal (picks_mex, picks_script))
  warning ("profcost_octave picks differ from profcost's");
endif

results = {};
for k = 1:rows (cases)
  [name, points, calls, systems] = cases{k, :};
  times = zeros (rounds, rows (systems));
  for round = 1:rounds
    for s = 1:rows (systems)
      f = systems{s, 2};
      start = tic ();
      for call = 1:calls
        f ();
      endfor
      times(round, s) = toc (start) / calls;
    endfor
  endfor
  med = median (times, 1);
  printf ("\n%s (median of %d rounds, %d call(s) each)\n", name, rounds, calls);
  printf ("  %-14s %14s %12s %10s\n", "system", "per call", "ns/point", "vs first");
  for s = 1:rows (systems)
    printf ("  %-14s %11.3f us %12.2f %9.2fx\n", systems{s, 1}, med(s) * 1e6,
            med(s) / points * 1e9, med(s) / med(1));
    results(end + 1, :) = {name, systems{s, 1}, med(s), med(s) / points * 1e9};
  endfor
endfor

if (! isempty (csv_path))
  fid = fopen (csv_path, "w");
  fprintf (fid, "case,system,seconds_per_call,ns_per_point\n");
  for k = 1:rows (results)
    fprintf (fid, "%s,%s,%.9g,%.6g\n", results{k, :});
  endfor
  fclose (fid);
endif
