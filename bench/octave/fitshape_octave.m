## [cx, cy] = fitshape_octave (I, model, cx, cy, offsets)
## One iteration of fitshape's search at full size, from the start placed
## as fitshape places it, written the way an Octave user would without the
## modules: normals by central differences, profile points by broadcasting,
## min/max for the clamp, interp2 for the samples, the five-tap response as
## array arithmetic and max for the strongest edge; then the same weights
## and the same alignment code as fitshape's (shape_alignment). Benchmark
## reference only.
function [cx, cy] = fitshape_octave (I, model, cx, cy, offsets)
  n = numel (cx);
  mz = complex (model.mean(:,1), model.mean(:,2));
  Pz = complex (model.modes(1:n,:), model.modes(n+1:end,:));
  limit = 3 * sqrt (model.variances);
  [~, f, p, z] = shape_alignment (mz, zeros (n, 0), [], complex (cx, cy), ones (n, 1), zeros (0, 1), [], []);
  cx = real (z);
  cy = imag (z);
  ## The search.
  next = [2:n, 1];
  previous = [n, 1:n-1];
  tx = cx(next) - cx(previous);
  ty = cy(next) - cy(previous);
  len = hypot (tx, ty);
  nx = ty ./ len;
  ny = -tx ./ len;
  X = cx + nx .* offsets;
  Y = cy + ny .* offsets;
  S = interp2 (I, min (max (X, 1), columns (I)), min (max (Y, 1), rows (I)), "linear", 0);
  N = numel (offsets);
  j = 4:N-3;
  r = abs (((S(:,j-2) + 2 * S(:,j-1)) - 2 * S(:,j+1)) - S(:,j+2));
  [w, at] = max (r, [], 2);
  found = w > 0;
  w(w < 0.25 * median (w(found))) = 0;
  pick = offsets(j(at))';
  pick(w == 0) = 0;
  target = complex (cx + pick .* nx, cy + pick .* ny);
  [~, ~, ~, z] = shape_alignment (mz, Pz, limit, target, w, zeros (columns (Pz), 1), f, p);
  cx = real (z);
  cy = imag (z);
endfunction
