## [b, f, p, z] = shape_alignment (mz, Pz, limit, target, w, b, f, p)
## The pose and shape update of one fitshape iteration, the same code as
## fitshape's own (a weighted similarity alignment alternating with the
## weighted least-squares shape parameters, limited, until b settles; points
## as complex numbers x + iy, the pose u -> f * u + p), for the benchmark:
## its time is the alignment part of an iteration, and the plain Octave
## search (fitshape_octave) shares it. Benchmark reference only.
function [b, f, p, z] = shape_alignment (mz, Pz, limit, target, w, b, f, p)
  t = numel (b);
  if (sum (w > 0) >= 2)
    sw = sum (w);
    ct = (w' * target) / sw;
    B = target - ct;
    if (t > 0)
      WP = Pz .* w;
      solve = pinv (real (WP' * Pz));
    endif
    for round = 1:20
      u = mz + Pz * b;
      cu = (w' * u) / sw;
      A = u - cu;
      wA = w .* A;
      f = (wA' * B) / real (wA' * A);
      p = ct - f * cu;
      if (t == 0)
        break;
      endif
      previous = b;
      b = max (min (solve * real (WP' * ((target - p) / f - mz)), limit), -limit);
      if (all (abs (b - previous) <= 1e-6 * limit))
        break;
      endif
    endfor
  endif
  z = f * (mz + Pz * b) + p;
endfunction
