function check_package (archive)
  % Installs the package archive with pkg into a temporary prefix (never the
  % user's or the system's package list), loads it, and checks that each
  % function is the package's compiled module, answers a call and has its
  % help. Exits non-zero on any failure, for ctest.
  prefix = tempname ();
  mkdir (prefix);
  problems = {};
  unwind_protect
    pkg ("prefix", fullfile (prefix, "share"), fullfile (prefix, "lib"));
    pkg ("local_list", fullfile (prefix, "octave_packages"));
    pkg ("global_list", fullfile (prefix, "octave_packages_global"));
    pkg ("install", "-local", "-nodeps", archive);
    pkg ("load", "edgekit");

    calls = {
      "bisample", @() bisample ([1 2 1.5], [2 1 1.5], [1 2; 3 4]), [3 2 2.5];
      "limitxy",  @() limitxy ([0 2.5 9 NaN], [0 0 0 0], 4, 4), [1 2.5 4 NaN];
      "profcost", @() profcost (1:9, ones (1, 9), 10 * (1:9), 35, [0 0 0 0 1 1 1 1 1]), 25;
    };
    for k = 1:rows (calls)
      name = calls{k,1};
      where = which (name);
      if (exist (name) != 3 || ! strncmp (where, prefix, numel (prefix)))
        problems{end+1} = sprintf ("%s is not the package's module: %s", name, where);
        continue;
      end
      result = calls{k,2}();
      if (! isequaln (result, calls{k,3}))
        problems{end+1} = sprintf ("%s returned %s", name, mat2str (result));
      end
      text = get_help_text (name);
      if (! strncmpi (strtrim (text), name, numel (name)))
        problems{end+1} = sprintf ("help %s does not start with its summary line", name);
      end
    end
    pkg ("unload", "edgekit");
    if (exist ("bisample") != 0)
      problems{end+1} = "bisample is still found after pkg unload";
    end
  unwind_protect_cleanup
    confirm_recursive_rmdir (false, "local");
    rmdir (prefix, "s");
  end_unwind_protect
  for k = 1:numel (problems)
    printf ("FAIL: %s\n", problems{k});
  end
  printf ("pkg install of %s: %d problem(s)\n", archive, numel (problems));
  exit (double (! isempty (problems)));
end
