%PROFCOST  Strongest edge along sampled profiles, and its squared deviation.
%
%   [COST, PICKS, AT, STRENGTH] = PROFCOST(X, Y, P, R, I) samples the image
%   I along each profile (a row of X and Y), finds the strongest edge on
%   each and returns, for each profile, the value of P at that edge, its
%   position and its strength, and the sum of the squared deviations of
%   those picks from the reference value R(1).
%
%   Inputs
%     X  M x N double matrix: row q holds the column coordinates of the N
%        points of profile q (1-based, as in BISAMPLE). Any number of
%        profiles M; N <= 51.
%     Y  double array, the row coordinates, laid out like X (at least M*N
%        elements; Y(n) pairs with X(n) in storage order).
%     P  double array: P(j) is what a profile reports when its edge is at
%        point j. One P serves every profile; at least N - 3 elements when
%        N >= 7.
%     R  double array; R(1) is the reference value (not read when M = 0).
%     I  the image: a matrix of class double, single, logical, int8, uint8,
%        int16, uint16, int32 or uint32, each element converted to double
%        when it is read (bit for bit the result on double(I)).
%     X, Y, P and I must be matrices (two dimensions).
%
%   Outputs
%     COST   1 x 1: sum over q = 1..M of (PICKS(q) - R(1))^2, in that order.
%     PICKS  max(8, M) x 1: PICKS(q) is the pick of profile q; 0 for a
%            profile with no edge and for every row past M (so up to 8
%            profiles always give 8 x 1).
%     AT     the size of PICKS: AT(q) is the point (1-based) of the pick of
%            profile q, so P(AT(q)) is PICKS(q) wherever AT(q) > 0; 0 for a
%            profile with no edge, telling it apart from an edge whose P is 0.
%     STRENGTH  the size of PICKS: STRENGTH(q) is the response r at the
%            pick of profile q, the value the search found largest, so a
%            weak edge can be told from a strong one: a step of height h
%            between two points rates 3*|h|. Above 0 wherever AT(q) > 0,
%            +Inf where the samples are infinite or the response overflows,
%            never NaN; 0 for a profile with no edge and for every row past M.
%     PICKS, AT and STRENGTH are made only when asked for; the cost and the
%     other outputs are the same either way.
%
%   Each profile is sampled point by point with the rule of BISAMPLE (so a
%   point outside the image samples as if the image were surrounded by
%   zeros, and a NaN coordinate samples as 0). Point j (j = 3 .. N-2) is rated
%   with the five-tap response
%     r(j) = |((s(j-2) + 2 s(j-1)) - 2 s(j+1)) - s(j+2)|,
%   and points 4 .. N-3 are searched in order: the first point whose response
%   is strictly the largest and above 0 is the edge, and its P(j) is the pick.
%   So ties go to the earlier point, NaN responses are passed over, the first
%   +Inf wins, and the first and last points never affect a pick. A profile
%   with fewer than 7 points, or a flat one, has no edge.
%
%   Limits and errors (identifier profcost:<reason>)
%     nargin           not exactly five inputs
%     nargout          more than four outputs requested
%     notDouble        X, Y, P or R is not a double array (complex doubles
%                      are accepted and only their real part is read)
%     imageClass       I is int64, uint64 or not numeric (char, cell, struct)
%     notMatrix        X, Y, P or I has more than two dimensions
%     sparse           a sparse input
%     tooManySamples   X has more than 51 columns (sample each profile at
%                      51 points or fewer)
%     shortY           Y has fewer elements than X
%     shortP           P has fewer than N - 3 elements, with N >= 7 and M >= 1
%     emptyR           R is empty while X has a row
%     tooLarge         an input with 2^31 or more rows, columns or elements
%   Inputs are never changed.
%
%   Example
%     I = [0 0 0 0 1 1 1 1 1];           % one rising step along a row
%     P = 10 * (1:9);
%     [COST, PICKS, AT] = profcost(1:9, ones(1, 9), P, 35, I)
%     % The step rates 3 at points 4 and 5; the tie goes to point 4, whose
%     % P is 40, and (40 - 35)^2 = 25:
%     % COST = 25, PICKS = [40; 0; 0; 0; 0; 0; 0; 0]
%     % AT = [4; 0; 0; 0; 0; 0; 0; 0]
%
%   See also BISAMPLE, LIMITXY.

% Checks and a demo in Octave's test format: `test profcost` and
% `demo profcost` run them, reading this file beside the module.

% The example above. P needs N - 3 = 6 elements for N = 9 points.
%!test
%! I = [0 0 0 0 1 1 1 1 1];
%! [COST, PICKS, AT] = profcost (1:9, ones (1, 9), 10 * (1:9), 35, I);
%! assert (COST, 25);
%! assert (PICKS, [40; 0; 0; 0; 0; 0; 0; 0]);
%! assert (AT, [4; 0; 0; 0; 0; 0; 0; 0]);
%! assert (profcost (1:9, ones (1, 9), 10 * (1:6), 35, I), 25);

% Profiles are the rows of X and Y, and the cost sums them in order. The
% response is a magnitude, so the falling step of row 2 picks point 4 as
% the rising one does; a profile outside the image samples 0 throughout, is
% flat and picks 0, adding (0 - 35)^2.
%!test
%! I = [0 0 0 0 1 1 1 1 1; 1 1 1 1 0 0 0 0 0];
%! X = repmat (1:9, 3, 1);
%! Y = [1; 2; 5] * ones (1, 9);
%! [COST, PICKS] = profcost (X, Y, 10 * (1:9), 35, I);
%! assert (PICKS, [40; 40; 0; 0; 0; 0; 0; 0]);
%! assert (COST, 25 + 25 + 35^2);

% Any number of profiles: PICKS and AT get one row per profile past 8. Here
% profile q of 12 has its step after point 4 + mod (q, 4), and its edge
% there (the tie with the next point goes to it); P(j) = -j tells a pick
% from a position.
%!test
%! q = (1:12)';
%! I = double ((1:20) > 4 + mod (q, 4));
%! X = repmat (1:20, 12, 1);
%! Y = repmat (q, 1, 20);
%! [COST, PICKS, AT] = profcost (X, Y, -(1:20), 0, I);
%! assert (AT, 4 + mod (q, 4));
%! assert (PICKS, -AT);
%! assert (COST, sum (AT .^ 2));

% STRENGTH is the response at each pick: steps of heights 1, 2.5 and -4
% rate 3, 7.5 and 12; the flat profile and the rows past M hold 0. Asking
% for it changes no other output.
%!test
%! I = [0 0 0 0 1 1 1 1 1; 0 0 0 0 2.5 2.5 2.5 2.5 2.5; 4 4 4 4 0 0 0 0 0; 1 1 1 1 1 1 1 1 1];
%! X = repmat (1:9, 4, 1);
%! Y = (1:4)' * ones (1, 9);
%! [COST, PICKS, AT, STRENGTH] = profcost (X, Y, 10 * (1:9), 35, I);
%! assert (STRENGTH, [3; 7.5; 12; 0; 0; 0; 0; 0]);
%! [COST3, PICKS3, AT3] = profcost (X, Y, 10 * (1:9), 35, I);
%! assert ({COST, PICKS, AT}, {COST3, PICKS3, AT3});

% A profile of fewer than 7 points has no edge, and then P is not read.
%!test
%! [COST, PICKS] = profcost (1:6, ones (1, 6), [], 2, [0 0 0 1 1 1]);
%! assert (COST, 4);
%! assert (PICKS, zeros (8, 1));

% Misfits, each with its identifier.
%!error id=profcost:nargin profcost (1:9, ones (1, 9), 1:6, 35)
%!error id=profcost:nargout [COST, PICKS, AT, STRENGTH, Z] = profcost (1:9, ones (1, 9), 1:6, 35, 1)
%!error id=profcost:notDouble profcost (1:9, ones (1, 9), int32 (1:6), 35, 1)
%!error <at most 51 are allowed: sample each profile at 51 points or fewer> profcost (ones (1, 52), ones (1, 52), 1:49, 35, 1)
%!error id=profcost:tooManySamples profcost (ones (300, 52), ones (300, 52), 1:49, 35, 1)
%!error id=profcost:shortY profcost (1:9, ones (1, 8), 1:6, 35, 1)
%!error id=profcost:shortP profcost (1:9, ones (1, 9), 1:5, 35, 1)
%!error id=profcost:emptyR profcost (1:9, ones (1, 9), 1:6, [], 1)

%!demo
%! % The border of a bright disk found along eight radial profiles. P holds
%! % each point's distance from the centre, so a pick is the radius at which
%! % its profile found the edge; R is the true radius, and the cost the sum
%! % of the squared misses.
%! [x, y] = meshgrid (1:96, 1:64);
%! radius = 20;
%! I = 0.2 + 0.6 ./ (1 + exp ((hypot (x - 48, y - 32) - radius) / 1.5)) ...
%!     + 0.05 * randn (64, 96);
%! angles = (0:7)' * pi / 4;
%! along = linspace (radius - 12, radius + 12, 41);
%! X = 48 + cos (angles) * along;
%! Y = 32 + sin (angles) * along;
%! [COST, PICKS] = profcost (X, Y, along, radius, I)
%! % Shown where there is a display; drawn unseen where there is none.
%! figure ("visible", merge (have_window_system (), "on", "off"));
%! subplot (1, 2, 1);
%! imagesc (I);
%! colormap (gray (256));
%! axis image;
%! hold on;
%! plot (X', Y', "y-");
%! plot (48 + cos (angles) .* PICKS, 32 + sin (angles) .* PICKS, "ro");
%! title (sprintf ("picks, cost %.3g", COST));
%! subplot (1, 2, 2);
%! plot (along, bisample (X, Y, I));
%! hold on;
%! plot ([PICKS, PICKS]', [0; 1] * ones (1, 8), "k:");
%! xlabel ("distance from the centre (P)");
%! ylabel ("sample");
%! title ("profiles and picks");
