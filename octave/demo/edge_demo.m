function [picks, cost, png] = edge_demo (png)
  % EDGE_DEMO  Finds the border of a bright disk along eight profiles.
  %   [PICKS, COST, PNG] = EDGE_DEMO (PNG) makes a noisy synthetic image of a
  %   bright disk with a soft edge, lays eight radial profiles across its
  %   border, clamps them into the image with limitxy, finds the edge on each
  %   with profcost, prints the picks and the cost, and writes a figure of the
  %   image, the profiles and the picked edge points to the file PNG
  %   (edge-demo.png in the current folder by default). Runs headless.
  if (nargin < 1)
    png = fullfile (pwd (), "edge-demo.png");
  end

  % The image: a disk near the right border, so that some profiles run out
  % of the image and have to be clamped; a logistic edge a few pixels wide
  % and Gaussian noise, from a fixed seed so that every run is the same.
  rows = 64;
  cols = 96;
  centre = [70, 30];           % x (column), y (row)
  radius = 20;
  [x, y] = meshgrid (1:cols, 1:rows);
  distance = hypot (x - centre(1), y - centre(2));
  randn ("state", 7);
  image = 0.15 + 0.7 ./ (1 + exp ((distance - radius) / 1.2)) + 0.04 * randn (rows, cols);

  % Eight radial profiles of 41 points from 12 pixels inside the border to
  % 12 outside. P holds each point's distance from the centre, so a pick is
  % the radius at which that profile found the edge, and R is the true one.
  angles = (0:7)' * pi / 4 + pi / 8;
  along = linspace (radius - 12, radius + 12, 41);
  X = centre(1) + cos (angles) * along;
  Y = centre(2) + sin (angles) * along;
  [X, Y] = limitxy (X, Y, cols, rows);
  [cost, picks] = profcost (X, Y, along, radius, image);

  printf ("Edge of a disk of radius %g at (x, y) = (%g, %g), %d x %d image\n", ...
          radius, centre, rows, cols);
  printf ("profile  angle  clamped  picked radius  deviation\n");
  edge = nan (8, 2);
  for q = 1:numel (angles)
    clamped = sum (X(q,:) == 1 | X(q,:) == cols | Y(q,:) == 1 | Y(q,:) == rows);
    j = find (along == picks(q), 1);
    if (isempty (j))
      printf ("%7d  %5.1f  %7d  %13s\n", q, angles(q) * 180 / pi, clamped, "no edge");
    else
      edge(q,:) = [X(q,j), Y(q,j)];
      printf ("%7d  %5.1f  %7d  %13.3f  %+9.3f\n", q, angles(q) * 180 / pi, clamped, ...
              picks(q), picks(q) - radius);
    end
  end
  printf ("cost (sum of squared deviations from %g): %.6g\n", radius, cost);

  draw_figure (png, image, X, Y, edge, centre, radius, cost);
  printf ("Figure written to %s\n", png);
end

function draw_figure (png, image, X, Y, edge, centre, radius, cost)
  % gnuplot draws without a display; the figure is never shown.
  if (! any (strcmp (available_graphics_toolkits (), "gnuplot")))
    error ("edge_demo: the figure needs gnuplot (Debian package gnuplot-nox)");
  end
  warning ("off", "Octave:gnuplot-graphics");
  warning ("off", "print:nogs");
  graphics_toolkit ("gnuplot");
  figure_handle = figure ("visible", "off", "paperunits", "inches", ...
                          "paperposition", [0, 0, 9, 6]);
  unwind_protect
    imagesc (image);
    colormap (gray (256));
    axis image;
    hold on;
    turn = linspace (0, 2 * pi, 200);
    border = plot (centre(1) + radius * cos (turn), centre(2) + radius * sin (turn), ...
                   "c--", "linewidth", 1);
    profiles = plot (X', Y', "-", "color", [1 0.6 0], "linewidth", 1.5);
    picked = plot (edge(:,1), edge(:,2), "ro", "markersize", 8, "linewidth", 2);
    legend ([border, profiles(1), picked], {"true border", "profiles (clamped)", ...
            "picked edge"}, "location", "southwest", "textcolor", "w", "color", "k");
    title (sprintf ("profcost on 8 profiles: cost %.4g", cost));
    xlabel ("x (column)");
    ylabel ("y (row)");
    print (figure_handle, png, "-dpngcairo", "-r100");
  unwind_protect_cleanup
    close (figure_handle);
  end_unwind_protect
  if (! exist (png, "file"))
    error ("edge_demo: the figure was not written to %s", png);
  end
end
