function check_selfcheck_refuses (folder)
  % Runs edgekitcheck in FOLDER, which holds a copy of it and modules of
  % which one gives a single result one unit in the last place off, and
  % checks that it finds the modules there, counts exactly that one case as
  % different, names it, and returns false. Exits non-zero otherwise.
  here = pwd ();
  unwind_protect
    cd (folder);
    shown = evalc ("passed = edgekitcheck ();");
  unwind_protect_cleanup
    cd (here);
  end_unwind_protect
  printf ("%s", shown);
  problems = {};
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
  if (isempty (regexp (shown, 'FAILED\s+case \d+: bisample returned other bits', "once")))
    problems{end+1} = "edgekitcheck did not name the case";
  end
  for k = 1:numel (problems)
    printf ("FAIL: %s\n", problems{k});
  end
  exit (double (! isempty (problems)));
end
