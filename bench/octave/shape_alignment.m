## [b, pose] = shape_alignment (meanShape, modes, limit, targets, w, b, pose)
## The pose and shape update of one fitshape iteration, as fitshape makes it
## (a weighted similarity alignment alternating with the weighted
## least-squares shape parameters, limited, until b settles), for the
## benchmark: its time is the alignment part of an iteration, and the plain
## Octave search (fitshape_octave) shares it. Benchmark reference only.
function [b, pose] = shape_alignment (meanShape, modes, limit, targets, w, b, pose)
  if (sum (w > 0) < 2)
    return;
  endif
  n = rows (meanShape);
  weighted = modes .* [w; w];
  solve = pinv (modes' * weighted) * weighted';
  for round = 1:20
    shape = meanShape + reshape (modes * b, n, 2);
    sw = sum (w);
    cs = (w' * shape) / sw;
    ct = (w' * targets) / sw;
    A = shape - cs;
    B = targets - ct;
    den = sum (w .* sum (A .^ 2, 2));
    a = sum (w .* (A(:,1) .* B(:,1) + A(:,2) .* B(:,2))) / den;
    c = sum (w .* (A(:,1) .* B(:,2) - A(:,2) .* B(:,1))) / den;
    pose = [hypot(a, c), atan2(c, a), ct(1) - (a * cs(1) - c * cs(2)), ct(2) - (c * cs(1) + a * cs(2))];
    R = [cos(pose(2)), -sin(pose(2)); sin(pose(2)), cos(pose(2))];
    y = ((targets - pose(3:4)) / pose(1)) * R;
    previous = b;
    b = max (min (solve * (y(:) - meanShape(:)), limit), -limit);
    if (all (abs (b - previous) <= 1e-6 * limit))
      break;
    endif
  endfor
endfunction
