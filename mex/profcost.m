%PROFCOST  Strongest edge along sampled profiles, and its squared deviation.
%   [COST, PICKS] = PROFCOST(X, Y, P, R, I) samples the image I along up to
%   eight profiles, finds the strongest edge on each and returns, for each
%   profile, the value of P at that edge, and the sum of the squared
%   deviations of those picks from the reference value R(1).
%
%   Inputs
%     X  M x N double matrix: row q holds the column coordinates of the N
%        points of profile q (1-based, as in BISAMPLE). M <= 8, N <= 51.
%     Y  double array, the row coordinates, laid out like X (at least M*N
%        elements; Y(n) pairs with X(n) in storage order).
%     P  double array: P(j) is what a profile reports when its edge is at
%        point j. One P serves every profile; at least N - 3 elements when
%        N >= 7.
%     R  double array; R(1) is the reference value (not read when M = 0).
%     I  double matrix, the image.
%
%   Outputs
%     COST   1 x 1: sum over q = 1..M of (PICKS(q) - R(1))^2, in that order.
%     PICKS  8 x 1: PICKS(q) is the pick of profile q; 0 for a profile with
%            no edge and for every row past M. Made only when asked for; the
%            cost is the same either way.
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
%     nargout          more than two outputs requested
%     notDouble        an input that is not a double array (complex doubles
%                      are accepted and only their real part is read)
%     sparse           a sparse input
%     tooManyProfiles  X has more than 8 rows
%     tooManySamples   X has more than 51 columns
%     shortY           Y has fewer elements than X
%     shortP           P has fewer than N - 3 elements, with N >= 7 and M >= 1
%     emptyR           R is empty while X has a row
%     tooLarge         an input with 2^31 or more rows, columns or elements
%   Inputs are never changed.
%
%   Example
%     I = [0 0 0 0 1 1 1 1 1];           % one rising step along a row
%     P = 10 * (1:9);
%     [COST, PICKS] = profcost(1:9, ones(1, 9), P, 35, I)
%     % The step rates 3 at points 4 and 5; the tie goes to point 4, whose
%     % P is 40, and (40 - 35)^2 = 25:
%     % COST = 25, PICKS = [40; 0; 0; 0; 0; 0; 0; 0]
%
%   See also BISAMPLE, LIMITXY.
