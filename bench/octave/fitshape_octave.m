## [cx, cy] = fitshape_octave (I, model, cx, cy, offsets)
## One iteration of fitshape's search at full size, from the start placed
## as fitshape places it, written the way an Octave user would without the
## modules: normals by central differences, profile points by broadcasting,
## min/max for the clamp, interp2 for the samples, the five-tap response as
## array arithmetic and max for the strongest edge; then the same weights
## and the same alignment (shape_alignment). Benchmark reference only.
function [cx, cy] = fitshape_octave (I, model, cx, cy, offsets)
  n = numel (cx);
  limit = 3 * sqrt (model.variances);
  b = zeros (numel (limit), 1);
  w = ones (n, 1);
  [~, pose] = shape_alignment (model.mean, zeros (2 * n, 0), zeros (0, 1), [cx, cy], w, zeros (0, 1), []);
  b = zeros (numel (limit), 1);
  [cx, cy] = shape_instance (model, b, pose);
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
  targets = [cx + pick .* nx, cy + pick .* ny];
  [b, pose] = shape_alignment (model.mean, model.modes, limit, targets, w, b, pose);
  [cx, cy] = shape_instance (model, b, pose);
endfunction

function [cx, cy] = shape_instance (model, b, pose)
  n = rows (model.mean);
  u = model.mean + reshape (model.modes * b, n, 2);
  a = pose(1) * cos (pose(2));
  s = pose(1) * sin (pose(2));
  cx = a * u(:,1) - s * u(:,2) + pose(3);
  cy = s * u(:,1) + a * u(:,2) + pose(4);
endfunction
