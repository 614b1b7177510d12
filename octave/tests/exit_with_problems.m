function exit_with_problems (problems)
  % Ends a check script for ctest: prints each of PROBLEMS as a FAIL line and
  % exits with status 1 if there is any, 0 otherwise (ctest reads the status,
  % not the printed text).
  for k = 1:numel (problems)
    printf ("FAIL: %s\n", problems{k});
  end
  exit (double (! isempty (problems)));
end
