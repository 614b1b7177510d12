function check_fitcontour (folder)
  % The fitting example end to end, headless, from the Octave module folder
  % FOLDER alone on the path (its PKG_ADD adds examples/): called with no
  % file, it writes fitcontour.png into the current folder and nothing else;
  % the first iteration moves the landmarks by pixels (the circle starts 1
  % to 11 pixels inside the border), and the last contour lies within a
  % pixel of the border (rms); the picture is a readable RGB PNG. Exits
  % non-zero on any failure, for ctest.
  work = tempname ();
  mkdir (work);
  here = pwd ();
  problems = {};
  unwind_protect
    cd (work);
    addpath (folder);        % its PKG_ADD brings the examples
    [cx, cy, moved, err] = fitcontour ();
    written = dir (work);
    written = setdiff ({written.name}, {".", ".."});
    if (! isequal (written, {"fitcontour.png"}))
      problems{end+1} = sprintf ("wrote %s, not fitcontour.png alone", strjoin (written, ", "));
    end
    if (! isequal (size (cx), size (cy), [48 1]) || ! all (isfinite ([cx; cy])))
      problems{end+1} = "the last contour is not 48 finite landmarks";
    end
    if (moved(1) < 3 || err(end) >= 1)
      problems{end+1} = sprintf ("first rms move %.3g, rms distance from the border at the end %.3g", ...
                                 moved(1), err(end));
    end
    if (exist ("fitcontour.png", "file"))
      picture = imread ("fitcontour.png");
      if (ndims (picture) != 3 || rows (picture) < 300 || columns (picture) < 400)
        problems{end+1} = sprintf ("the picture is %s, not an RGB picture", mat2str (size (picture)));
      end
    end
  unwind_protect_cleanup
    cd (here);
    confirm_recursive_rmdir (false, "local");
    rmdir (work, "s");
  end_unwind_protect
  exit_with_problems (problems);
end
