% profcost in Octave: the results the rule fixes, and agreement bit for bit
% with profcost_reference.m, the rule written out in plain Octave.

## Profiles laid along the rows of an image that holds their samples: point j
## of profile q is the element (q, j), so every sample is exact.
%!function [X, Y, I] = along_rows (samples)
%!  [M, N] = size (samples);
%!  X = repmat (1:N, M, 1);
%!  Y = repmat ((1:M)', 1, N);
%!  I = samples;
%!endfunction

## The step cases, one row each: samples, the 1-based point of the pick (0
## for none) and its strength, the response there (0 for none). P = 10 * (1:N),
## so a pick reports a value of P, not a position.
%!test
%! cases = {
%!   [0 0 0 0 1 1 1],                      4,   3   % only point 4 searched
%!   [0 0 0 0 1 1 1 1 1],                  4,   3   % 3, 3, 1: the tie goes to point 4
%!   [1 1 1 1 0 0 0 0 0],                  4,   3   % the same step falling
%!   [0 0 0 0 2.5 2.5 2.5 2.5],            4, 7.5   % a step of h rates 3 |h|
%!   [0 0 NaN 0 0 0 0 0 0 1 1 1 1],        9,   3   % NaN responses passed over; 3, 3 tie
%!   [0 0 1 0 0 0 Inf 0 0 0 0 0 0],        5, Inf   % 2, Inf, Inf, 0, ...: the first Inf stays
%!   [5 5 5 5 5 5 5 5 5 5],                0,   0   % flat: no response above 0
%!   [0 0 0 0 0 0],                        0,   0   % six points: nothing searched
%!   [9 0 0 0 0 0 0 0 9],                  0,   0   % the end points never count
%!   [zeros(1, 49), -1, -1],              48,   1   % the last point searched is N - 3
%! };
%! for k = 1:rows (cases)
%!   [X, Y, I] = along_rows (cases{k,1});
%!   N = columns (X);
%!   P = 10 * (1:N);
%!   [cost, picks, at, strength] = profcost (X, Y, P, 2, I);
%!   expected = zeros (8, 1);
%!   if (cases{k,2} > 0)
%!     expected(1) = P(cases{k,2});
%!   end
%!   assert (picks, expected, sprintf ("case %d", k));
%!   assert (cost, (expected(1) - 2)^2);
%!   assert (at, [cases{k,2}; zeros(7, 1)], sprintf ("case %d", k));
%!   assert (strength, [cases{k,3}; zeros(7, 1)], sprintf ("case %d", k));
%! end

## Two profiles, the first picking 2.5 and the second none, reference 1:
## (2.5 - 1)^2 + (0 - 1)^2 = 3.25. Rows past M stay 0 and out of the cost.
%!test
%! [X, Y, I] = along_rows ([0 0 0 0 1 1 1 1; 3 3 3 3 3 3 3 3]);
%! P = [0 0 0 2.5 7 7 7 7];
%! [cost, picks] = profcost (X, Y, P, 1, I);
%! assert (cost, 3.25);
%! assert (picks, [2.5; zeros(7, 1)]);

## Three profiles with clear edges: rows 1-3 hold the picks, 4-8 hold 0.
%!test
%! [X, Y, I] = along_rows ([0 0 0 0 1 1 1 1 1 1; 0 0 0 0 0 1 1 1 1 1; 0 0 0 0 0 0 1 1 1 1]);
%! [cost, picks] = profcost (X, Y, 1:10, [5 99], I);
%! assert (picks, [4; 5; 6; 0; 0; 0; 0; 0]);
%! assert (cost, 1 + 0 + 1);

## A point with a NaN coordinate samples as 0, and the profile is rated with
## that 0: on a flat image it makes the only edge.
%!test
%! X = 1:9;
%! [cost, picks] = profcost (X, ones (1, 9), 10 * (1:9), 0, ones (1, 9));
%! assert (picks(1), 0);
%! X(5) = NaN;
%! [cost, picks] = profcost (X, ones (1, 9), 10 * (1:9), 0, ones (1, 9));
%! assert (picks(1), 40);

## The first and the last point of a profile change no output.
%!test
%! rand ("state", 31);
%! I = rand (6, 30);
%! X = 1 + 29 * rand (4, 20);
%! Y = 1 + 5 * rand (4, 20);
%! P = rand (1, 20);
%! [cost, picks] = profcost (X, Y, P, 0.5, I);
%! X(:,[1 end]) = NaN;
%! Y(:,[1 end]) = 1e9;
%! [cost2, picks2] = profcost (X, Y, P, 0.5, I);
%! assert (bits_of ([cost; picks]), bits_of ([cost2; picks2]));

## A signalling NaN in P that becomes a pick comes out bit for bit; the cost
## is then NaN.
%!test
%! signalling = typecast (uint64 (0x7FF0000000000005), "double");
%! [X, Y, I] = along_rows ([0 0 0 0 1 1 1]);
%! P = [1 2 3 signalling 5 6 7];
%! [cost, picks] = profcost (X, Y, P, 0, I);
%! assert (bits_of (picks(1)), uint64 (0x7FF0000000000005));
%! assert (isnan (cost));

## No profile: cost 0 and eight zero picks, with Y, P, R and I all empty
## since none of them is read. Fewer than 7 points: no pick, cost M * R(1)^2.
%!test
%! [cost, picks] = profcost (zeros (0, 9), [], [], [], []);
%! assert (bits_of ([cost; picks]), zeros (9, 1, "uint64"));
%! for N = 0:6
%!   [cost, picks] = profcost (ones (5, N), ones (5, N), [], 3, magic (4));
%!   assert (cost, 45);
%!   assert (picks, zeros (8, 1));
%! end

## The most profiles X can hold, 2^31 - 1 of no point, for the cost alone
## (some seconds): each adds R(1)^2, and every partial sum is exact.
%!test
%! assert (profcost (zeros (2^31 - 1, 0), [], [], 1.5, 1), (2^31 - 1) * 2.25);

## X, Y, P and the image must be matrices: more than two dimensions are
## refused, naming the input and its size.
%!error <X \(input 1\) is 3 x 4 x 5> profcost (ones (3, 4, 5), ones (3, 20), 1:20, 0, magic (4))
%!error id=profcost:notMatrix profcost (ones (3, 20), ones (3, 4, 5), 1:20, 0, magic (4))
%!error id=profcost:notMatrix profcost (ones (3, 20), ones (3, 20), ones (1, 20, 2), 0, magic (4))
%!error id=profcost:notMatrix profcost (ones (3, 20), ones (3, 20), 1:20, 0, ones (4, 4, 3))

## Images of every class that double holds exactly: the same cost and picks,
## bit for bit, as on double (I).
%!test
%! rand ("state", 32);
%! I = floor (rand (20, 30) * 120);
%! I(:, 15:end) += 100;
%! X = repmat (linspace (2, 29, 40), 8, 1) + rand (8, 40);
%! Y = repmat ((2:2:16)', 1, 40) + rand (8, 40);
%! P = 1:40;
%! [cost, picks] = profcost (X, Y, P, 20, I);
%! assert (any (picks != 0));
%! for cls = {"single", "logical", "int8", "uint8", "int16", "uint16", "int32", "uint32"}
%!   J = cast (I, cls{1});
%!   [c1, p1] = profcost (X, Y, P, 20, J);
%!   [c2, p2] = profcost (X, Y, P, 20, double (J));
%!   assert (isequal (bits_of ([c1; p1]), bits_of ([c2; p2])), cls{1});
%! end
%!error id=profcost:imageClass profcost (1:9, ones (1, 9), 1:6, 1, int64 (1))

## Complex inputs: only the real parts are read; the outputs are real.
%!test
%! [X, Y, I] = along_rows ([0 0 0 0 1 1 1 1; 1 1 1 1 0 0 0 0]);
%! P = 1:8;
%! [cost, picks] = profcost (X, Y, P, 2, I);
%! [ccost, cpicks] = profcost (complex (X, 1), complex (Y, -1), complex (P, 3), complex (2, 9), complex (I, 4));
%! assert (isreal (ccost) && isreal (cpicks));
%! assert ([ccost; cpicks], [cost; picks]);

## One output, or none (ans), gives the same cost: the kernel then gives the
## cost alone.
%!test
%! [X, Y, I] = along_rows ([0 0 0 0 1 1 1 1 1; 0 0 0 0 0 0 1 1 1]);
%! [cost, picks] = profcost (X, Y, 1:9, 1, I);
%! assert (profcost (X, Y, 1:9, 1, I), cost);
%! profcost (X, Y, 1:9, 1, I);
%! assert (ans, cost);

## Against the rule in plain Octave, bit for bit: random profiles over images
## of small whole numbers (ties and constant runs) with NaN and +Inf elements,
## the points on whole-number positions or between them, a few outside the
## image, M from 0 to 8 and N from 0 to 51. Inputs are unchanged by each call.
%!test
%! rand ("state", 33);
%! randn ("state", 33);
%! trials = 0;
%! for M = 0:8
%!   for trial = 1:25
%!     N = [0:7, 51, randi([8 50], 1, 16)](trial);
%!     rows_ = randi ([1 10]);
%!     cols_ = randi ([1 60]);
%!     I = repelem (randi ([0 3], rows_, ceil (cols_ / 3)), 1, 3)(:, 1:cols_);
%!     I(rand (rows_, cols_) < 0.03) = NaN;
%!     I(rand (rows_, cols_) < 0.03) = Inf;
%!     X = repmat (sort (randi ([1 cols_], 1, N)), M, 1);
%!     Y = randi ([1 rows_], M, N);
%!     between = rand (M, N) < 0.3;
%!     X(between) += rand (size (X(between))) - 0.5;
%!     Y(between) += rand (size (Y(between))) - 0.5;
%!     outside = rand (M, N) < 0.05;
%!     X(outside) += 2 * cols_ * randn (size (X(outside)));
%!     P = randi ([0 20], 1, max (N - 3, 0)) / 4;
%!     R = randi ([0 20], 1, randi ([1 3])) / 4;
%!     before = cellfun (@bits_of, {X, Y, P, R, I}, "uniformoutput", false);
%!     [cost, picks] = profcost (X, Y, P, R, I);
%!     [expected_cost, expected_picks, expected_at, expected_strength] = ...
%!       profcost_reference (X, Y, P, R, I);
%!     assert (isequal (bits_of ([cost; picks]), bits_of ([expected_cost; expected_picks])),
%!             "M = %d, N = %d: cost %.17g, expected %.17g", M, N, cost, expected_cost);
%!     [cost4, picks4, at4, strength4] = profcost (X, Y, P, R, I);
%!     assert (isequal (bits_of ([cost4; picks4; at4; strength4]),
%!                      bits_of ([expected_cost; expected_picks; expected_at; expected_strength])),
%!             "M = %d, N = %d: four outputs", M, N);
%!     assert (isequal (cellfun (@bits_of, {X, Y, P, R, I}, "uniformoutput", false), before));
%!     trials++;
%!   end
%! end
%! printf ("profcost vs the plain rule: %d random calls, M = 0..8, N = 0..51\n", trials);

## Any number of profiles: one call gives, bit for bit, the picks of the same
## profiles in groups of 8 concatenated, and the cost summed in order over all
## M from those picks; AT is the point of each pick, P(AT) == PICKS where
## AT > 0, and both agree with the plain rule. Groups of 8 are what a caller
## had to make before, so the whole call is checked against them.
%!test
%! rand ("state", 34);
%! for M = [9 16 17 48 200]
%!   N = 41;
%!   I = repelem (randi ([0 3], 30, 20), 1, 3);
%!   I(rand (size (I)) < 0.02) = NaN;
%!   X = 1 + 59 * rand (M, N);
%!   Y = 1 + 29 * rand (M, N);
%!   whole = rand (M, N) < 0.3;
%!   X(whole) = round (X(whole));
%!   Y(1:5:M,:) = -10;  # outside the image: flat, no edge
%!   P = randi ([-20 20], 1, N) / 2;
%!   R = 1.5;
%!   [cost, picks, at] = profcost (X, Y, P, R, I);
%!   assert (size (picks), [M 1]);
%!   assert (size (at), [M 1]);
%!   grouped = zeros (M, 1);
%!   for first = 1:8:M
%!     rows_ = first:min (first + 7, M);
%!     [~, group] = profcost (X(rows_,:), Y(rows_,:), P, R, I);
%!     grouped(rows_) = group(1:numel (rows_));
%!   end
%!   assert (isequal (bits_of (picks), bits_of (grouped)), "M = %d: picks", M);
%!   summed = 0;
%!   for q = 1:M
%!     d = grouped(q) - R(1);
%!     summed = summed + d * d;
%!   end
%!   assert (isequal (bits_of (cost), bits_of (summed)), "M = %d: cost", M);
%!   assert (isequal (bits_of (profcost (X, Y, P, R, I)), bits_of (cost)), "M = %d: cost alone", M);
%!   picked = at > 0;
%!   assert (any (picked) && ! all (picked), "M = %d: the case has picks and misses", M);
%!   assert (isequal (bits_of (P(at(picked))(:)), bits_of (picks(picked))));
%!   assert (all (picks(! picked) == 0));
%!   [expected_cost, expected_picks, expected_at, expected_strength] = profcost_reference (X, Y, P, R, I);
%!   assert (isequal (bits_of ([cost; picks; at]), bits_of ([expected_cost; expected_picks; expected_at])));
%!   [~, ~, ~, strength] = profcost (X, Y, P, R, I);
%!   assert (size (strength), [M 1]);
%!   assert (isequal (bits_of (strength), bits_of (expected_strength)), "M = %d: strength", M);
%!   assert (isequal (strength > 0, picked), "M = %d: a strength exactly where AT > 0", M);
%! end

## AT tells a converged profile (an edge at the point whose P is 0) from one
## with no edge, which both report a pick of 0.
%!test
%! [X, Y, I] = along_rows ([0 0 0 0 1 1 1 1 1; 2 2 2 2 2 2 2 2 2]);
%! P = (1:9) - 4;
%! [cost, picks, at] = profcost (X, Y, P, 0, I);
%! assert (picks, zeros (8, 1));
%! assert (at, [4; zeros(7, 1)]);

## Up to 8 profiles, PICKS, AT and STRENGTH stay 8 x 1; past 8 they have M
## rows, the cost-only call included; with 51 points still allowed and 52
## refused.
%!test
%! for M = [0 1 8 9 48]
%!   [cost, picks, at, strength] = profcost (ones (M, 51), ones (M, 51), 1:48, 1, 1);
%!   assert (size (picks), [max(8, M) 1]);
%!   assert (size (at), [max(8, M) 1]);
%!   assert (size (strength), [max(8, M) 1]);
%!   assert (cost, M);
%! end
%!error id=profcost:tooManySamples profcost (ones (9, 52), ones (9, 52), 1:49, 35, 1)

## Messages count as the host does, from 1, and in the singular for one.
%!error <P \(input 3\) has 1 element; it needs at least 6, N - 3 for profiles of N = 9 points> profcost (1:9, ones (1, 9), 1, 35, 1)
%!error <P \(input 3\) has 2 elements; it needs at least 38> profcost (ones (1, 41), ones (1, 41), [1 2], 35, 1)

## What is not a misfit: no profile, profiles too short to search with P
## empty, an image of class single, an R of more than two dimensions.
%!test
%! assert (profcost (zeros (0, 9), [], [], [], []), 0);
%! assert (profcost (ones (2, 6), ones (2, 6), [], 2, 1), 8);
%! assert (profcost (1:9, ones (1, 9), 10 * (1:9), 35, single ([0 0 0 0 1 1 1 1 1])), 25);
%! assert (profcost (1:9, ones (1, 9), 10 * (1:9), ones (1, 1, 2) * 35, [0 0 0 0 1 1 1 1 1]), 25);
