function [cost, picks, at, strength] = profcost_reference (X, Y, P, R, I)
  % profcost written out in plain Octave, one operation at a time, for
  % comparison bit for bit: each profile sampled with bisample, the five-tap
  % response at points 4 .. N-3, the first strict maximum above 0 (its P,
  % its point and its response), then the squared deviations from R(1)
  % summed in profile order from 0.
  [M, N] = size (X);
  picks = zeros (max (8, M), 1);
  at = picks;
  strength = picks;
  for q = 1:M
    s = bisample (X(q,:), Y(q:M:M*N), I);
    best = 0;
    for j = 4:N-3
      response = abs (((s(j-2) + 2 * s(j-1)) - 2 * s(j+1)) - s(j+2));
      if (response > best)
        best = response;
        picks(q) = P(j);
        at(q) = j;
        strength(q) = response;
      end
    end
  end
  cost = 0;
  for q = 1:M
    d = picks(q) - R(1);
    cost = cost + d * d;
  end
end
