function check_selfcheck_wrong_module (root, matlab_folder)
  % ROOT holds one folder per wrong module (octave/tests/CMakeLists.txt):
  % a copy of edgekitcheck.m and the Octave modules, one of them wrong. In
  % each, edgekitcheck must return false, raise nothing and show a FAILED
  % line that says what differs; so too beside a corrupt profcost.mex, made
  % here, and in MATLAB_FOLDER, the MATLAB modules' folder, where it must say
  % that the folder is for MATLAB. In bisample_one_ulp_off, whose bisample
  % gives the first sample of edgekitcheck's first case (one that may round
  % differently at x87 precision) one unit in the last place off, exactly
  % that case differs; read as on 32-bit Windows (edgekitcheck.m's test of
  % mexext made true) edgekitcheck accepts it as within its rounding bound
  % and returns true. Exits non-zero otherwise.
  problems = {};

  % folder, what its FAILED line must say.
  wrong = {
    "bisample_one_ulp_off", 'FAILED +bisample, \d+ points on a .* image, .*\(case 1\): V\(1\) is [-\d.e]+, expected [-\d.e]+'
    "at_past_m_negative",   'FAILED +profcost, 5 profiles of \d+ samples, 2 without an edge, .*: AT\(6\) is -1, expected 0'
    "at_m_rows",            'FAILED +profcost, 5 profiles of .*: AT is 5 x 1, expected 8 x 1'
    "at_one_without_edge",  'FAILED +profcost, \d+ profiles of \d+ samples, \d+ without an edge, .*: AT\(\d+\) is 1, expected 0'
    "cost_reversed",        'FAILED +profcost, .*: COST is \S+, expected \S+'
    "missing_library",      'FAILED +profcost does not load: .*libedgekit_gone\.so'
  };
  corrupt = tempname ();
  mkdir (corrupt);
  unwind_protect
    copyfile (fullfile (root, "at_m_rows", "*"), corrupt);
    fid = fopen (fullfile (corrupt, "profcost.mex"), "w");
    fputs (fid, "not a module\n");
    fclose (fid);
    wrong(end+1,:) = {corrupt, 'FAILED +profcost does not load: .*profcost\.mex: '};
    wrong(end+1,:) = {matlab_folder, 'this folder holds the modules built for MATLAB \(\.mexa64\).*install the package'};
    for k = 1:rows (wrong)
      folder = wrong{k,1};
      if (isempty (fileparts (folder)))
        folder = fullfile (root, folder);
      end
      [passed, shown] = run_in (folder);
      if (! islogical (passed) || passed)
        problems{end+1} = sprintf ("%s: edgekitcheck returned %s", wrong{k,1}, disp (passed));
      end
      if (isempty (regexp (shown, wrong{k,2}, "once")))
        problems{end+1} = sprintf ("%s: edgekitcheck showed no line like %s", wrong{k,1}, wrong{k,2});
      end
    end
  unwind_protect_cleanup
    confirm_recursive_rmdir (false, "local");
    rmdir (corrupt, "s");
  end_unwind_protect

  % One sample off, in one case: bisample counts exactly one case less, and
  % on 32-bit Windows that sample is within its bound.
  folder = fullfile (root, "bisample_one_ulp_off");
  [~, shown] = run_in (folder);
  counts = regexp (shown, 'cases +bisample (\d+) of (\d+),', "tokens", "once");
  if (isempty (counts) || str2double (counts{1}) != str2double (counts{2}) - 1)
    problems{end+1} = "edgekitcheck did not count exactly one bisample case as different";
  end
  x87 = tempname ();
  mkdir (x87);
  unwind_protect
    copyfile (fullfile (folder, "*"), x87);
    file = fullfile (x87, "edgekitcheck.m");
    text = fileread (file);
    test = "relaxed = strcmp(ext, 'mexw32');";
    if (isempty (strfind (text, test)))
      error ("edgekitcheck.m has no line %s", test);
    end
    fid = fopen (file, "w");
    fputs (fid, strrep (text, test, "relaxed = true;"));
    fclose (fid);
    [passed, shown] = run_in (x87);
  unwind_protect_cleanup
    confirm_recursive_rmdir (false, "local");
    rmdir (x87, "s");
  end_unwind_protect
  if (! isequal (passed, true) || isempty (regexp (shown, '32-bit Windows: 1 more within the x87 rounding bound', "once")))
    problems{end+1} = "as on 32-bit Windows, edgekitcheck did not accept the sample within its bound";
  end

  exit_with_problems (problems);
end

function [passed, shown] = run_in (folder)
  % edgekitcheck and the modules as found in FOLDER, none kept from before;
  % PASSED is the error's message when edgekitcheck raises one.
  here = pwd ();
  unwind_protect
    clear functions;
    cd (folder);
    try
      shown = evalc ("passed = edgekitcheck ();");
    catch failure
      shown = "";
      passed = ["edgekitcheck raised: " failure.message];
    end
  unwind_protect_cleanup
    cd (here);
  end_unwind_protect
  printf ("%s", shown);
end
