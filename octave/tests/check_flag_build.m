function check_flag_build (module_dir, calls_file, dump_file)
  % Checks the modules of one package build in MODULE_DIR, which holds their
  % help files and edgekitcheck.m beside them (check_package_flags.sh): the
  % module suites and each module's own tests pass, a NaN coordinate gives +0
  % (the calls that crashed or returned NaN when -ffinite-math-only reached
  % the kernels), subnormal numbers are not flushed to zero, and
  % edgekitcheck passes. Then writes the precision dump of the cases in
  % CALLS_FILE to DUMP_FILE, which the caller compares with the test host's.
  % Exits non-zero on any failure, for ctest.
  addpath (module_dir);
  problems = {};
  for name = {"bisample", "limitxy", "profcost", "edgekitcheck"}
    where = which (name{1});
    if (! strncmp (where, module_dir, numel (module_dir)))
      problems{end+1} = sprintf ("%s is not this build's: %s", name{1}, where);
    end
  end
  if (! isempty (problems))
    exit_with_problems (problems);
  end

  for name = {"test_arguments", "test_bisample", "test_limitxy", "test_profcost", ...
              "bisample", "limitxy", "profcost"}
    [passed, total] = test (name{1}, "quiet", stdout);
    printf ("test %s: %d of %d passed\n", name{1}, passed, total);
    if (total == 0 || passed != total)
      problems{end+1} = sprintf ("test %s: %d of %d passed", name{1}, passed, total);
    end
  end

  calls = {{1, NaN, magic(4)}, {NaN, 1, [1 2; 3 4]}, {[NaN 2], [1 NaN], ones(3)}};
  for k = 1:numel (calls)
    value = bisample (calls{k}{:});
    if (! isequal (bits_of (value), bits_of (zeros (size (value)))))
      problems{end+1} = sprintf ("bisample (%s) gave %s, not +0", ...
                                 strjoin (cellfun (@mat2str, calls{k}, "uniformoutput", false), ", "), ...
                                 mat2str (value));
    end
  end

  % Subnormal numbers survive, in a module and in Octave itself, once every
  % module is loaded: a module linked with crtfastmath.o (-Ofast, -ffast-math
  % or -funsafe-math-optimizations on its link line) sets flush-to-zero for
  % the whole process as it loads.
  tiny = 2^-1060;
  if (bisample (1.5, 1, [tiny 0]) != tiny / 2 || ! (realmin / 4 > 0))
    problems{end+1} = "subnormal numbers are flushed to zero";
  end

  if (! edgekitcheck ())
    problems{end+1} = "edgekitcheck failed";
  end

  precision_dump (calls_file, dump_file, module_dir);
  exit_with_problems (problems);
end
