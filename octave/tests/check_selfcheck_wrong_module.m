function check_selfcheck_wrong_module (folder)
  % FOLDER holds a copy of edgekitcheck.m and modules of which bisample gives
  % its first result one unit in the last place off (in edgekitcheck's first
  % case, whose samples may round differently at x87 precision). Checks that
  % edgekitcheck finds the modules there, counts exactly that case as
  % different, names it and returns false; and that, read as on 32-bit
  % Windows (edgekitcheck.m's test of mexext made true), it accepts the
  % sample as within its rounding bound, says so and returns true.
  % Exits non-zero otherwise.
  problems = {};
  [passed, shown] = run_in (folder);
  if (passed)
    problems{end+1} = "edgekitcheck passed a wrong module";
  end
  if (! isempty (strfind (shown, "not found")))
    problems{end+1} = "edgekitcheck did not find the modules of the folder";
  end
  counts = regexp (shown, 'cases\s+(\d+) of (\d+) identical', "tokens", "once");
  if (isempty (counts) || str2double (counts{1}) != str2double (counts{2}) - 1)
    problems{end+1} = "edgekitcheck did not count exactly one case as different";
  end
  if (isempty (regexp (shown, 'FAILED\s+case 1: bisample returned other bits', "once")))
    problems{end+1} = "edgekitcheck did not name the case";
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
  if (! passed || isempty (regexp (shown, '32-bit Windows: 1 more within the x87 rounding bound', "once")))
    problems{end+1} = "as on 32-bit Windows, edgekitcheck did not accept the sample within its bound";
  end

  exit_with_problems (problems);
end

function [passed, shown] = run_in (folder)
  % edgekitcheck and the modules as found in FOLDER, none kept from before.
  here = pwd ();
  unwind_protect
    clear functions;
    cd (folder);
    shown = evalc ("passed = edgekitcheck ();");
  unwind_protect_cleanup
    cd (here);
  end_unwind_protect
  printf ("%s", shown);
end
