% limitxy in Octave: the clamp table bit for bit, and agreement with
% min (max (v, 1), b) everywhere except NaN values, which the clamp keeps.

## The clamp rule, one row per case: value, bound, result.
%!test
%! table = [
%!   NaN,    5,     NaN      % a NaN value stays NaN
%!   0.5,    NaN,   1        % a NaN bound leaves the lower clamp only
%!   7,      NaN,   7
%!   -Inf,   5,     1        % below 1, -Inf included
%!   0.999,  5,     1
%!   -0,     5,     1
%!   1,      5,     1        % exactly 1 and exactly the bound pass unchanged
%!   5,      5,     5
%!   3.25,   Inf,   3.25
%!   Inf,    Inf,   Inf      % +Inf stays with an infinite bound
%!   Inf,    5,     5
%!   5.001,  5,     5
%!   3,      0,     0        % a bound below 1 wins
%!   -Inf,   0.5,   0.5
%!   2,      -0,    -0
%!   2,      -Inf,  -Inf
%! ];
%! for k = 1:rows (table)
%!   [xc, yc] = limitxy (table(k,1), 2, table(k,2), 2);
%!   assert (isequal (bits_of (xc), bits_of (table(k,3))), "X %g, bound %g: got %g", table(k,1), table(k,2), xc);
%!   [xc, yc] = limitxy (2, table(k,1), 2, table(k,2));
%!   assert (isequal (bits_of (yc), bits_of (table(k,3))), "Y %g, bound %g: got %g", table(k,1), table(k,2), yc);
%! end

## NaN payloads, signalling ones too, are copied bit for bit: the clamp only
## compares and moves.
%!test
%! v = typecast (uint64 ([0x7FF800000000BEEF, 0xFFF0000000000002]), "double");
%! [XC, YC] = limitxy (v, v, 3, 3);
%! assert (bits_of (XC), bits_of (v));
%! assert (bits_of (YC), bits_of (v));

## Against Octave's min (max (v, 1), b) over random values and bounds with
## NaN, +-Inf, bounds below 1, exact 1 and exact bound: bit for bit (signed
## zeros included), except where v is NaN: max (NaN, 1) drops the NaN, the
## clamp keeps it.
%!test
%! rand ("state", 21);
%! special = [NaN, Inf, -Inf, 1, -0, 0, 0.5, 2^-1074, 1 - eps / 2, 1 + eps];
%! bounds = [1, 0, -0, 0.25, -3, Inf, -Inf, NaN, 1 + eps, 7, 1e300];
%! for b = [bounds, 100 * rand(1, 5)]
%!   for c = [bounds(randperm (numel (bounds), 3)), 64]
%!     X = [special, b, 20 * rand(1, 40) - 5];
%!     Y = [special, c, 80 * rand(1, 40) - 5];
%!     X = X(randperm (numel (X)));
%!     Y = reshape (Y(randperm (numel (Y))), 1, []);
%!     [XC, YC] = limitxy (X, Y, b, c);
%!     expected_x = min (max (X, 1), b);
%!     expected_y = min (max (Y, 1), c);
%!     expected_x(isnan (X)) = NaN;
%!     expected_y(isnan (Y)) = NaN;
%!     assert (isequal (bits_of (XC), bits_of (expected_x)), "bound W = %g", b);
%!     assert (isequal (bits_of (YC), bits_of (expected_y)), "bound H = %g", c);
%!   end
%! end

## Only W(1) and H(1) are read; a W or H of any size works.
%!test
%! [XC, YC] = limitxy ([0 5 10], [0 5 10], [4 100 NaN], [6; -1]);
%! assert ([XC; YC], [1 4 4; 1 5 6]);

## Shapes: both outputs take X's rows and numel (X) / rows (X) columns, Y
## pairs with X in storage order; empty X gives empty outputs of its shape
## without reading Y, W or H.
%!test
%! X = [0 2 9; 3 -1 4];
%! Y = [8 1; 0 2; 5 9];
%! [XC, YC] = limitxy (X, Y, 3, 4);
%! assert (XC, [1 2 3; 3 1 3]);
%! assert (YC, [4 4 2; 1 1 4]);
%! [XC, YC] = limitxy (zeros (0, 5), [], [], []);
%! assert (size (XC), [0 5]);
%! assert (size (YC), [0 5]);
%! X3 = 10 * rand (2, 2, 3) - 2;
%! [XC, YC] = limitxy (X3, X3(:), 5, 6);
%! assert (size (XC), [2 2 3]);
%! assert (size (YC), [2 2 3]);
%! assert (XC, min (max (X3, 1), 5));
%! assert (YC, min (max (X3, 1), 6));

## One array as both X and Y; complex parts ignored; inputs unchanged.
%!test
%! X = [-2 0.5 1 3 7 NaN];
%! before = bits_of (X);
%! [XC, YC] = limitxy (X, X, 3, 5);
%! assert (XC, [1 1 1 3 3 NaN]);
%! assert (YC, [1 1 1 3 5 NaN]);
%! assert (bits_of (X), before);
%! [XC, YC] = limitxy (complex (X, 9), complex (X, -9), complex (3, 1), complex (5, 1));
%! assert (isreal (XC) && isreal (YC));
%! assert ([XC; YC], [1 1 1 3 3 NaN; 1 1 1 3 5 NaN]);

## One output, or none (ans), gives the clamped X all the same.
%!test
%! X = [0 2 9];
%! XC = limitxy (X, X, 4, 4);
%! assert (XC, [1 2 4]);
%! limitxy (X, X, 4, 4);
%! assert (ans, [1 2 4]);

## What is not a misfit: an empty X with empty bounds, W and H of several
## elements.
%!test
%! assert (limitxy (zeros (0, 3), [], [], []), zeros (0, 3));
%! assert (limitxy ([0 9], [0 9], [3 1], [2 2]), [1 3]);
