## [cost, picks] = profcost_octave (X, Y, P, R, I)
## What profcost does, written the way an Octave user would: interp2 for the
## samples, the five-tap response as array arithmetic, max for the first
## strongest position. Benchmark reference only (interp2 rounds nothing
## differently inside the image, but this is not the exact rule's code).
function [cost, picks] = profcost_octave (X, Y, P, R, I)
  [M, N] = size (X);
  picks = zeros (8, 1);
  if (M > 0 && N >= 7)
    S = interp2 (I, X, Y, "linear", 0);
    ## Responses at 0-based positions 3 .. N-4, that is columns 4 .. N-3.
    i = 4:N-3;
    r = abs (((S(:, i-2) + 2 * S(:, i-1)) - 2 * S(:, i+1)) - S(:, i+2));
    [best, at] = max (r, [], 2);
    found = best > 0;
    picks(found) = P(i(at(found)));
  endif
  cost = sum ((picks(1:M) - R(1)) .^ 2);
endfunction
