function check_package (archive, modules, functions, untested)
  % Installs the package archive with pkg into a temporary prefix (never the
  % user's or the system's package list) and checks what a user of it sees:
  % pkg install prints nothing; pkg describe works and lists MODULES (the
  % build's module list) and FUNCTIONS (its plain MATLAB-language ones);
  % each module is the package's compiled module and answers its valid call
  % from the contract table (contract_calls), each function is the
  % package's file and answers a call (edgekitcheck's: it passes on the
  % installed modules), and each has its help; help edgekit prints the
  % folder's help; test <name> and pkg test run every function's tests but
  % those of UNTESTED (the generated functions, which have none), and they
  % pass, and pkg test finds no file without tests; demo bisample and demo
  % profcost run without a display and leave no file behind; the examples
  % in the package's examples folder are on the path from any folder
  % (which, lookfor), and fitcontour fits its contour and writes its
  % picture; pkg unload removes them all, the examples and the folder's
  % help too. Exits non-zero on any failure, for ctest.
  prefix = tempname ();
  mkdir (prefix);
  work = fullfile (prefix, "work");      % the current folder throughout
  mkdir (work);
  here = pwd ();
  problems = {};
  unwind_protect
    cd (work);
    settings = sprintf (['pkg ("prefix", "%s", "%s"); pkg ("local_list", "%s"); ' ...
                         'pkg ("global_list", "%s");'], ...
                        fullfile (prefix, "share"), fullfile (prefix, "lib"), ...
                        fullfile (prefix, "octave_packages"), ...
                        fullfile (prefix, "octave_packages_global"));

    % pkg install in an Octave of its own, so that what it prints on either
    % stream (the compilers write to stderr, out of evalc's reach) is caught.
    % Its make runs one job per processor that OMP_NUM_THREADS allows: four
    % are plenty for the package's ten files and leave the rest to ctest.
    octave = fullfile (__octave_config_info__ ("bindir"), "octave-cli");
    [status, printed] = system (sprintf (
      'OMP_NUM_THREADS=4 "%s" --no-gui --no-window-system --norc --no-history --quiet --eval ''%s pkg ("install", "-local", "%s")'' 2>&1', ...
      octave, settings, archive));
    printf ("--- pkg install printed %d characters:\n%s", numel (printed), printed);
    if (status != 0)
      error ("pkg install failed with status %d", status);
    end
    if (! isempty (strtrim (printed)))
      problems{end+1} = "pkg install printed something";
    end

    eval (settings);
    pkg ("load", "edgekit");

    printf ("--- pkg describe -verbose edgekit\n");
    printf ("%s", evalc ("pkg describe -verbose edgekit"));
    [description, flags] = pkg ("describe", "edgekit");
    provided = {};
    for category = description{1}.provides
      provided = [provided, category{1}.functions];
    end
    named = [modules, functions];
    if (! isequal (sort (provided), sort (named)))
      problems{end+1} = sprintf ("pkg describe lists %s, the functions are %s", ...
                                 strjoin (provided, " "), strjoin (named, " "));
    end
    depends = description{1}.depends;
    if (numel (depends) != 1 || ! strcmp (depends{1}.package, "octave"))
      problems{end+1} = "pkg describe shows no dependence on octave";
    end
    if (! strcmp (flags{1}, "Loaded"))
      problems{end+1} = sprintf ("pkg describe says %s after pkg load", flags{1});
    end

    % A call each: the modules' valid calls from the contract table, MEX
    % files (exist 3); the plain functions' calls here, files of the package
    % (exist 2).
    module_calls = contract_calls ();
    check_listed ({module_calls.name}, modules, "the contract calls");
    calls = [{module_calls.name}', num2cell(repmat (3, numel (module_calls), 1)), ...
             {module_calls.inputs}', {module_calls.result}'];
    calls(end+1,:) = {"profilexy", 2, {[1 3], [1 1], [0 2], false}, [1 1; 3 3]};
    calls(end+1,:) = {"edgekitcheck", 2, {}, true};
    % A square model on a flat image: no edge anywhere, so the landmarks
    % stay where the start placed the mean.
    model = struct ("mean", 0.5 * [-1 -1; 1 -1; 1 1; -1 1], "modes", zeros (8, 0), ...
                    "variances", zeros (0, 1));
    calls(end+1,:) = {"fitshape", 2, {zeros(16), model, [4 6 6 4], [4 4 6 6]}, [4; 6; 6; 4]};
    % Two squares alike under a similarity: every step of the alignment is
    % exact in binary, the mean is the unit square and no mode is left.
    square = [1 0; 0 1; -1 0; 0 -1];
    calls(end+1,:) = {"shapemodel", 2, {cat(3, square, 2 * square + [3 4])}, ...
                      struct("mean", square / 2, "modes", zeros (8, 0), ...
                             "variances", zeros (0, 1), "params", zeros (0, 2), ...
                             "poses", [2 0 0 0; 4 0 3 4], "closed", true, "profiles", [])};
    if (! isequal (sort (calls(:,1))', sort (named)))
      problems{end+1} = "the calls here are not one per function of the package";
    end
    for k = 1:rows (calls)
      name = calls{k,1};
      where = which (name);
      if (exist (name) != calls{k,2} || ! strncmp (where, prefix, numel (prefix)))
        problems{end+1} = sprintf ("%s is not the package's: %s", name, where);
        continue;
      end
      result = feval (name, calls{k,3}{:});
      if (! isequaln (result, calls{k,4}))
        problems{end+1} = sprintf ("%s returned %s", name, mat2str (result));
      end
      text = get_help_text (name);
      if (! strncmpi (strtrim (text), name, numel (name)))
        problems{end+1} = sprintf ("help %s does not start with its summary line", name);
      end
    end

    % help edgekit: the folder's Contents.m, one line per function.
    folder_help = "";
    try
      folder_help = evalc ("help edgekit");
    catch failure
      problems{end+1} = sprintf ("help edgekit: %s", failure.message);
    end
    for name = named
      if (isempty (regexp (folder_help, ['^\s+' name{1} '\s+- '], "lineanchors", "once")))
        problems{end+1} = sprintf ("help edgekit does not list %s", name{1});
      end
    end

    % The demos first, while the current folder is still empty. demo reports
    % a failing block in its output and carries on, so that is where a
    % failure shows.
    for name = {"bisample", "profcost"}
      [~, ends] = test (name{1}, "grabdemo");
      if (numel (ends) < 2)
        problems{end+1} = sprintf ("%s has no demo", name{1});
        continue;
      end
      printf ("--- demo %s\n", name{1});
      shown = evalc (sprintf ("demo %s", name{1}));
      printf ("%s", shown);
      if (! isempty (regexp (shown, [name{1} ' example \d+: failed'], "once")))
        problems{end+1} = sprintf ("demo %s failed", name{1});
      end
      % As after a demo of its own: the next demo would reset a figure left
      % here, and gnuplot would draw it blank on the terminal.
      close all;
    end
    left = dir (work);
    left = setdiff ({left.name}, {".", ".."});
    if (! isempty (left))
      problems{end+1} = sprintf ("the demos left %s behind", strjoin (left, ", "));
    end

    % The examples are on the path after pkg load, from the package's
    % examples folder whatever the current folder (here the empty work
    % folder), and lookfor finds each by a word of its summary line.
    installed = pkg ("list", "edgekit");
    examples = fullfile (installed{1}.dir, "examples");
    example_files = dir (fullfile (examples, "*.m"));
    example_names = regexprep ({example_files.name}, '\.m$', "");
    for name = example_names
      where = which (name{1});
      if (! strcmp (where, fullfile (examples, [name{1} ".m"])))
        problems{end+1} = sprintf ("which %s after pkg load: '%s'", name{1}, where);
      end
      words = regexp (get_help_text (name{1}), '[a-z]{5,}', "match", "once");
      if (isempty (words) || ! any (strcmp (lookfor (words), name{1})))
        problems{end+1} = sprintf ("lookfor %s does not find %s", words, name{1});
      end
    end

    % The example, headless: it fits its contour to within a pixel of the
    % border and writes its picture.
    if (! any (strcmp (example_names, "fitcontour")))
      problems{end+1} = sprintf ("no fitcontour.m in %s", examples);
    else
      png = fullfile (work, "fitcontour.png");
      [~, ~, ~, err] = fitcontour (png);
      picture = imread (png);
      if (err(end) >= 1 || ndims (picture) != 3)
        problems{end+1} = sprintf ("fitcontour: %.3g pixels off, picture %s", err(end), ...
                                   mat2str (size (picture)));
      end
    end

    % Each file's tests, as test <file> runs them, then pkg test over the
    % installed package, which has to run the same tests and pass them all.
    % The functions but those of UNTESTED have to have tests; every file's
    % count, the examples' and the folder help's too, adds to pkg test's.
    total = 0;
    files = [named, fullfile(examples, {example_files.name}), ...
             {fullfile(installed{1}.dir, "edgekit", "Contents.m")}];
    required = [! ismember(named, untested), false(1, numel (files) - numel (named))];
    for k = 1:numel (files)
      [passed, count] = test (files{k}, "quiet", stdout);
      printf ("test %s: %d of %d passed\n", files{k}, passed, count);
      if ((required(k) && count == 0) || passed != count)
        problems{end+1} = sprintf ("test %s: %d of %d passed", files{k}, passed, count);
      end
      total += count;
    end
    printf ("--- pkg test edgekit\n");
    shown = evalc ('pkg ("test", "edgekit")');
    printf ("%s", shown);
    summary = regexp (shown, '^\s+(PASS|FAIL)\s+(\d+)$', "tokens", "lineanchors");
    summary = cell2struct (cellfun (@(t) str2double (t{2}), summary, "UniformOutput", false), ...
                           cellfun (@(t) t{1}, summary, "UniformOutput", false), 2);
    if (! isfield (summary, "PASS") || ! isfield (summary, "FAIL")
        || summary.PASS != total || summary.FAIL != 0)
      problems{end+1} = sprintf ("pkg test did not pass the %d tests of the functions", total);
    end
    % Every .m file the package installs has tests: pkg test counts none
    % without (its line "N (of M) .m files have no tests" says N = 0).
    counted = regexp (shown, '(\d+) \(of \d+\) \.m files have no tests', "tokens", "once");
    if (isempty (counted) || str2double (counted{1}) != 0)
      problems{end+1} = sprintf ("pkg test: %s .m files have no tests", ...
                                 strjoin ([counted, {"?"}](1), ""));
    end

    pkg ("unload", "edgekit");
    for name = [named, example_names, {"Contents"}]
      if (exist (name{1}) != 0)
        problems{end+1} = sprintf ("%s is still found after pkg unload", name{1});
      end
    end
  unwind_protect_cleanup
    cd (here);
    confirm_recursive_rmdir (false, "local");
    rmdir (prefix, "s");
  end_unwind_protect
  printf ("pkg install of %s: %d problem(s)\n", archive, numel (problems));
  exit_with_problems (problems);
end
