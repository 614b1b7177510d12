function check_demo ()
  % The demo end to end, headless: every profile finds the disk's border
  % within one pixel, the cost is the sum of the squared deviations in
  % profile order, and the figure is a readable PNG. Exits non-zero on any
  % failure, for ctest.
  png = [tempname(), ".png"];
  unwind_protect
    [picks, cost] = edge_demo (png);
    radius = 20;
    deviations = picks - radius;
    expected_cost = 0;
    for q = 1:8
      expected_cost = expected_cost + deviations(q) * deviations(q);
    end
    picture = imread (png);
    problems = {};
    if (any (abs (deviations) > 1))
      problems{end+1} = sprintf ("a pick is more than a pixel off the border: %s", ...
                                 mat2str (picks', 4));
    end
    if (cost != expected_cost)
      problems{end+1} = sprintf ("cost %.17g, expected %.17g", cost, expected_cost);
    end
    if (ndims (picture) != 3 || rows (picture) < 200 || columns (picture) < 300)
      problems{end+1} = sprintf ("figure is %s, not an RGB picture", mat2str (size (picture)));
    end
  unwind_protect_cleanup
    if (exist (png, "file"))
      delete (png);
    end
  end_unwind_protect
  exit_with_problems (problems);
end
